// Every kind of source error: the message, the line it is reported at,
// and that assembling fails.
#include <gtest/gtest.h>

#include "tests/tools/asm_test_support.h"

namespace qor::asmtool {
namespace {

// One source that must fail to assemble, paired with where and what its single diagnostic must
// say.
struct ErrorCase {
    const char* source;
    // The 1-based line the diagnostic must carry. This is the line where the problem shows, not
    // always the line that causes it. For example, "process p\nend\n" reports the missing program
    // block at 2, the last line, and "program main\n    RET\n" reports the missing 'end' at 1,
    // where the block opens.
    int line;
    // The text is matched with find, so anything may come before or after it. For example, "does
    // not fit in 32 bits" matches whatever value the assembler prints in front.
    const char* message;  // a part of the expected message
};

// Each source has exactly one error.
const ErrorCase kCases[] = {
    // Lines and tokens
    {"program main\n    FOO\nend\n", 2, "unknown instruction 'FOO'"},
    {"program main\n    PUSH2 1\nend\n", 2, "PUSH2 takes 2 operands, found 1"},
    {"program main\n    RET 1\nend\n", 2, "RET takes 0 operands, found 1"},
    {"program main\n    PUSH \"abc\nend\n", 2, "unterminated string"},
    {"program main\n    PUSH 12ab\nend\n", 2, "bad number '12ab'"},
    {"program main\n    PUSH 0x1FFFFFFFF\nend\n", 2, "does not fit in 32 bits"},
    {"program main\n    PUSH 'ab'\nend\n", 2, "one character"},
    {"program main\n    PUSH @\nend\n", 2, "unexpected character '@'"},
    {"program main\n    PUSH (1 + 2\nend\n", 2, "expected ')'"},
    {"program main\n    PUSH 1 2\nend\n", 2, "unexpected '2' at end of line"},
    {".bogus\nprogram main\nend\n", 1, "unknown directive '.bogus'"},
    // Names
    {"program main\n    PUSH nowhere\nend\n", 2, "unknown name 'nowhere'"},
    {"program main\n    JMP .gone\nend\n", 2, "unknown local label '.gone'"},
    {"program main\n    CALLB no_such_builtin\nend\n", 2, "unknown built-in 'no_such_builtin'"},
    {"global a\nconst a = 1\nprogram main\nend\n", 2, "'a' is already declared at line 1"},
    {"program main\nx:\nx:\nend\n", 3, "'x' is already declared at line 2"},
    {"global i\nprogram main\n    private i\nend\n", 3, "'i' is already declared at line 1"},
    {"global pos_x\nprogram main\nend\n", 1, "'pos_x' is a predefined name"},
    {"program main\n    PUSH timer[10]\nend\n", 2, "index 10 is outside 'timer' (0..9)"},
    {"program main\n    PUSH mouse.nothing\nend\n", 2, "'mouse' has no field 'nothing'"},
    {"program main\n    PUSH type(mouse)\nend\n", 2, "type() needs the name of a program"},
    {"const A = A + 1\nprogram main\nend\n", 1, "defined in terms of itself"},
    {"global t[main]\nprogram main\nend\n", 1, "'main' is not placed yet"},
    // Values
    {"program main\n    PUSH \"a\" + 1\nend\n", 2, "a string literal cannot be part of an expression"},
    {"program main\n    PUSH 0xFFFFFFFF + 1\nend\n", 2, "value 4294967296 does not fit in 32 bits"},
    {"program main\n    PUSH 1 / (2 - 2)\nend\n", 2, "division by zero"},
    {"global t[2] = 1, 2, 3\nprogram main\nend\n", 1, "'t' has 3 initial values for 2 words"},
    {"global t[0]\nprogram main\nend\n", 1, "size 0 is out of range"},
    {"string s[3] = \"abcd\"\nprogram main\nend\n", 1, "longer than its capacity 3"},
    {"string s = \"abcd\"\nprogram main\nend\n", 1, "needs a capacity"},
    {"init video_modes[95] = 1, 2\nprogram main\nend\n", 1, "'init' gives 2 values where 'video_modes[...]' has 1 word"},
    // Blocks
    {"program main\n    RET\n", 1, "'main' has no 'end'"},
    {"program main\nend\nend\n", 3, "'end' without a block"},
    {"process p\nend\n", 2, "no 'program' block"},
    {"program a\nend\nprogram b\nend\n", 3, "a second 'program' block ('b')"},
    {"program main(x)\nend\n", 1, "the program block takes no parameters"},
    {"const K = 1\nprocess p(K)\nend\nprogram main\nend\n", 2, "parameter 'K' must name a local, a global or a string"},
    {"program main\nend\nprocess p(k)\n    private k = 5\nend\n", 4, "private 'k' receives a parameter and cannot have an initial value"},
    {"program main\n    FRAME\nprocess p\nend\n", 3, "'process' inside 'main' (missing 'end' at line 1?)"},
    {"private x\nprogram main\nend\n", 1, "'private' is only allowed inside a block"},
    {"program main\n    global g\nend\n", 2, "'global' is not allowed inside a block"},
    {"PUSH 1\nprogram main\nend\n", 1, "instruction outside a block"},
    {".org 20\nprogram main\nend\n", 1, "'.org' needs .header"},
    // The raw form
    {".header start_ip=9\nglobal g\n.word 1\n", 2, "'global' cannot be used with .header"},
    {".header start_ip=9\n.word \"text\"\n", 2, "string literals cannot be used with .header"},
    {".header start_ip=9\n.zero 20\n.org 10\n", 3, "'.org 10' is behind the current word 29"},
    {".header start_ip=9 bogus=1\n.word 1\n", 1, "unknown .header key 'bogus'"},
    {".header start_ip=9\n", 1, "no words after the header"},
};

// Each case gets a fresh image and Diagnostics, so nothing left over from one case can satisfy or
// spoil the next.
TEST(AssemblerErrors, EachErrorAtItsLine) {
    for (const ErrorCase& c : kCases) {
        // The image starts non-empty so that the empty check below proves a failed assemble clears
        // its output, rather than merely leaving it alone.
        std::vector<int32_t> image = {1, 2, 3};
        Diagnostics diags;
        // All cases share one test name, so the source is streamed into every failure message to
        // show which case went wrong.
        EXPECT_FALSE(assemble(c.source, image, diags)) << c.source;
        EXPECT_TRUE(image.empty()) << c.source;
        // Exactly one diagnostic is required. With none, diags[0] would be out of range; with
        // several, the first might not be the one the case describes. Either way the case is
        // reported with all its diagnostics, formatted under the file name "t", and skipped.
        if (diags.size() != 1) {
            ADD_FAILURE() << c.source << "wanted one error, got:\n" << format_diagnostics("t", diags);
            continue;
        }
        EXPECT_EQ(diags[0].line, c.line) << c.source;
        // find returns npos when the expected text is absent. Both texts are printed so the
        // difference is visible.
        EXPECT_NE(diags[0].message.find(c.message), std::string::npos)
            << c.source << "\ngot: " << diags[0].message << "\nwanted: " << c.message;
    }
}

// Every bad line is reported, not just the first, in line order.
TEST(AssemblerErrors, AllBadLinesReported) {
    const char* source =
        "program main\n"
        "    PUSH missing\n"
        "    NOPE\n"
        "    PUSH2 1\n"
        "    FRAME\n"
        "    JMP elsewhere\n"
        "end\n";
    // Unlike the loop above, the image starts empty; only the diagnostics are checked here.
    std::vector<int32_t> image;
    Diagnostics diags;
    // ASSERT ends the test if assembly somehow succeeds, since comparing the formatted diagnostics
    // would then mean nothing.
    ASSERT_FALSE(assemble(source, image, diags));
    // format_diagnostics writes each diagnostic as "file:line: message" plus a newline. Comparing
    // the whole string checks the order, the wording and that no fifth error appears.
    EXPECT_EQ(format_diagnostics("game.qasm", diags),
              "game.qasm:2: unknown name 'missing'\n"
              "game.qasm:3: unknown instruction 'NOPE'\n"
              "game.qasm:4: PUSH2 takes 2 operands, found 1\n"
              "game.qasm:6: unknown name 'elsewhere'\n");
}

}  // namespace
}  // namespace qor::asmtool
