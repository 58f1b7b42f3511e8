// Instruction semantics, case by case: each row is a body of bytecode whose
// final stack top is stored and compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// Lies between RESULT at 1597 and the template at 1700 in the image that machine.h lays out. Rows
// that use G, G - 5, G - 3 or G - 1 therefore touch neither the result word, the template nor the
// code.
constexpr int32_t G = 1650;  // scratch word
// run_body swaps every body word equal to this value, opcode or operand alike, for the address of
// the ASSIGNPOP after the body. A jump there skips the rest of the body and stores whatever is on
// top.
constexpr int32_t END = -999999;  // stands for the address after the body

// One table row. name serves as the gtest parameter name through case_name and as the failure
// note. body goes between the pushed RESULT address and the final ASSIGNPOP. expected is what
// RESULT must hold after one frame.
struct Case {
    const char* name;
    std::vector<int32_t> body;
    int32_t expected;
};

// Builds a fresh machine on each call, so rows share no memory or stack. Main never yields before
// its RET, so one frame runs the whole body.
int32_t run_body(const std::vector<int32_t>& body) {
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH, {RESULT});
    // here() already counts the prologue: TYPE 1 and PARAMS 0 take four words and PUSH RESULT
    // takes two, so the body starts at 2006. A four-word body such as PUSH2 1 0 QUOT gives end
    // 2010, and its QUOT sits at word 2009.
    int32_t end = c.here() + int32_t(body.size());
    for (int32_t w : body) c.word(w == END ? end : w);
    // ASSIGNPOP stores the top word at the address beneath it, so a body must leave exactly one
    // net word above RESULT. "pop drops the top" pushes two words and pops one to keep that
    // balance.
    c.op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    run_frames(1);
    return word(RESULT);
}

