// The string built-ins: copying, appending, filling and cutting string
// variables under their capacity word; length, comparison and search;
// case conversion; char and itoa.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/builtins.h"
#include "runtime/opcodes.h"
#include "tests/library/direct_call.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// The string variable's capacity word sits just before VAR, at VAR - 1.
constexpr int32_t VAR = 10000;  // a string variable
constexpr int32_t SRC = 12000;  // a source string
constexpr int32_t SRC2 = 13000;

class StringBuiltins : public ::testing::Test {
   protected:
    void SetUp() override { fresh_memory(); }
};

// Bytes of storage a variable of `chars` characters owns, plus the words
// around it, so a test can see that nothing outside changed.
std::vector<uint8_t> snapshot(int32_t w, int32_t chars) {
    // Spans the capacity word through 8 bytes past the last character. Example: 8 characters give
    // 4 + 16 = 20 bytes.
    return std::vector<uint8_t>(bytes_at(w - 1), bytes_at(w) + chars + 8);
}

// ---------------------------------------------------------------------
// strcpy

struct CopyCase {
    const char* name;
    // The storage also holds the terminating zero.
    int32_t chars;      // capacity of the variable
    const char* before;
    // Either SRC, or a small value such as 'Q' or 0 that the built-in takes as one character.
    int32_t src;        // a character, or SRC
    const char* src_text;
    const char* after;  // expected text; nullptr: unchanged and error 140
};

// A capacity of 5 takes "abcde" but refuses "abcdef". Character 0 copies as the empty string.
const CopyCase kCopies[] = {
    {"a string that fits", 8, "old", SRC, "new text", "new text"},
    {"exactly the capacity", 5, "old", SRC, "abcde", "abcde"},
    {"one beyond the capacity", 5, "old", SRC, "abcdef", nullptr},
    {"the empty string", 5, "old", SRC, "", ""},
    {"a character", 5, "wxyz", 'Q', "", "Q"},
    {"character 0 empties", 5, "wxyz", 0, "", ""},
};

TEST_F(StringBuiltins, StrcpyCopiesWhatFitsAndRefusesTheRest) {
    for (const CopyCase& c : kCopies) {
        SCOPED_TRACE(c.name);
        fresh_memory();
        put_variable(VAR, c.chars, c.before);
        put_text(SRC, c.src_text);
        std::vector<uint8_t> before = snapshot(VAR, c.chars);
        // A refused copy still returns the destination.
        EXPECT_EQ(call_silenced(bi_strcpy, {VAR, c.src}), VAR);
        if (c.after) {
            EXPECT_EQ(text_at(VAR), c.after);
        } else {
            // The old text, the capacity word and the bytes after storage must all be untouched.
            EXPECT_EQ(snapshot(VAR, c.chars), before);
        }
    }
}

// A character copy writes the character and three zero bytes. Byte 4 keeps the stale 'e' from the
// old text.
TEST_F(StringBuiltins, StrcpyOfACharacterWritesOneWholeWord) {
    put_variable(VAR, 10, "abcdefgh");
    call_builtin(bi_strcpy, {VAR, 'Z'});
    EXPECT_EQ(bytes_at(VAR)[0], 'Z');
    EXPECT_EQ(bytes_at(VAR)[1], 0);
    EXPECT_EQ(bytes_at(VAR)[2], 0);
    EXPECT_EQ(bytes_at(VAR)[3], 0);
    EXPECT_EQ(bytes_at(VAR)[4], 'e') << "only the first word is written";
}

// The source starts one word, four bytes, into the destination, so the two overlap. The expected
// text is the old text from byte 4.
TEST_F(StringBuiltins, StrcpyFromInsideTheDestinationMovesSafely) {
    put_variable(VAR, 20, "abcdefghijkl");
    call_builtin(bi_strcpy, {VAR, VAR + 1});
    EXPECT_EQ(text_at(VAR), "efghijkl");
}

// ---------------------------------------------------------------------
// strcat

