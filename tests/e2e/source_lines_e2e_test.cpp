// Source lines in error lines: with the line map qorasm writes beside the
// program (or the copy qorbundle embeds), fault and run-time error lines
// end with "[file:line, kind name]"; without it they are unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/run_util.h"

namespace {

std::string tool(const char* name) {
    std::string asm_bin = QORASM_BIN;
    return asm_bin.substr(0, asm_bin.rfind('/') + 1) + name;
}

// The process divides by zero on line 14; the function calls malloc(0)
// (run-time error 181) on line 24 when the program is given an argument
// (two arguments, the program's name included: bit 0 clear, false).
const char* kFaulting = R"(; line 1
global mode
program main
    PUSHG arg_count
    CALLP pick
    POP
    PUSH 0
    CALLP divider
    RET
end
process divider(pos_x)
    PUSH 1
    PUSHL pos_x
    QUOT
    RET
end
function pick(mode)
    PUSHG mode
    JF .fault
    PUSH 0
    RETV
.fault:
    PUSH 0
    CALLB malloc
    RETV
end
)";

std::string last_line(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.rfind('\n') + 1);
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SourceLines, FaultAndErrorLinesNameTheLineAndTheBlock) {
    std::string dir = e2e::fresh_dir("source_lines");
    std::string qor = e2e::assemble(dir, "faulty", kFaulting);
    ASSERT_FALSE(qor.empty());

    e2e::RunResult fault = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "5"}});
    EXPECT_EQ(fault.status, 26) << fault.out;
    std::string line = last_line(fault.out);
    EXPECT_EQ(line.rfind("Error: Division by zero (QUOT at word ", 0), 0u) << fault.out;
    EXPECT_TRUE(ends_with(line, "). [faulty.qasm:14, process divider]")) << line;

    e2e::RunResult error = e2e::run_game(qor, {"x"}, {{"QORVANE_MAX_FRAMES", "5"}});
    EXPECT_EQ(error.status, 26) << error.out;
    EXPECT_NE(error.out.find("Error 181 (malloc) The size of a memory block must be 1 word or more. "
                             "[faulty.qasm:24, function pick]\n\n"),
              std::string::npos)
        << error.out;

    // Without the map the system's lines are all there is.
    ASSERT_EQ(std::remove((qor + ".map").c_str()), 0);
    e2e::RunResult bare = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "5"}});
    std::string plain = last_line(bare.out);
    EXPECT_EQ(plain.rfind("Error: Division by zero (QUOT at word ", 0), 0u) << bare.out;
    EXPECT_TRUE(ends_with(plain, ").")) << plain;
    e2e::RunResult bare_error = e2e::run_game(qor, {"x"}, {{"QORVANE_MAX_FRAMES", "5"}});
    EXPECT_TRUE(ends_with(bare_error.out, "Error 181 (malloc) The size of a memory block must be 1 word or more.\n\n"))
        << bare_error.out;
}

TEST(SourceLines, AMapThatIsNotOneChangesNothing) {
    std::string dir = e2e::fresh_dir("source_lines_bad_map");
    std::string qor = e2e::assemble(dir, "faulty", kFaulting);
    ASSERT_FALSE(qor.empty());
    // Empty, foreign, and with records out of order (whose first part alone
    // would name a line for every address).
    for (const char* text : {"", "not a map\nline 1 2\n", "qorvane-map 1\nsource f.qasm\nline 5 4\nline 3 2\n"}) {
        e2e::write_file(qor + ".map", text);
        e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "5"}});
        EXPECT_EQ(r.status, 26);
        EXPECT_TRUE(ends_with(last_line(r.out), ").")) << "map: " << text << "\n" << r.out;
    }
    // The map of another build, with one global more on a line before:
    // its lines and addresses would be wrong for this program file.
    std::string other_dir = e2e::fresh_dir("source_lines_other_build");
    std::string other = e2e::assemble(other_dir, "faulty", std::string("global extra\n") + kFaulting);
    ASSERT_FALSE(other.empty());
    e2e::write_file(qor + ".map", e2e::read_file(other + ".map"));
    e2e::RunResult stale = e2e::run_game(qor, {}, {{"QORVANE_MAX_FRAMES", "5"}});
    EXPECT_TRUE(ends_with(last_line(stale.out), ").")) << stale.out;
    // The same map beside its own program does name the (moved) line.
    e2e::RunResult own = e2e::run_game(other, {}, {{"QORVANE_MAX_FRAMES", "5"}});
    EXPECT_TRUE(ends_with(last_line(own.out), "). [faulty.qasm:15, process divider]")) << own.out;
}

TEST(SourceLines, ABundleCarriesTheMapUnlessToldNot) {
    std::string dir = e2e::fresh_dir("source_lines_bundle");
    std::string qor = e2e::assemble(dir, "faulty", kFaulting);
    ASSERT_FALSE(qor.empty());
    std::string with = dir + "/with", without = dir + "/without";
    e2e::RunResult b1 = e2e::run({tool("qorbundle"), qor, "-o", with});
    ASSERT_EQ(b1.status, 0) << b1.err;
    e2e::RunResult b2 = e2e::run({tool("qorbundle"), qor, "--no-map", "-o", without});
    ASSERT_EQ(b2.status, 0) << b2.err;
    // Run elsewhere, so that no map beside a file can be found.
    std::string elsewhere = e2e::fresh_dir("source_lines_bundle_run");
    std::vector<std::pair<std::string, std::string>> env = {
        {"QORVANE_SPLASH_MS", "0"}, {"QORVANE_CLOCK", "virtual"}, {"QORVANE_MAX_FRAMES", "5"}};

    // A bundle run alone has no arguments at all: the function's error.
    e2e::RunResult r1 = e2e::run({with}, env, elsewhere);
    EXPECT_EQ(r1.status, 26) << r1.out;
    EXPECT_TRUE(ends_with(r1.out, "Error 181 (malloc) The size of a memory block must be 1 word or more. "
                                  "[faulty.qasm:24, function pick]\n\n"))
        << r1.out;

    e2e::RunResult r2 = e2e::run({without}, env, elsewhere);
    EXPECT_EQ(r2.status, 26) << r2.out;
    EXPECT_TRUE(ends_with(r2.out, "Error 181 (malloc) The size of a memory block must be 1 word or more.\n\n"))
        << r2.out;

    e2e::write_file(dir + "/junk.map", "something else");
    e2e::RunResult b3 = e2e::run({tool("qorbundle"), qor, "--map", dir + "/junk.map", "-o", dir + "/junk"});
    EXPECT_EQ(b3.status, 1);
    EXPECT_NE(b3.err.find("is not a line map"), std::string::npos) << b3.err;
}

}  // namespace