// Stores v at G, then runs the rest.
std::vector<int32_t> with_g(int32_t v, std::vector<int32_t> rest) {
    // The five words have no net stack effect. They count toward the body size, so END still lands
    // after the whole body.
    std::vector<int32_t> out = {OP_PUSH, G, OP_PUSH, v, OP_ASSIGNPOP};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Binary rows take the top of the stack as the right operand: PUSH 2 PUSH 5 SUB is 2 - 5 = -3, and
// PUSH2 9 4 keeps that order, giving 9 - 4 = 5. The overflow rows check 32-bit wrapping: 0x10000
// times 0x10000 is 2^32, which leaves 0, and a shift count of 33 acts as 1, turning 1 into 2.
const Case kArithmetic[] = {
    {"add", {OP_PUSH, 2, OP_PUSH, 3, OP_ADD}, 5},
    {"add wraps", {OP_PUSH, INT_MAX, OP_PUSH, 1, OP_ADD}, INT_MIN},
    {"sub", {OP_PUSH, 2, OP_PUSH, 5, OP_SUB}, -3},
    {"mul wraps", {OP_PUSH, 0x10000, OP_PUSH, 0x10000, OP_MUL}, 0},
    {"quot truncates toward zero", {OP_PUSH, -7, OP_PUSH, 2, OP_QUOT}, -3},
    {"rem has the sign of the dividend", {OP_PUSH, -7, OP_PUSH, 2, OP_REM}, -1},
    {"quot of INT_MIN by -1 wraps", {OP_PUSH, INT_MIN, OP_PUSH, -1, OP_QUOT}, INT_MIN},
    {"rem of INT_MIN by -1 is 0", {OP_PUSH, INT_MIN, OP_PUSH, -1, OP_REM}, 0},
    {"shl count modulo 32", {OP_PUSH, 1, OP_PUSH, 33, OP_SHL}, 2},
    {"shr is arithmetic", {OP_PUSH, -8, OP_PUSH, 1, OP_SHR}, -4},
    {"neg", {OP_PUSH, 5, OP_NEG}, -5},
    {"not", {OP_PUSH, 0, OP_NOT}, -1},
    {"or", {OP_PUSH, 12, OP_PUSH, 3, OP_OR}, 15},
    {"xor", {OP_PUSH, 12, OP_PUSH, 10, OP_XOR}, 6},
    {"and", {OP_PUSH, 12, OP_PUSH, 10, OP_AND}, 8},
    {"gt signed", {OP_PUSH, -1, OP_PUSH, 1, OP_GT}, 0},
    {"lt signed", {OP_PUSH, -1, OP_PUSH, 1, OP_LT}, 1},
    {"le equal", {OP_PUSH, 4, OP_PUSH, 4, OP_LE}, 1},
    {"ge", {OP_PUSH, 3, OP_PUSH, 4, OP_GE}, 0},
    {"eq", {OP_PUSH, 4, OP_PUSH, 4, OP_EQ}, 1},
    {"ne", {OP_PUSH, 4, OP_PUSH, 4, OP_NE}, 0},
    {"addi", {OP_PUSH, 4, OP_ADDI, -10}, -6},
    {"subi", {OP_PUSH, 4, OP_SUBI, 10}, -6},
    {"muli", {OP_PUSH, -4, OP_MULI, 10}, -40},
    {"quoti", {OP_PUSH, -41, OP_QUOTI, 10}, -4},
    {"push2 keeps order", {OP_PUSH2, 9, 4, OP_SUB}, 5},
    {"push3 keeps order", {OP_PUSH3, 1, 9, 4, OP_SUB, OP_ADD}, 6},
    {"push4 keeps order", {OP_PUSH4, 1, 2, 9, 4, OP_SUB, OP_ADD, OP_ADD}, 8},
    {"pop drops the top", {OP_PUSH, 7, OP_PUSH, 8, OP_POP}, 7},
    {"unknown codes are no-ops", {OP_PUSH, 7, 57, 200, 0x1FF}, 7},
    {"upper bits of the instruction word are ignored", {0x12345600 | OP_PUSH, 11}, 11},
    {"skip ignores its operand", {OP_PUSH, 7, OP_SKIP, OP_NEG}, 7},
};

// INDEX adds 5 to G - 5, and INDEXSCALE gives 100 + 3 * 4 = 112. Byte rows read byte n of a word
// zero-extended, so byte 1 of 0x80FF is 0x80, not a negative value; offset 4 from G - 1 reaches
// byte 0 of G. Set rows keep only the low byte or half of the operand: 250 + 6 (the low byte of
// 0x106) is 256, stored as 0, and 0xFFFF / 2 (the low half of 0x10002) is 0x7FFF. Post forms give
// the old value, so old 5 plus new 6 yields 11.
const Case kMemory[] = {
    {"assign leaves the value", with_g(0, {OP_PUSH, G, OP_PUSH, 9, OP_ASSIGN}), 9},
    {"pushg reads a global", with_g(42, {OP_PUSHG, G}), 42},
    {"load", with_g(43, {OP_PUSH, G, OP_LOAD}), 43},
    {"index", with_g(44, {OP_PUSH, G - 5, OP_PUSH, 5, OP_INDEX}), 44},
    {"loadi", with_g(45, {OP_PUSH, G - 3, OP_LOADI, 3}), 45},
    {"indexscale", {OP_PUSH, 100, OP_PUSH, 3, OP_INDEXSCALE, 4}, 112},
    {"storei", {OP_PUSH, G, OP_STOREI, 77, OP_PUSHG, G}, 77},
    {"incpre gives the new value", with_g(5, {OP_PUSH, G, OP_INCPRE}), 6},
    {"incpost gives the old value", with_g(5, {OP_PUSH, G, OP_INCPOST, OP_PUSHG, G, OP_ADD}), 11},
    {"decpre", with_g(5, {OP_PUSH, G, OP_DECPRE}), 4},
    {"decpost", with_g(5, {OP_PUSH, G, OP_DECPOST, OP_PUSHG, G, OP_ADD}), 9},
    {"addset", with_g(5, {OP_PUSH, G, OP_PUSH, 3, OP_ADDSET}), 8},
    {"subset", with_g(5, {OP_PUSH, G, OP_PUSH, 3, OP_SUBSET}), 2},
    {"mulset", with_g(5, {OP_PUSH, G, OP_PUSH, 3, OP_MULSET}), 15},
    {"quotset", with_g(-7, {OP_PUSH, G, OP_PUSH, 2, OP_QUOTSET}), -3},
    {"remset", with_g(-7, {OP_PUSH, G, OP_PUSH, 2, OP_REMSET}), -1},
    {"andset", with_g(6, {OP_PUSH, G, OP_PUSH, 3, OP_ANDSET}), 2},
    {"orset", with_g(6, {OP_PUSH, G, OP_PUSH, 3, OP_ORSET}), 7},
    {"xorset", with_g(6, {OP_PUSH, G, OP_PUSH, 3, OP_XORSET}), 5},
    {"shrset", with_g(-16, {OP_PUSH, G, OP_PUSH, 34, OP_SHRSET}), -4},
    {"shlset", with_g(3, {OP_PUSH, G, OP_PUSH, 2, OP_SHLSET}), 12},
    {"set result is stored", with_g(5, {OP_PUSH, G, OP_PUSH, 3, OP_ADDSET, OP_POP, OP_PUSHG, G}), 8},
    // Byte and 16-bit views, little-endian.
    {"bload reads unsigned", with_g(0x80FF, {OP_PUSH, G, OP_PUSH, 1, OP_BLOAD}), 0x80},
    {"bload crosses words", with_g(0x11223344, {OP_PUSH, G - 1, OP_PUSH, 4, OP_BLOAD}), 0x44},
    {"bassign stores the low byte", with_g(0, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 300, OP_BASSIGN}), 44},
    {"bassign writes one byte", with_g(0x11223344, {OP_PUSH, G, OP_PUSH, 2, OP_PUSH, 0xAB, OP_BASSIGN, OP_POP, OP_PUSHG, G}),
     0x11AB3344},
    {"bincpre wraps at 255", with_g(0xFF, {OP_PUSH, G, OP_PUSH, 0, OP_BINCPRE}), 0},
    {"bincpost gives the old byte", with_g(0xFF, {OP_PUSH, G, OP_PUSH, 0, OP_BINCPOST}), 255},
    {"bdecpre wraps at 0", with_g(0, {OP_PUSH, G, OP_PUSH, 0, OP_BDECPRE}), 255},
    {"bdecpost", with_g(3, {OP_PUSH, G, OP_PUSH, 0, OP_BDECPOST, OP_PUSHG, G, OP_ADD}), 5},
    {"baddset uses the low byte of v", with_g(250, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0x106, OP_BADDSET}), 0},
    {"bsubset", with_g(5, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 6, OP_BSUBSET}), 255},
    {"bmulset", with_g(20, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 13, OP_BMULSET}), 4},
    {"bquotset is unsigned", with_g(200, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 3, OP_BQUOTSET}), 66},
    {"bremset", with_g(200, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 3, OP_BREMSET}), 2},
    {"bandset", with_g(0xF0, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0x3C, OP_BANDSET}), 0x30},
    {"borset", with_g(0xF0, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0x0F, OP_BORSET}), 0xFF},
    {"bxorset", with_g(0xF0, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0xFF, OP_BXORSET}), 0x0F},
    {"bshrset is logical", with_g(0x80, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 7, OP_BSHRSET}), 1},
    {"bshlset drops high bits", with_g(0x81, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 1, OP_BSHLSET}), 2},
    {"wload", with_g(0x12345678, {OP_PUSH, G, OP_PUSH, 1, OP_WLOAD}), 0x1234},
    {"wassign", with_g(0, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0x12345, OP_WASSIGN}), 0x2345},
    {"wincpre wraps", with_g(0xFFFF, {OP_PUSH, G, OP_PUSH, 0, OP_WINCPRE}), 0},
    {"wdecpost", with_g(0, {OP_PUSH, G, OP_PUSH, 0, OP_WDECPOST, OP_PUSHG, G, OP_ADD}), 0xFFFF},
    {"waddset", with_g(0xFFFF, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 2, OP_WADDSET}), 1},
    {"wshrset", with_g(0x8000, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 15, OP_WSHRSET}), 1},
    {"wquotset", with_g(0xFFFF, {OP_PUSH, G, OP_PUSH, 0, OP_PUSH, 0x10002, OP_WQUOTSET}), 0x7FFF},
};

