// The expression evaluator: every token, every precedence level, the
// integer conversions, every error (which gives 0), and expressions
// larger or deeper than the evaluator holds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/builtins.h"
#include "library/calculate.h"
#include "runtime/opcodes.h"
#include "tests/library/direct_call.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// Hands calculate_text the string's bytes and its length rather than a terminated string. The
// evaluator stops at that length or at a zero byte, whichever comes first, as
// TheTextEndsAtItsLengthOrAtAZeroByte checks.
int32_t calc(const std::string& s) {
    return calculate_text(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// One table row: the expression text and the 32-bit value it must evaluate to.
struct Case {
    const char* text;
    int32_t expected;
};

// Uses EXPECT rather than ASSERT, so every failing row in a table is reported, not just the first.
// The quoted text in each message identifies the row.
void check(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; i++) EXPECT_EQ(calc(cases[i].text), cases[i].expected) << '"' << cases[i].text << '"';
}

// Covers one row per lexical form: decimal and hex numbers, leading-dot decimals, pi in either
// case, and each operator with its symbol, doubled and word spellings. Results are truncated
// toward zero, so "pi*1000" expects int32_t(3141.59...) = 3141 and "0.9" expects 0.
const Case kTokens[] = {
    {"42", 42},
    {"  42  ", 42},
    {"0x1F", 31},
    {"0X1f", 31},
    {"0xabcdef", 0xabcdef},
    {"0x7fffffff", INT32_MAX},
    {".5*4", 2},
    {"1.25*4", 5},
    {"0.9", 0},
    {"pi*1000", int32_t(3.14159265359 * 1000)},
    {"pi*1e0", 0},  // no exponents
    {"PI*100", int32_t(3.14159265359 * 100)},
    {"(7)", 7},
    {"2+3", 5},
    {"2-3", -1},
    {"6*7", 42},
    {"7/2", 3},
    {"7%3", 1},
    {"7 mod 3", 1},
    {"7 MOD 3", 1},
    {"1<<4", 16},
    {"256>>4", 16},
    {"6^3", 6 ^ 3},
    {"6^^3", 6 ^ 3},
    {"6 xor 3", 6 ^ 3},
    {"6|3", 6 | 3},
    {"6||3", 6 | 3},
    {"6 or 3", 6 | 3},
    {"6&3", 6 & 3},
    {"6&&3", 6 & 3},
    {"6 and 3", 6 & 3},
    {"!0", ~0},
    {"not 0", ~0},
    {"not 5", ~5},
    {"sqrt 16", 4},
    {"sqrt(16)", 4},
    {"Sqrt 81", 9},
    {"sqrt 2", int32_t(std::sqrt(2.0))},
    {"sqrt sqrt 16", 2},
    {"sqrt 2147483647", int32_t(std::sqrt(2147483647.0))},
    {"-5", -5},
    {"+5", 5},
    {"- -3", 3},
    {"-+-3", 3},
};

// Implied levels, tightest first: unary, then * / mod, then + -, then shifts, then or/xor/and
// sharing one level, each binary level grouping left to right. So "3 or 4 and 6" is (3|4)&6 = 7&6
// = 6, where C's precedence would give 3|(4&6) = 7.
const Case kPrecedence[] = {
    {"2+3*4", 2 + 3 * 4},
    {"(2+3)*4", (2 + 3) * 4},
    {"12-6/2", 12 - 6 / 2},
    {"1<<4|1", (1 << 4) | 1},       // shift binds tighter than or
    {"1|2<<1", 1 | (2 << 1)},
    {"2<<1+1", 2 << (1 + 1)},       // sum binds tighter than shift
    {"1+1<<2", (1 + 1) << 2},
    {"3 or 4 and 6", (3 | 4) & 6},  // the three bitwise operators share a level
    {"1 xor 3 and 2", (1 ^ 3) & 2},
    {"1 and 3 or 4", (1 & 3) | 4},
    {"-2*3", -6},
    {"-(2+3)", -5},
    {"not 1+1", ~1 + 1},            // unary operators bind tightest
    {"!0&1", ~0 & 1},
    {"8-3-2", (8 - 3) - 2},         // left to right
    {"100/10/5", 100 / 10 / 5},
    {"7 mod 3*2", (7 % 3) * 2},
    {"2*7 mod 4", (2 * 7) % 4},
    {"64>>2>>1", (64 >> 2) >> 1},
    {"1<<2<<3", (1 << 2) << 3},
    {"10-2<<1", (10 - 2) << 1},
};

// + - * / work on doubles; the others on 32-bit integers.
const Case kArithmetic[] = {
    {"5/2*2", int32_t(5.0 / 2 * 2)},
    {"1/3*3", int32_t(1.0 / 3 * 3)},
    {"-7/2", int32_t(-7.0 / 2)},
    {"7/-2", int32_t(7.0 / -2)},
    {"2.5*2.5", int32_t(2.5 * 2.5)},
    {"5/0.5", 10},
    {"-0.9", 0},
    {"-7 mod 3", -7 % 3},
    {"7 mod -3", 7 % -3},
    {"7.9 mod 3", 7 % 3},
    {"-7.9 mod 3", -7 % 3},
    {"2.9<<1", 2 << 1},
    {"5.5|0", 5},
    {"-8>>1", -8 >> 1},              // arithmetic shift
    {"1<<33", 1 << (33 & 31)},       // counts are masked
    {"-1>>40", -1 >> (40 & 31)},
    {"1<<31", INT32_MIN},
    {"1<<-1", INT32_MIN},
    {"2147483647", INT32_MAX},
    {"2147483647.9", INT32_MAX},
    {"-2147483647", -2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", INT32_MIN},       // out of range
    {"99999999999", INT32_MIN},
    {"-99999999999", INT32_MIN},
    {"0xFFFFFFFF", INT32_MIN},
    {"99999999999|0", INT32_MIN},
    {"99999999999 mod -1", 0},       // the lowest integer mod -1
    {"(-2147483648) mod (-1)", 0},
    {"not 99999999999", INT32_MAX},
    {"1000000*1000000/1000000", 1000000},  // doubles do not wrap
};

// Each of these would give something other than 0 to an evaluator that
// let the error through.
const Case kErrors[] = {
    {"", 0},
    {"   ", 0},
    {"5.", 0},
    {".", 0},
    {"0x", 0},
    {"0x+5", 0},
    {"0xg", 0},
    {"0x1g", 0},
    {"1 < 2", 0},
    {"3 > 2", 0},
    {"1 <= 2", 0},
    {"2 pi", 0},
    {"3 4", 0},
    {"(1+2", 0},
    {"1+2)", 0},
    {"()", 0},
    {"1+", 0},
    {"*2", 0},
    {"1 2 +", 0},
    {"abc", 0},
    {"x+1", 0},
    {"pix", 0},
    {"modx", 0},
    {"1 $ 2", 0},
    {"1,5", 0},
    {"1e5", 0},
    {"1\t+2", 0},  // only spaces are skipped
    {"5/0", 0},
    {"5/(1-1)", 0},
    {"5/0.0", 0},
    {"5 mod 0", 0},
    {"5 mod 0.5", 0},
    {"5 mod (0-0.5)", 0},
    {"sqrt(-1)", 0},
    {"sqrt(0-0.5)", 0},
    {"sqrt -1", 0},
    {"sqrt 2147483648", 0},
    {"sqrt", 0},
    {"not", 0},
    {"-", 0},
    {"(", 0},
    {")", 0},
    {"7)", 0},
};

TEST(Calculate, EveryToken) { check(kTokens, std::size(kTokens)); }
TEST(Calculate, PrecedenceAndGrouping) { check(kPrecedence, std::size(kPrecedence)); }
// The expected values come from the same double or int arithmetic in C++. So "5/2*2" must give 5
// (2.5 times 2), not the 4 that integer division would give.
TEST(Calculate, DoubleAndIntegerArithmetic) { check(kArithmetic, std::size(kArithmetic)); }
// The result alone cannot tell an error from a true 0, since "0.9" in kTokens also gives 0.
TEST(Calculate, EveryErrorGivesZero) { check(kErrors, std::size(kErrors)); }

// Concatenates n copies of s; n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

// A word runs until a space, a parenthesis or the end of the text. "pisqrt" is therefore looked up
// as one unknown word, and "mod(2)" splits into mod and (2), giving 7 mod 2 = 1.
TEST(Calculate, LongAndRunTogetherWordsAreErrors) {
    EXPECT_EQ(calc(repeat("a", 31)), 0);
    EXPECT_EQ(calc(repeat("a", 100000)), 0);
    EXPECT_EQ(calc("pisqrt 4"), 0) << "one word, not pi then sqrt";
    EXPECT_EQ(calc("7 modmod 2"), 0);
    EXPECT_EQ(calc("7 mod(2)"), 1) << "a parenthesis ends a word";
}

TEST(Calculate, ExpressionsBeyondTheItemArrayAreRejected) {
    // k ones joined by + take 2k - 1 items; a leading minus one more.
    EXPECT_EQ(calc("1" + repeat("+1", 31)), 32) << "63 items";
    EXPECT_EQ(calc("-1" + repeat("+1", 31)), 30) << "64 items, the most there is room for";
    EXPECT_EQ(calc("1" + repeat("+1", 32)), 0) << "65 items";
    EXPECT_EQ(calc("1" + repeat("+1", 5000)), 0);
    // 63 minuses, an odd count, negate 1 to -1. One more minus makes 65 items, and the result
    // drops to 0 rather than flipping back to 1.
    EXPECT_EQ(calc(repeat("-", 63) + "1"), -1) << "64 items of negations";
    EXPECT_EQ(calc(repeat("-", 64) + "1"), 0);
}

TEST(Calculate, ExpressionsNestedDeeperThan64LevelsAreRejected) {
    EXPECT_EQ(calc(repeat("(", 64) + "7" + repeat(")", 64)), 7);
    EXPECT_EQ(calc(repeat("(", 65) + "7" + repeat(")", 65)), 0);
    // 64 unary pluses before 7 still give 7, while 64 minuses before 1 gave 0 in the item test. By
    // these expectations, a plus counts against the depth limit but not against the item limit.
    EXPECT_EQ(calc(repeat("+", 64) + "7"), 7);
    EXPECT_EQ(calc(repeat("+", 65) + "7"), 0);
    // Far deeper than any native stack would survive unchecked.
    EXPECT_EQ(calc(repeat("(", 1000000) + "7" + repeat(")", 1000000)), 0);
    EXPECT_EQ(calc(repeat("+", 1000000) + "7"), 0);
    // Each sqrt applies to whatever follows it, so 200000 of them nest as deeply as the
    // parentheses above and give 0.
    EXPECT_EQ(calc(repeat("sqrt ", 200000) + "7"), 0);
    EXPECT_EQ(calc("2+2"), 4) << "nothing stays behind after a rejected expression";
}

// 1 followed by 400 zeros exceeds double's range and becomes infinite. Infinity converts to
// INT32_MIN, like any out-of-range value in kArithmetic.
TEST(Calculate, HugeNumbersBecomeTheLowestInteger) {
    EXPECT_EQ(calc("1" + repeat("0", 400)), INT32_MIN) << "infinite";
    EXPECT_EQ(calc("0x" + repeat("f", 300)), INT32_MIN);
    // Infinity minus infinity is NaN, which also converts to INT32_MIN.
    EXPECT_EQ(calc("1" + repeat("0", 400) + "-1" + repeat("0", 400)), INT32_MIN) << "not a number";
}

TEST(Calculate, TheTextEndsAtItsLengthOrAtAZeroByte) {
    // Length 2 limits "12345" to "12".
    EXPECT_EQ(calculate_text(reinterpret_cast<const uint8_t*>("12345"), 2), 12);
    // The zero byte at index 3 ends the text before the length of 6 does, so "+5" is never read
    // and the result is 1+2 = 3.
    EXPECT_EQ(calculate_text(reinterpret_cast<const uint8_t*>("1+2\0+5"), 6), 3);
    // Only "0" is read: a valid 0, unlike the whole "0x", which is an error that also gives 0.
    EXPECT_EQ(calculate_text(reinterpret_cast<const uint8_t*>("0x"), 1), 0);
    // Only "5" is read, whereas the full "5." is an error.
    EXPECT_EQ(calculate_text(reinterpret_cast<const uint8_t*>("5."), 1), 5);
}

TEST(Calculate, TheBuiltInReadsAStringOrACharacter) {
    fresh_memory();
    // The argument is a word address: put_text writes the text at byte 12000*4.
    put_text(12000, "(2+3)*4");
    EXPECT_EQ(call_builtin(bi_calculate, {12000}), 20);
    EXPECT_EQ(call_builtin(bi_calculate, {'7'}), 7) << "a character is a one-character text";
    EXPECT_EQ(call_builtin(bi_calculate, {'x'}), 0);
    EXPECT_EQ(call_builtin(bi_calculate, {int32_t(mem_limit) + 10}), 0) << "a text outside memory";
    EXPECT_EQ(call_builtin(bi_calculate, {-7}), 0);
    // A text with no terminator in the last word of memory.
    int32_t last = int32_t(mem_limit) - 1;
    // The four bytes fill the last word with no zero byte after them. Reading stops at the end of
    // memory, and "10+2" still gives 12.
    std::memcpy(bytes_at(last), "10+2", 4);
    EXPECT_EQ(call_builtin(bi_calculate, {last}), 12);
}

// Pushes RESULT as the assignment target and TEXT as the argument, then calls built-in 153;
// OP_ASSIGNPOP stores its value in RESULT. The expected value is 0x10 = 16, 16 mod 5 = 1, plus
// sqrt 9 = 3, so 4.
TEST(Calculate, ThroughTheDispatcher) {
    constexpr int B_CALCULATE = 153;
    constexpr int32_t TEXT = 3000;
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH, {RESULT}).op(OP_PUSH, {TEXT}).op(OP_CALLB, {B_CALCULATE});
    c.op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    put_text(TEXT, "0x10 mod 5 + sqrt 9");
    run_frames(1);
    EXPECT_EQ(word(RESULT), 16 % 5 + 3);
}

}  // namespace
