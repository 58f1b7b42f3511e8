// The assembler's flow checks: stack depth at calls and instructions,
// blocks that run past their end, unreachable code; how they are reported
// and silenced. Also the line map written beside the program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/tools/asm_test_support.h"

namespace qor::asmtool {
namespace {

// What check hands back: whether assemble succeeded, and every diagnostic it produced.
struct Checked {
    bool ok;
    Diagnostics diags;
};

// Runs assemble with the flow checks on, and with warnings counted as errors when werror is set.
// The image is dropped and no line map is asked for.
Checked check(const std::string& source, bool werror = false) {
    AsmOptions options;
    options.checks = true;
    options.warnings_as_errors = werror;
    Checked c;
    std::vector<int32_t> image;
    c.ok = assemble(source, image, c.diags, options, nullptr);
    return c;
}

// Formats findings the way the tests compare them, one per line, such as "t.qasm:3:5: warning:
// unreachable code after JMP".
std::string listing(const Diagnostics& d) { return format_diagnostics("t.qasm", d); }

// One source that must give exactly one error at line and column, whose text contains message.
struct FlagCase {
    const char* what;
    const char* source;
    int line, column;
    const char* message;
};

// Each source has exactly one finding, an error.
const FlagCase kFlagged[] = {
    {"built-in short of values", "program main\n    PUSH 1\n    CALLB rand\n    RET\nend\n", 3, 5,
     "'rand' takes 2 values, the stack holds 1 here"},
    {"built-in by number", "program main\n  PUSH 1\n  CALLB 21\n  RET\nend\n", 3, 3,
     "'rand' takes 2 values, the stack holds 1 here"},
    {"CALLBD as well", "program main\n    PUSH \"bye\"\n    CALLBD exit\nend\n", 3, 5,
     "'exit' takes 2 values, the stack holds 1 here"},
    {"process given 3 of its 4 values",
     "program main\n    PUSH2 1, 2\n    PUSH 3\n    CALLP p\n    RET\nend\nprocess p(pos_x, pos_y, angle, size)\n    private angle, size\n    RET\nend\n",
     4, 5, "'p' has 4 parameters, the stack holds 3 here"},
    {"function with no value", "program main\n    CALLP twice\n    RET\nend\nfunction twice(x)\n    private x\n    PUSHL x\n    RETV\nend\n",
     2, 5, "'twice' has 1 parameter, the stack holds 0 here"},
    {"plain instruction", "program main\n    PUSH 1\n    ADD\n    RET\nend\n", 3, 5,
     "ADD takes 2 values, the stack holds 1 here"},
    {"results of calls count", "program main\n    PUSH2 0, 9\n    CALLB rand\n    CALLB rand\n    RET\nend\n", 4, 5,
     "'rand' takes 2 values, the stack holds 1 here"},
    {"depth carried by a jump",
     "program main\n    PUSH 7\n    PUSH 1\n    JF .on\n    JMP .on\n.on:\n    CALLB rand\n    RET\nend\n", 7, 5,
     "'rand' takes 2 values, the stack holds 1 here"},
    {"empty program", "program main\nend\n", 2, 1, "'main' runs past its 'end': finish it with RET, RETV or JMP"},
    {"process without RET", "program main\n    RET\nend\nprocess p()\n    FRAME\n  end\n", 6, 3,
     "'p' runs past its 'end'"},
    {"label at the end", "program main\n    PUSH 1\n    JF .done\n    RET\n.done:\nend\n", 6, 1,
     "'main' runs past its 'end'"},
    {"RETV without a value", "program main\n    RET\nend\nfunction f()\n    RETV\nend\n", 5, 5,
     "RETV takes 1 value, the stack holds 0 here"},
};

TEST(AssemblerChecks, FlagsEachMistakeAtItsLineAndColumn) {
    for (const FlagCase& c : kFlagged) {
        SCOPED_TRACE(c.what);
        Checked r = check(c.source);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.diags.size(), 1u) << listing(r.diags);
        EXPECT_EQ(r.diags[0].line, c.line);
        EXPECT_EQ(r.diags[0].column, c.column);
        EXPECT_FALSE(r.diags[0].warning);
        // The message is matched as a substring, so the expected text may be only part of a longer
        // message.
        EXPECT_NE(r.diags[0].message.find(c.message), std::string::npos) << r.diags[0].message;
        // Without the checks the same source assembles.
        std::vector<int32_t> image;
        Diagnostics plain;
        EXPECT_TRUE(assemble(c.source, image, plain)) << listing(plain);
    }
}

// Where the depth is not known, or the code is fine, nothing is said.
const std::pair<const char*, const char*> kQuiet[] = {
    {"extra values below belong to an outer expression", "program main\n    PUSH3 5, 0, 9\n    CALLB rand\n    ADD\n    POP\n    RET\nend\n"},
    {"ways in disagree", "program main\n    PUSH 1\n    PUSH 0\n    JF .two\n    JMP .join\n.two:\n    PUSH 2\n.join:\n    CALLB rand\n    RET\nend\n"},
    {"global label", "program main\n    PUSH 1\nagain:\n    CALLB rand\n    RET\nend\n"},
    {"label whose address is taken", "program main\n    PUSH .x\n    POP\n.x:\n    CALLB rand\n    RET\nend\n"},
    {"after FRAME", "program main\n    FRAME\n    CALLB rand\n    RET\nend\n"},
    {"loop that ends in a jump", "program main\n.loop:\n    FRAME\n    JMP .loop\nend\n"},
    {"exit does not come back", "program main\n    PUSH \"bye\"\n    PUSH 0\n    CALLB exit\nend\n"},
    {"data after the last jump", "program main\n    PUSH .table\n    POP\n    RET\n.table:\n    .word 1, 2, 3\nend\n"},
    {"process called with all its values", "program main\n    PUSH2 1, 2\n    CALLP p\n    POP\n    RET\nend\nprocess p(pos_x, pos_y)\n    RET\nend\n"},
    {"parameters are not the body's values", "program main\n    PUSH 4\n    CALLP f\n    RET\nend\nfunction f(x)\n    private x\n    PUSHL x\n    RETV\nend\n"},
    {"the raw form is not checked", ".header start_ip=L9\nL9:\n    ADD\n"},
    {"CASE keeps its value", "program main\n    PUSH 3\n    PUSH 3\n    CASE .no\n    POP\n.no:\n    RET\nend\n"},
};

// In the first case PUSH3 leaves 3, rand leaves 2, ADD 1 and POP 0, so the stack never runs short.
// In "ways in disagree" the JMP reaches .join at depth 1 and the fall-through reaches it at depth
// 2. The depth at rand is therefore unknown and nothing is reported.
TEST(AssemblerChecks, QuietWhereTheDepthIsUnknownOrFine) {
    for (const auto& [what, source] : kQuiet) {
        SCOPED_TRACE(what);
        Checked r = check(source);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.diags.empty()) << listing(r.diags);
    }
}