TEST_F(StringBuiltins, StrcatAppendsStringsAndCharactersUpToTheCapacity) {
    // Every row uses capacity 8. "abc" plus "defgh" is exactly 8, and "defghi" would be 9. An
    // empty string onto a full variable succeeds because the length stays 8.
    struct Row {
        const char* name;
        const char* before;
        int32_t src;
        const char* src_text;
        const char* after;  // nullptr: refused
    } rows[] = {
        {"string", "abc", SRC, "de", "abcde"},
        {"fills exactly", "abc", SRC, "defgh", "abcdefgh"},
        {"one too many", "abc", SRC, "defghi", nullptr},
        {"character", "abc", '!', "", "abc!"},
        {"character onto a full variable", "abcdefgh", '!', "", nullptr},
        {"empty string onto a full variable", "abcdefgh", SRC, "", "abcdefgh"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh_memory();
        put_variable(VAR, 8, r.before);
        put_text(SRC, r.src_text);
        std::vector<uint8_t> before = snapshot(VAR, 8);
        EXPECT_EQ(call_silenced(bi_strcat, {VAR, r.src}), VAR);
        if (r.after)
            EXPECT_EQ(text_at(VAR), r.after);
        else
            EXPECT_EQ(snapshot(VAR, 8), before);
    }
}

// The appended text is the variable's original four characters, so the result is 8, within the
// capacity of 10.
TEST_F(StringBuiltins, StrcatOfAVariableOntoItselfDoublesIt) {
    put_variable(VAR, 10, "abcd");
    call_builtin(bi_strcat, {VAR, VAR});
    EXPECT_EQ(text_at(VAR), "abcdabcd");
}

// ---------------------------------------------------------------------
// strset

TEST_F(StringBuiltins, StrsetFillsEveryCharacterAndKeepsTheFinalZero) {
    // strset fills up to the capacity of 6, not just the current length of 2.
    put_variable(VAR, 6, "ab");
    bytes_at(VAR)[7] = 'S';  // storage is 8 bytes: 6 characters, a zero, and this
    call_builtin(bi_strset, {VAR, 'x'});
    EXPECT_EQ(text_at(VAR), "xxxxxx");
    EXPECT_EQ(bytes_at(VAR)[7], 'S');
    put_text(SRC, "qrs");
    call_builtin(bi_strset, {VAR, SRC});
    EXPECT_EQ(text_at(VAR), "qqqqqq") << "a string gives its first byte";
}

// ---------------------------------------------------------------------
// strdel

TEST_F(StringBuiltins, StrdelCutsAndPadsBothEnds) {
    // n counts from the start and m from the end, and a negative count pads with spaces. The
    // capacity is 12. Example: "abcdef" with 2 and 1 drops "ab" and "f", leaving "cde". In the
    // padding rows, any result longer than 12 is refused.
    struct Row {
        const char* before;
        int32_t n, m;
        const char* after;  // nullptr: refused (error 140)
    } rows[] = {
        {"abcdef", 2, 1, "cde"},
        {"abcdef", 0, 0, "abcdef"},
        {"abcdef", -2, -3, "  abcdef   "},
        {"abcdef", 10, 0, ""},
        {"abcdef", 0, 10, ""},
        {"abcdef", 3, 3, ""},
        // One count pads, the other removes: the smaller goes first.
        {"abc", -2, 5, "  "},   // end first: "" then two spaces in front
        {"abc", 5, -2, "  "},   // start first: "" then two spaces after
        {"abcd", 2, -3, "cd   "},
        {"abcd", -3, 1, "   abc"},
        {"abcdef", -3, -3, "   abcdef   "},  // exactly 12, the capacity
        {"abcdef", -4, -3, nullptr},        // 13 would not fit
        {"abcdef", INT32_MIN, 0, nullptr},
        // Removing more than the text holds and padding: the length that
        // counts is the real result's, not length - n - m.
        {"abc", -100, 100, nullptr},
        {"abc", 100, -100, nullptr},
        {"abc", -12, 100, "            "},
        {"abc", 100, -13, nullptr},
        {"abc", INT32_MIN, INT32_MAX, nullptr},
        {"abc", INT32_MAX, INT32_MIN, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.before) + " " + std::to_string(r.n) + " " + std::to_string(r.m));
        fresh_memory();
        put_variable(VAR, 12, r.before);
        std::vector<uint8_t> before = snapshot(VAR, 12);
        // A refused cut still returns the destination and leaves the snapshot unchanged.
        EXPECT_EQ(call_silenced(bi_strdel, {VAR, r.n, r.m}), VAR);
        if (r.after)
            EXPECT_EQ(text_at(VAR), r.after);
        else
            EXPECT_EQ(snapshot(VAR, 12), before);
    }
}