// CASE leaves the selector 5 on the stack in both branches. When equal it falls through and adds
// 10, giving 15; on a mismatch it jumps to END with 5. In the CALLB rows, built-in 57 turns -5
// into 5 even when the operand has upper bits set. CALLBD discards the call's result and leaves
// the 3 pushed before it.
const Case kControl[] = {
    // JF jumps on an even value (bit 0 clear), falls through on odd.
    {"jf 0 jumps", {OP_PUSH, 1, OP_PUSH, 0, OP_JF, END, OP_PUSH, 99, OP_ADD}, 1},
    {"jf 2 jumps", {OP_PUSH, 1, OP_PUSH, 2, OP_JF, END, OP_PUSH, 99, OP_ADD}, 1},
    {"jf -2 jumps", {OP_PUSH, 1, OP_PUSH, -2, OP_JF, END, OP_PUSH, 99, OP_ADD}, 1},
    {"jf 1 falls through", {OP_PUSH, 1, OP_PUSH, 1, OP_JF, END, OP_PUSH, 99, OP_ADD}, 100},
    {"jf 3 falls through", {OP_PUSH, 1, OP_PUSH, 3, OP_JF, END, OP_PUSH, 99, OP_ADD}, 100},
    {"jf -1 falls through", {OP_PUSH, 1, OP_PUSH, -1, OP_JF, END, OP_PUSH, 99, OP_ADD}, 100},
    {"jmp", {OP_PUSH, 1, OP_JMP, END, OP_PUSH, 99, OP_ADD}, 1},
    // CASE keeps the selector; CASERANGE drops both bounds.
    {"case equal falls through", {OP_PUSH, 5, OP_PUSH, 5, OP_CASE, END, OP_PUSH, 10, OP_ADD}, 15},
    {"case different jumps", {OP_PUSH, 5, OP_PUSH, 6, OP_CASE, END, OP_PUSH, 10, OP_ADD}, 5},
    {"caserange inside", {OP_PUSH, 5, OP_PUSH2, 1, 9, OP_CASERANGE, END, OP_PUSH, 10, OP_ADD}, 15},
    {"caserange outside", {OP_PUSH, 0, OP_PUSH2, 1, 9, OP_CASERANGE, END, OP_PUSH, 10, OP_ADD}, 0},
    {"pushid gives the running process", {OP_PUSHID, OP_PUSH, 0, OP_LOADL, OP_SUB}, 0},
    {"pushladdr", {OP_PUSHLADDR, 26, OP_PUSHID, OP_SUB}, 26},
    {"pushl reads a local", {OP_PUSHL, 31}, 100},
    {"loadl reads a local", {OP_PUSH, 4, OP_LOADL}, 2},
    {"addid", {OP_PUSH, 3, OP_ADDID, OP_PUSHID, OP_SUB}, 3},
    {"callb with upper bits calls by the low 8 bits", {OP_PUSH, -5, OP_CALLB, 0x100 | 57}, 5},
    {"callbd drops the result", {OP_PUSH, 3, OP_PUSH, -5, OP_CALLBD, 57}, 3},
    {"built-in numbers above 165 are ignored", {OP_PUSH, 3, OP_CALLB, 200}, 3},
};