TEST(AssemblerChecks, UnreachableCodeIsAWarningUnlessWarningsAreErrors) {
    const char* source = "program main\n    JMP .out\n    PUSH 1\n    POP\n.out:\n    RET\n    RET\nend\n";
    Checked r = check(source);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.diags.size(), 2u) << listing(r.diags);
    EXPECT_EQ(listing(r.diags),
              "t.qasm:3:5: warning: unreachable code after JMP\n"
              "t.qasm:7:5: warning: unreachable code after RET\n");
    Checked strict = check(source, true);
    EXPECT_FALSE(strict.ok);
    EXPECT_EQ(listing(strict.diags),
              "t.qasm:3:5: error: unreachable code after JMP\n"
              "t.qasm:7:5: error: unreachable code after RET\n");
}

TEST(AssemblerChecks, AllowSilencesNamedChecksForTheFile) {
    // The four findings are rand at depth 1 (underflow), POP after JMP (unreachable), main running
    // past its end after .x (fallthrough), and q calling p with none of its one parameter
    // (params).
    const char* broken = "program main\n    PUSH 1\n    CALLB rand\n    JMP .x\n    POP\n.x:\nend\n"
                         "process p(pos_x)\n    RET\nend\nprocess q()\n    CALLP p\n    RET\nend\n";
    Checked all = check(broken);
    ASSERT_EQ(all.diags.size(), 4u) << listing(all.diags);
    // Allowing underflow and fallthrough leaves the other two. Naming all four over two .allow
    // lines silences everything, even with werror.
    Checked some = check(std::string(".allow underflow, fallthrough\n") + broken);
    ASSERT_EQ(some.diags.size(), 2u) << listing(some.diags);
    EXPECT_NE(listing(some.diags).find("unreachable"), std::string::npos);
    EXPECT_NE(listing(some.diags).find("'p' has 1 parameter"), std::string::npos);
    Checked none = check(std::string(".allow underflow, fallthrough\n.allow params, unreachable\n") + broken, true);
    EXPECT_TRUE(none.ok) << listing(none.diags);
    EXPECT_TRUE(none.diags.empty());

    // In the raw form begun by .header, .allow is refused with an error that quotes the directive.
    Checked raw = check(".allow fallthrough\n.header start_ip=L9\nL9:\n    RET\n");
    EXPECT_FALSE(raw.ok);
    EXPECT_NE(listing(raw.diags).find("'.allow'"), std::string::npos) << listing(raw.diags);

    // An unknown check name is an error reported on the .allow line itself.
    Checked bad = check(".allow stack\nprogram main\n    RET\nend\n");
    EXPECT_FALSE(bad.ok);
    ASSERT_EQ(bad.diags.size(), 1u);
    EXPECT_EQ(bad.diags[0].line, 1);
    EXPECT_NE(bad.diags[0].message.find("unknown check 'stack'"), std::string::npos);
}