// ---------------------------------------------------------------------
// The destination checks every writer shares.

struct Writer {
    const char* name;
    // This is the number the error line names, through v_function.
    int number;
    void (*fn)();
    // For strdel, 1 and 1 remove one character from each end.
    int32_t a1, a2;  // the arguments after the destination
};

const Writer kWriters[] = {
    {"strcpy", 101, bi_strcpy, SRC, 0},
    {"strcat", 102, bi_strcat, SRC, 0},
    {"strset", 107, bi_strset, 'x', 0},
    {"strdel", 110, bi_strdel, 1, 1},
};

// Destinations that are not string variables, each next to a word the
// built-in must leave alone.
struct BadDest {
    const char* name;
    // Runs before the call to damage the word before VAR or the memory end.
    void (*prepare)();
    // -1 marks the row whose destination comes from mem_limit.
    int32_t dest;
};

// The character row passes 65, which the readers below accept as "A". The writers must still
// refuse it.
const BadDest kBadDests[] = {
    {"no capacity word", [] { mem[VAR - 1] = 7; }, VAR},
    {"a marker of other top bits", [] { mem[VAR - 1] = int32_t(0xDAC00010u); }, VAR},
    {"a character", [] {}, 65},
    {"a negative value", [] {}, -5},
    {"a word outside memory", [] {}, int32_t(0x7FFFFFF0)},
    // A damaged capacity word near the end of memory: its storage would
    // run past the last word.
    {"a capacity beyond the end of memory",
     [] { mem[mem_limit - 3] = int32_t(0xDADFFFFFu); },
     -1 /* set from mem_limit */},
};

// The destination is the word right after the damaged capacity word at mem_limit - 3. It is read
// when the row runs.
int32_t dest_of(const BadDest& b) { return b.dest == -1 ? int32_t(mem_limit - 2) : b.dest; }

TEST_F(StringBuiltins, WritersRefuseDestinationsThatAreNotStringVariables) {
    for (const Writer& w : kWriters) {
        for (const BadDest& b : kBadDests) {
            SCOPED_TRACE(std::string(w.name) + ": " + b.name);
            fresh_memory();
            put_text(VAR, "keep");
            put_text(SRC, "source");
            // Fills the last two words with 'k', so a stray write near the end shows in tail.
            std::memset(bytes_at(mem_limit - 2), 'k', 8);
            b.prepare();
            std::vector<uint8_t> near_var = snapshot(VAR, 16);
            std::vector<uint8_t> tail(bytes_at(mem_limit - 4), bytes_at(mem_limit));
            int32_t d = dest_of(b);
            // Every writer returns the destination it was given, even when it refuses.
            EXPECT_EQ(call_silenced(w.fn, {d, w.a1, w.a2}), d);
            EXPECT_EQ(snapshot(VAR, 16), near_var);
            EXPECT_EQ(std::vector<uint8_t>(bytes_at(mem_limit - 4), bytes_at(mem_limit)), tail);
        }
    }
}

TEST_F(StringBuiltins, WritersPrintError164ForANonVariable) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        // The parentheses are escaped because the expected line is a regular expression anchored
        // at its start.
        std::string line = std::string("^Error 164 \\(") + w.name + "\\) ";
        // Inside the death-test child, stdout is joined to stderr so the printed line can be
        // matched. Here call_builtin on a VAR with no capacity word ends the process with code 26.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                put_text(SRC, "source");
                v_function = w.number;
                call_builtin(w.fn, {VAR, w.a1, w.a2});
            },
            ::testing::ExitedWithCode(26), line);
    }
}