// One fixture serves three tables; each INSTANTIATE_TEST_SUITE_P below feeds it a different array.
class InstructionTable : public ::testing::TestWithParam<Case> {};

TEST_P(InstructionTable, LeavesExpectedValue) {
    const Case& c = GetParam();
    EXPECT_EQ(run_body(c.body), c.expected) << c.name;
}

// gtest accepts only letters, digits and underscores in parameter names, so every other character
// becomes '_'. For example, "quot of INT_MIN by -1 wraps" becomes quot_of_INT_MIN_by__1_wraps. Two
// names that differ only in such characters would collide. The cast keeps isalnum defined for
// bytes above 127.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    std::string n;
    for (const char* p = info.param.name; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

// The prefix keeps rows from different tables apart, as in
// Arithmetic/InstructionTable.LeavesExpectedValue/add.
INSTANTIATE_TEST_SUITE_P(Arithmetic, InstructionTable, ::testing::ValuesIn(kArithmetic), case_name);
INSTANTIATE_TEST_SUITE_P(Memory, InstructionTable, ::testing::ValuesIn(kMemory), case_name);
INSTANTIATE_TEST_SUITE_P(Control, InstructionTable, ::testing::ValuesIn(kControl), case_name);

// Strings: the temporary slots, sub, comparison.
std::string string_at(int32_t w) { return reinterpret_cast<const char*>(memb + int64_t(w) * 4); }

// Both lie above the code at 2000 and below PROCESS_AREA at 6001. The longest source used, 1028
// characters plus its terminator, fills 258 words from 3000, well short of S2.
constexpr int32_t S1 = 3000;  // string words (the instructions ignore markers)
constexpr int32_t S2 = 4000;

void put_string(int32_t w, const char* s) {
    std::strcpy(reinterpret_cast<char*>(memb + int64_t(w) * 4), s);
}

// Runs the same frame as run_body but without END substitution. The strings are written after
// load_machine has set up the memory they go into, and before the frame runs.
int32_t run_strings(std::initializer_list<int32_t> body, const char* s1, const char* s2) {
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH, {RESULT});
    for (int32_t w : body) c.word(w);
    c.op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    put_string(S1, s1);
    put_string(S2, s2);
    run_frames(1);
    return word(RESULT);
}

