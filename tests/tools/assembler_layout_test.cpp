// Exact words the assembler places: header, prologues, template, data,
// string literals.
#include <gtest/gtest.h>

#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "tests/tools/asm_test_support.h"

namespace qor::asmtool {
namespace {

using W = std::vector<int32_t>;

// The template every program starts from: 39 fixed words.
W default_template() {
    W t(FIXED_LOCAL_WORDS, 0);
    t[L_status] = ST_ALIVE;
    t[L_box_x1] = -1;
    t[L_scale] = 100;
    return t;
}

TEST(AssemblerLayout, SmallestProgram) {
    W im = assemble_ok("program main\n    RET\nend\n");
    const int32_t code = FIRST_PROGRAM_WORD, tmpl = code + 5, area = tmpl + FIXED_LOCAL_WORDS;
    ASSERT_EQ(im.size(), size_t(area));
    EXPECT_EQ(slice(im, 0, 9), (W{0, code, tmpl, 0, 0, 0, FIXED_LOCAL_WORDS, 0, area}));
    EXPECT_EQ(slice(im, 9, code - 9), W(size_t(code - 9), 0)) << "fixed global area stays zero";
    EXPECT_EQ(slice(im, code, 5), (W{OP_TYPE, 1, OP_PARAMS, 0, OP_RET}));
    EXPECT_EQ(slice(im, tmpl, FIXED_LOCAL_WORDS), default_template());
}

TEST(AssemblerLayout, HeaderDirectives) {
    W im = assemble_ok(".trace\n.ignore_errors\n.max_processes 8 * 8\nprogram main\n RET\nend\n");
    EXPECT_EQ(im[H_PROGRAM_FLAGS], int32_t(FLAG_TRACE | FLAG_IGNORE_ERRORS));
    EXPECT_EQ(im[H_MAX_PROCESSES], 64);
}

// Parameters land in locals (PARAML), globals (PUSH + PARAM) and strings
// (PUSH + SPARAM). Privates get their initial values from PRIVDATA after
// that, which skips (PRIVSKIP) the private words a parameter filled.
TEST(AssemblerLayout, ProcessPrologueAndPrivates) {
    W im = assemble_ok(R"(
global g
string s[7]
local speed = 4
program main
    RET
end
process ship(pos_x, g, s, speed, k)
    private n = 5, k, buf[3] = 1, 2
    FRAME
end
)");
    const int32_t g = 1597, s = 1599;  // s's marker is word 1598
    EXPECT_EQ(im[1598], int32_t(STRING_MARKER | 6));
    const int32_t main = 1601, ship = main + 5;
    EXPECT_EQ(im[H_START_IP], main);
    EXPECT_EQ(im[H_PUBLIC_COUNT], 40);
    EXPECT_EQ(im[H_PRIVATE_COUNT], 5);
    // n is private word 0 (offset 40), k word 1 (offset 41), buf words 2..4.
    W expect = {OP_TYPE,     2,        OP_PARAMS, 5,         OP_PARAML,   L_pos_x,  OP_PUSH, g,
                OP_PARAM,    OP_PUSH,  s,         OP_SPARAM, OP_PARAML,   39,       OP_PARAML, 41,
                OP_PRIVDATA, ship + 19, 5,        OP_PRIVSKIP, 1,         OP_PRIVDATA, ship + 26, 1,
                2,           0,        OP_FRAME};
    EXPECT_EQ(slice(im, ship, expect.size()), expect);
    int32_t tmpl = im[H_LOCAL_TEMPLATE];
    EXPECT_EQ(tmpl, ship + 27);
    W t = default_template();
    t.push_back(4);  // speed
    EXPECT_EQ(slice(im, tmpl, 40), t);
    EXPECT_EQ(im[H_PROCESS_AREA], tmpl + 40);
    EXPECT_EQ(im.size(), size_t(tmpl + 40));
}

// A function has a zero word right after TYPE; the private count in the
// header is the largest over all blocks.
TEST(AssemblerLayout, FunctionPrologueAndLargestPrivateArea) {
    W im = assemble_ok(R"(
program main
    private a[4]
    RET
end
function twice(x)
    private x
    PUSHL x
    MULI 2
    RETV
end
)");
    const int32_t main = FIRST_PROGRAM_WORD;
    EXPECT_EQ(slice(im, main, 9), (W{OP_TYPE, 1, OP_PARAMS, 0, OP_PRIVDATA, main + 10, 0, 0, 0}));
    // x holds the parameter and is the only private: nothing to initialise.
    const int32_t f = main + 11;
    EXPECT_EQ(slice(im, f, 12), (W{OP_TYPE, 2, OP_NOP, OP_PARAMS, 1, OP_PARAML, 39, OP_PUSHL, 39, OP_MULI, 2,
                                   OP_RETV}));
    EXPECT_EQ(im[H_PRIVATE_COUNT], 4);
}

TEST(AssemblerLayout, GlobalDataAndStrings) {
    W im = assemble_ok(R"(
global score = 7
global table[5] = 1, -2, 'A'
string name[8] = "abcdef"
global after = 9
program main
    RET
end
)");
    EXPECT_EQ(slice(im, 1597, 6), (W{7, 1, -2, 65, 0, 0}));
    EXPECT_EQ(im[1603], int32_t(STRING_MARKER | 7));
    // "abcdef" packed little-endian in ceil(9 / 4) = 3 words.
    EXPECT_EQ(slice(im, 1604, 3), (W{0x64636261, 0x6665, 0}));
    EXPECT_EQ(im[1607], 9);
    EXPECT_EQ(im[H_START_IP], 1608);
}

// Literals follow the code, zero-terminated in whole words; equal texts
// share one copy; a literal may also be a variable's initial value.
TEST(AssemblerLayout, StringLiteralPool) {
    W im = assemble_ok(R"(
global greeting = "Hi"
program main
    PUSH "Hello"
    PUSH "Hi"
    PUSH "Hello"
    RET
end
)");
    // In order of first appearance: "Hi" (line 2), then "Hello".
    const int32_t code = 1598, pool = code + 4 + 6 + 1;
    EXPECT_EQ(slice(im, code + 4, 7), (W{OP_PUSH, pool + 1, OP_PUSH, pool, OP_PUSH, pool + 1, OP_RET}));
    EXPECT_EQ(slice(im, pool, 3), (W{0x6948, 0x6C6C6548, 0x6F}));
    EXPECT_EQ(im[1597], pool);
    EXPECT_EQ(im[H_LOCAL_TEMPLATE], pool + 3);
}

TEST(AssemblerLayout, InitSetsGlobalWordsAndTemplate) {
    W im = assemble_ok(R"(
init restore_mode = 1
init video_modes[1] = 320, 200, 320200
init mouse.graphic = 3
init scale = 50
init priority = 10
program main
    RET
end
)");
    EXPECT_EQ(im[G_restore_mode], 1);
    EXPECT_EQ(slice(im, G_video_modes + 1, 3), (W{320, 200, 320200}));
    EXPECT_EQ(im[G_mouse + 4], 3);
    int32_t t = im[H_LOCAL_TEMPLATE];
    EXPECT_EQ(im[t + L_scale], 50);
    EXPECT_EQ(im[t + L_priority], 10);
    EXPECT_EQ(im[t + L_status], ST_ALIVE);
}

// Type codes follow the blocks in source order, the program included.
TEST(AssemblerLayout, TypeCodesAndCalls) {
    W im = assemble_ok(R"(
process first
    RET
end
program main
    PUSH type(first)
    PUSH type(later)
    CALLP later
    CLONE first
    RET
end
process later
    RET
end
)");
    const int32_t first = 1597, main = first + 5, later = main + 13;
    EXPECT_EQ(im[first + 1], 1);
    EXPECT_EQ(im[H_START_IP], main);
    EXPECT_EQ(slice(im, main, 13),
              (W{OP_TYPE, 2, OP_PARAMS, 0, OP_PUSH, 1, OP_PUSH, 3, OP_CALLP, later, OP_CLONE, first, OP_RET}));
    EXPECT_EQ(slice(im, later, 2), (W{OP_TYPE, 3}));
}

// Global labels, and `.name` labels that each block keeps to itself.
TEST(AssemblerLayout, Labels) {
    W im = assemble_ok(R"(
program main
top: FRAME
    JMP top
    JMP forward
forward:
    RET
end
process a
.loop:
    FRAME
    JMP .loop
end
process b
    JMP .loop
.loop: RET
end
)");
    const int32_t top = 1601, a = top + 6, b = a + 7;
    EXPECT_EQ(slice(im, top, 6), (W{OP_FRAME, OP_JMP, top, OP_JMP, top + 5, OP_RET}));
    EXPECT_EQ(slice(im, a + 4, 3), (W{OP_FRAME, OP_JMP, a + 4}));
    EXPECT_EQ(slice(im, b + 4, 3), (W{OP_JMP, b + 6, OP_RET}));
}

TEST(AssemblerLayout, BuiltinsByNameAliasAndNumber) {
    W im = assemble_ok(R"(
program main
    CALLB exit
    CALLBD load_pcm/wav
    callb load_wav
    CALLB load_pcm
    CALLB 21
    RET
end
)");
    EXPECT_EQ(slice(im, 1601, 10), (W{OP_CALLB, 67, OP_CALLBD, 37, OP_CALLB, 37, OP_CALLB, 37, OP_CALLB, 21}));
}

// The raw form: explicit header words, nothing generated.
TEST(AssemblerLayout, RawForm) {
    W im = assemble_ok(R"(
.header flags=0x80 start_ip=go local_template=1 max_processes=3 word4=4 private_count=5 public_count=6 word7=7 process_area=end
.zero 2
go: PUSH 5
.org 16
.word -1, 0xDAD00003, 'x'
end:
)");
    ASSERT_EQ(im.size(), 19u);
    EXPECT_EQ(slice(im, 0, 9), (W{0x80, 11, 1, 3, 4, 5, 6, 7, 19}));
    EXPECT_EQ(slice(im, 9, 10), (W{0, 0, OP_PUSH, 5, 0, 0, 0, -1, int32_t(0xDAD00003), 'x'}));
}

}  // namespace
}  // namespace qor::asmtool