// The capacity is 4. strcpy of "abcde" needs 5, strcat needs 8, and strdel -3 pads "abc" to 6.
TEST_F(StringBuiltins, OverflowsPrintError140) {
    struct Row {
        const char* name;
        int number;
        void (*fn)();
        int32_t a1, a2;
    } rows[] = {
        {"strcpy", 101, bi_strcpy, SRC, 0},
        {"strcat", 102, bi_strcat, SRC, 0},
        {"strdel", 110, bi_strdel, -3, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string line = std::string("^Error 140 \\(") + r.name + "\\) ";
        EXPECT_EXIT(
            {
                dup2(2, 1);
                put_variable(VAR, 4, "abc");
                put_text(SRC, "abcde");
                v_function = r.number;
                call_builtin(r.fn, {VAR, r.a1, r.a2});
            },
            ::testing::ExitedWithCode(26), line);
    }
}

// ---------------------------------------------------------------------
// Readers

TEST_F(StringBuiltins, StrlenCountsCharactersAsOne) {
    put_text(SRC, "hello");
    put_text(SRC2, "");
    EXPECT_EQ(call_builtin(bi_strlen, {SRC}), 5);
    EXPECT_EQ(call_builtin(bi_strlen, {SRC2}), 0);
    EXPECT_EQ(call_builtin(bi_strlen, {'A'}), 1);
    // A character value counts as one character, including 0 and 255.
    EXPECT_EQ(call_builtin(bi_strlen, {0}), 1) << "character 0 is still a character";
    EXPECT_EQ(call_builtin(bi_strlen, {255}), 1);
}

// With no zero before mem_limit, the string is the 8 bytes left. strchr for character 0 reports
// that end, and strcmp sees the 8 sevens as a shorter prefix of the 10 in SRC.
TEST_F(StringBuiltins, ReadersStopAtTheEndOfMemory) {
    // A string without a terminator in the last two words of memory.
    int32_t w = int32_t(mem_limit) - 2;
    std::memset(bytes_at(w), '7', 8);
    EXPECT_EQ(call_builtin(bi_strlen, {w}), 8);
    EXPECT_EQ(call_builtin(bi_strchr, {w, 0}), 8);
    EXPECT_EQ(call_builtin(bi_strstr, {w, 'x'}), -1);
    put_text(SRC, "7777777777");
    EXPECT_LT(call_builtin(bi_strcmp, {w, SRC}), 0);
}

// Both an address past mem_limit and a negative address end the process with code 26.
TEST_F(StringBuiltins, ReadersStopWithAFaultForAddressesOutsideMemory) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            call_builtin(bi_strlen, {int32_t(mem_limit) + 4});
        },
        ::testing::ExitedWithCode(26), "outside the program's memory");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            call_builtin(bi_strcmp, {-300, 'a'});
        },
        ::testing::ExitedWithCode(26), "outside the program's memory");
}

TEST_F(StringBuiltins, StrcmpComparesUnsignedBytesAndCharactersAsStrings) {
    struct Row {
        const char* a;  // nullptr: use the character ca
        int32_t ca;
        const char* b;
        int32_t cb;
        int sign;
    } rows[] = {
        {nullptr, 'A', "A", 0, 0},
        {"A", 0, nullptr, 'A', 0},
        {"abc", 0, "abd", 0, -1},
        {"abd", 0, "abc", 0, 1},
        {"ab", 0, "abc", 0, -1},
        {"abc", 0, "abc", 0, 0},
        {"\xe9", 0, "z", 0, 1},  // bytes compare unsigned
        {nullptr, 'B', nullptr, 'A', 1},
        {"", 0, nullptr, 0, 0},  // character 0 is the empty string
        {"AB", 0, nullptr, 'A', 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a ? r.a : "char") + " vs " + (r.b ? r.b : "char"));
        if (r.a) put_text(SRC, r.a);
        if (r.b) put_text(SRC2, r.b);
        int32_t c = call_builtin(bi_strcmp, {r.a ? SRC : r.ca, r.b ? SRC2 : r.cb});
        // Reduces any magnitude to -1, 0 or 1, so only the sign is compared.
        EXPECT_EQ((c > 0) - (c < 0), r.sign);
    }
}