// Two character values make a new string in a temporary slot. The word returned is that slot's
// address, which is nullstring[0] on first use.
TEST(Strings, SaddOfTwoCharactersFillsASlotAndSlotsRotate) {
    int32_t slot = run_strings({OP_PUSH2, 'A', 'B', OP_SADD}, "", "");
    EXPECT_EQ(slot, nullstring[0]);
    EXPECT_EQ(string_at(slot), "AB");
    // Five concatenations: the fifth lands in the first slot again.
    Code c;
    c.entry("main", 1, 0);
    // Each pass pushes a letter and 'z', joins them and pops the result. With four slots, the five
    // passes fill slots 0 to 3 and then slot 0 again. Slot 0 therefore ends with "ez", while slots
    // 1 and 3 keep "bz" and "dz".
    for (int i = 0; i < 5; i++) c.op(OP_PUSH2, {'a' + i, 'z'}).op(OP_SADD).op(OP_POP);
    c.op(OP_RET);
    load_machine(c);
    run_frames(1);
    EXPECT_EQ(string_at(nullstring[0]), "ez");
    EXPECT_EQ(string_at(nullstring[1]), "bz");
    EXPECT_EQ(string_at(nullstring[3]), "dz");
}

// A positive count trims that many characters from the end, and a negative count appends that many
// spaces. A count equal to or above the length gives the empty string. The result goes to a slot
// while S1 keeps its text.
TEST(Strings, SsubRemovesPadsAndEmpties) {
    struct Row {
        int32_t count;
        const char* expected;
    } rows[] = {{2, "abc"}, {-3, "abcde   "}, {7, ""}, {5, ""}, {0, "abcde"}};
    for (const Row& r : rows) {
        int32_t slot = run_strings({OP_PUSH2, S1, r.count, OP_SSUB}, "abcde", "");
        EXPECT_EQ(string_at(slot), r.expected) << r.count;
        EXPECT_EQ(string_at(S1), "abcde") << "the source stays";
    }
}

// 1020 characters plus 100 spaces would be 1120, but the result stops at 1025. A source of 1028
// characters yields the empty string even for a trim of one.
TEST(Strings, SsubPaddingStopsAt1025AndLongSourcesGiveEmpty) {
    std::string long_src(1020, 'x');
    int32_t slot = run_strings({OP_PUSH2, S1, -100, OP_SSUB}, long_src.c_str(), "");
    EXPECT_EQ(string_at(slot).size(), 1025u);
    std::string too_long(1028, 'y');
    slot = run_strings({OP_PUSH2, S1, 1, OP_SSUB}, too_long.c_str(), "");
    EXPECT_EQ(string_at(slot), "");
}

// Unlike SSUB, the trim or pad is written back into S1, and the word left on the stack is S1
// itself.
TEST(Strings, SsubsetWorksInPlace) {
    run_strings({OP_PUSH2, S1, 2, OP_SSUBSET}, "hello", "");
    EXPECT_EQ(string_at(S1), "hel");
    int32_t r = run_strings({OP_PUSH2, S1, -2, OP_SSUBSET}, "hi", "");
    EXPECT_EQ(r, S1);
    EXPECT_EQ(string_at(S1), "hi  ");
}

// SCAT accepts either a string word or a character value, so '!' appends a single byte. SPAD
// widens "ab" to six characters with spaces and never shortens a longer string.
TEST(Strings, CopyConcatLengthAndPad) {
    run_strings({OP_PUSH2, S1, S2, OP_SCOPY}, "old", "new text");
    EXPECT_EQ(string_at(S1), "new text");
    run_strings({OP_PUSH2, S1, S2, OP_SCAT}, "ab", "cd");
    EXPECT_EQ(string_at(S1), "abcd");
    run_strings({OP_PUSH2, S1, '!', OP_SCAT}, "ab", "");
    EXPECT_EQ(string_at(S1), "ab!");
    EXPECT_EQ(run_strings({OP_PUSH, S1, OP_SLEN}, "four", ""), 4);
    EXPECT_EQ(run_strings({OP_PUSH, 0, OP_SLEN}, "", ""), 1) << "a character counts 1, even character 0";
    run_strings({OP_PUSH3, S1, 6, 0, OP_SPAD, OP_POP, OP_POP}, "ab", "");
    EXPECT_EQ(string_at(S1), "ab    ");
    run_strings({OP_PUSH3, S1, 2, 0, OP_SPAD, OP_POP, OP_POP}, "abcd", "");
    EXPECT_EQ(string_at(S1), "abcd") << "a longer string is left alone";
}