TEST(AssemblerChecks, OtherErrorsComeFirstAndKeepTheirForm) {
    // A broken line stops the flow checks: their addresses would be wrong.
    Checked r = check("program main\n    PUSH nowhere\nend\n");
    // Errors from other stages have the form file:line: message, with no column or severity, and
    // no flow findings are added after them.
    EXPECT_EQ(listing(r.diags), "t.qasm:2: unknown name 'nowhere'\n");
}

TEST(LineMap, GivesEveryInstructionItsLineAndEveryBlockItsRange) {
    const char* source =
        "global g\n"            // 1
        "program main\n"        // 2
        "    PUSH 1\n"          // 3
        "\n"                    // 4
        "    POP\n"             // 5
        "    RET\n"             // 6
        "end\n"                 // 7
        "function twice(x)\n"   // 8
        "    private x\n"       // 9
        "    PUSHL x\n"         // 10
        "    MULI 2\n"          // 11
        "    RETV\n"            // 12
        "end\n";
    std::vector<int32_t> image;
    Diagnostics diags;
    LineMap map;
    ASSERT_TRUE(assemble(source, image, diags, AsmOptions{}, &map)) << listing(diags);
    // image[1] holds main's start address.
    int64_t main = image[1];
    // main: TYPE 1, PARAMS 0 (4 words), then PUSH 1 (2), POP, RET.
    int64_t twice = main + 8;
    ASSERT_EQ(image[size_t(twice)], 32);  // TYPE
    std::string text = format_line_map(map, "game.qasm");
    auto m = [](int64_t v) { return std::to_string(v); };
    std::string expected = "qorvane-map 1\nsource game.qasm\n"
                           "block " + m(main) + " " + m(main + 8) + " program main\n"
                           "block " + m(twice) + " " + m(twice + 12) + " function twice\n"
                           "line " + m(main) + " 2\n"
                           "line " + m(main + 4) + " 3\n"
                           "line " + m(main + 6) + " 5\n"
                           "line " + m(main + 7) + " 6\n"
                           "line " + m(twice) + " 8\n"
                           "line " + m(twice + 7) + " 10\n"
                           "line " + m(twice + 9) + " 11\n"
                           "line " + m(twice + 11) + " 12\n";
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace qor::asmtool