// Given a string, strchr returns the first position in s whose byte is in the set. For example,
// "ole" finds 'e' at 1, before 'l' at 2. An empty needle makes strstr return 0. "aab" with "ab"
// gives 1 after a partial match at position 0.
TEST_F(StringBuiltins, StrchrAndStrstrFindPositions) {
    struct Row {
        void (*fn)();
        const char* s;
        const char* t;  // nullptr: the character ct
        int32_t ct;
        int32_t expected;
    } rows[] = {
        {bi_strchr, "hello", nullptr, 'l', 2},
        {bi_strchr, "hello", nullptr, 'z', -1},
        {bi_strchr, "hello", nullptr, 0, 5},      // character 0 finds the end
        {bi_strchr, "hello", "xyo", 0, 4},        // first byte of s in the set
        {bi_strchr, "hello", "ole", 0, 1},
        {bi_strchr, "hello", "zq", 0, -1},
        {bi_strchr, "hello", "", 0, -1},
        {bi_strchr, "h\xe9llo", nullptr, 0xe9, 1},
        {bi_strstr, "hello world", "o w", 0, 4},
        {bi_strstr, "hello", "lo", 0, 3},
        {bi_strstr, "hello", "hello!", 0, -1},
        {bi_strstr, "hello", "xyz", 0, -1},
        {bi_strstr, "abc", "", 0, 0},
        {bi_strstr, "hello", nullptr, 'e', 1},
        {bi_strstr, "hello", nullptr, 0, 5},
        {bi_strstr, "aab", "ab", 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.s) + " / " + (r.t ? r.t : std::to_string(r.ct)));
        put_text(SRC, r.s);
        if (r.t) put_text(SRC2, r.t);
        EXPECT_EQ(call_builtin(r.fn, {SRC, r.t ? SRC2 : r.ct}), r.expected);
    }
    // The character 'A' is searched for within the one-character string "A", which gives position
    // 0.
    EXPECT_EQ(call_builtin(bi_strchr, {'A', 'A'}), 0) << "a character is searched as a string";
}

TEST_F(StringBuiltins, CharGivesTheFirstByteOrTheCharacterItself) {
    put_text(SRC, "hello");
    put_text(SRC2, "\xe9t\xe9");
    EXPECT_EQ(call_builtin(bi_char, {SRC}), 'h');
    EXPECT_EQ(call_builtin(bi_char, {SRC2}), 0xe9) << "an unsigned byte";
    put_text(SRC, "");
    EXPECT_EQ(call_builtin(bi_char, {SRC}), 0);
    EXPECT_EQ(call_builtin(bi_char, {'x'}), 'x');
    EXPECT_EQ(call_builtin(bi_char, {0}), 0);
}

// ---------------------------------------------------------------------
// Case conversion

// Expected upper-case table, written out from the letters and the list
// of accented small letters that fold to plain capitals.
int expected_upper(int b) {
    // ASCII a..z lose 32. The listed high bytes fold to plain capitals. Every other byte,
    // including capitals and other high bytes, is unchanged.
    if (b >= 'a' && b <= 'z') return b - 32;
    struct {
        int to;
        std::vector<int> from;
    } folds[] = {{'A', {0x83, 0x85, 0x86, 0x8F, 0xA0}}, {'E', {0x88, 0x89, 0x8A}},
                 {'I', {0x8B, 0x8C, 0x8D, 0xA1}},       {'O', {0x93, 0x95, 0xA2}},
                 {'U', {0x96, 0x97, 0xA3}},             {'Y', {0x98}}};
    for (const auto& f : folds)
        if (std::find(f.from.begin(), f.from.end(), b) != f.from.end()) return f.to;
    return b;
}

// Only A..Z change. High bytes are never lowered.
int expected_lower(int b) { return b >= 'A' && b <= 'Z' ? b + 32 : b; }