// Character values compare like strings: 'A' equals "A", and the character values 1 and 2 compare
// as less-than.
TEST(Strings, Comparisons) {
    EXPECT_EQ(run_strings({OP_PUSH2, S1, 'A', OP_SEQ}, "A", ""), 1);
    EXPECT_EQ(run_strings({OP_PUSH2, 1, 2, OP_SLT}, "", ""), 1);
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SLT}, "abc", "abd"), 1);
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SGT}, "abc", "ab"), 1);
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SGT}, "\xE9", "z"), 1) << "bytes compare unsigned";
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SNE}, "same", "same"), 0);
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SLE}, "same", "same"), 1);
    EXPECT_EQ(run_strings({OP_PUSH2, S1, S2, OP_SGE}, "a", "b"), 0);
}

// Faults of bad bytecode end the run with a clear line and status 26.
struct Fault {
    const char* name;
    std::vector<int32_t> body;
    // A regular expression that EXPECT_EXIT matches against the child's standard error, which is
    // why the parentheses are escaped.
    const char* message;
};

// In the first row the body starts at 2006, so QUOT sits at 2009. In the byte row, 256 has a low
// byte of 0, which becomes the divisor. 0x7FFFFFF0 prints as 2147483632. The three POPs find only
// the RESULT address on the stack.
const Fault kFaults[] = {
    {"division by zero", {OP_PUSH2, 1, 0, OP_QUOT}, "Division by zero \\(QUOT at word 2009\\)"},
    {"remainder by zero", {OP_PUSH2, 1, 0, OP_REM}, "Division by zero \\(REM"},
    {"byte quotient by zero", {OP_PUSH3, G, 0, 256, OP_BQUOTSET}, "Division by zero \\(BQUOTSET"},
    {"quoti by zero", {OP_PUSH, 1, OP_QUOTI, 0}, "Division by zero"},
    {"load beyond memory", {OP_PUSH, 0x7FFFFFF0, OP_LOAD}, "Address 2147483632 is outside"},
    {"negative store", {OP_PUSH2, -1, 5, OP_ASSIGNPOP}, "Address -1 is outside"},
    {"negative byte address", {OP_PUSH2, 0, -1, OP_BLOAD}, "Byte or 16-bit address -1"},
    {"jump outside", {OP_JMP, -5}, "Jump to -5"},
    {"underflow", {OP_POP, OP_POP, OP_POP}, "Stack underflow"},
    {"string written past the end", {OP_PUSH2, 0x7FFFFFF, 'x', OP_SCOPY}, "outside"},
};

class FaultTable : public ::testing::TestWithParam<Fault> {};

// A death test runs the block in a child process and matches only that child's standard error, so
// the child first points standard output at standard error.
TEST_P(FaultTable, StopsWithStatus26) {
    const Fault& f = GetParam();
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the runtime prints on standard output
            run_body(f.body);
        },
        ::testing::ExitedWithCode(26), f.message);
}

// Applies the same mapping as case_name to the fault rows.
std::string fault_name(const ::testing::TestParamInfo<Fault>& info) {
    std::string n;
    for (const char* p = info.param.name; *p; p++) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(BadBytecode, FaultTable, ::testing::ValuesIn(kFaults), fault_name);

// PUSH 1 then JMP back, with no FRAME, so the stack grows within the first frame until a PUSH
// finds no room left.
TEST(Faults, PushingPastTheStackStops) {
    Code c;
    c.entry("main", 1, 0).label("loop").op(OP_PUSH, {1}).op_to(OP_JMP, "loop");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            load_machine(c);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), "Stack overflow! \\(PUSH");
}

// The prologue fills CODE to CODE + 3. The patch turns the NOP at CODE + 4 into a JMP whose
// operand is at CODE + 5, so main jumps straight after PARAMS.
TEST(Faults, RunningOffTheEndOfMemoryStops) {
    // A jump to the last word, which is zero: execution would run past the
    // end of the game's memory and meet the guard words.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            Code d;
            d.entry("main", 1, 0).op(OP_NOP);
            load_machine(d);
            mem[CODE + 4] = OP_JMP;
            mem[CODE + 5] = int32_t(mem_limit - 1);
            run_frames(1);
        },
        ::testing::ExitedWithCode(26), "Jump to -233");
}

}  // namespace