TEST_F(StringBuiltins, StruprAndStrlwrConvertEveryCharacterByTheTables) {
    // Each byte value, passed as a character, comes back converted as a number.
    for (int b = 0; b < 256; b++) {
        EXPECT_EQ(call_builtin(bi_strupr, {b}), expected_upper(b)) << b;
        EXPECT_EQ(call_builtin(bi_strlwr, {b}), expected_lower(b)) << b;
    }
}

TEST_F(StringBuiltins, StruprAndStrlwrConvertStringsInPlace) {
    std::string all;
    // Byte 0 is left out because it would end the string. The 255 characters put the terminator at
    // byte 255.
    for (int b = 1; b < 256; b++) all += char(b);
    std::string upper, lower;
    for (unsigned char c : all) {
        upper += char(expected_upper(c));
        lower += char(expected_lower(c));
    }
    put_text(SRC, all);
    // Byte 256 survives only if the conversion stops at the terminator.
    bytes_at(SRC)[256] = 'K';  // after the terminator: must stay
    EXPECT_EQ(call_builtin(bi_strupr, {SRC}), SRC);
    EXPECT_EQ(text_at(SRC), upper);
    put_text(SRC, all);
    EXPECT_EQ(call_builtin(bi_strlwr, {SRC}), SRC);
    EXPECT_EQ(text_at(SRC), lower);
    EXPECT_EQ(bytes_at(SRC)[256], 'K');
}

// ---------------------------------------------------------------------
// itoa and the temporary slots

TEST_F(StringBuiltins, ItoaWritesDecimalIntoTheNextSlot) {
    const int32_t values[] = {0, 7, -1, 123456, INT32_MAX, INT32_MIN};
    for (int32_t v : values) {
        // The slot is read before the call, and itoa is expected to use exactly that slot.
        int32_t expected_slot = nullstring[nstring];
        int32_t slot = call_builtin(bi_itoa, {v});
        EXPECT_EQ(slot, expected_slot);
        EXPECT_EQ(text_at(slot), std::to_string(v));
    }
}

// Through the dispatcher: five itoa results in one expression, the fifth
// overwriting the first slot; and the writers' arities.
TEST(StringBuiltinsCalled, ThroughTheDispatcherTheFifthItoaReusesTheFirstSlot) {
    constexpr int B_ITOA = 154, B_STRCPY = 101, B_STRDEL = 110;
    constexpr int32_t OUT = 1610, V = 3000, S = 4000;  // between code and records
    Code c;
    c.entry("main", 1, 0);
    // Stores itoa of 11, 22, 33, 44 and 55 at OUT through OUT + 4.
    for (int i = 0; i < 5; i++)
        c.op(OP_PUSH, {OUT + i}).op(OP_PUSH, {11 * (i + 1)}).op(OP_CALLB, {B_ITOA}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {OUT + 5}).op(OP_PUSH, {V}).op(OP_PUSH, {S}).op(OP_CALLB, {B_STRCPY}).op(OP_ASSIGNPOP);
    // strdel(V, 1, -2) takes three arguments. It turns "word" into "ord" followed by two spaces.
    c.op(OP_PUSH, {OUT + 6}).op(OP_PUSH, {V}).op(OP_PUSH, {1}).op(OP_PUSH, {-2});
    c.op(OP_CALLB, {B_STRDEL}).op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    put_variable(V, 10, "");
    put_text(S, "word");
    run_frames(1);
    // The fifth itoa came back with the first's slot, so "55" replaced "11".
    EXPECT_EQ(mem[OUT + 4], mem[OUT + 0]);
    EXPECT_EQ(text_at(mem[OUT + 0]), "55") << "the fifth result took the first slot";
    EXPECT_EQ(text_at(mem[OUT + 1]), "22");
    EXPECT_EQ(text_at(mem[OUT + 3]), "44");
    EXPECT_EQ(mem[OUT + 5], V);
    EXPECT_EQ(mem[OUT + 6], V);
    EXPECT_EQ(text_at(V), "ord  ");
}

}  // namespace
