// Command-line conventions of the runtime and every tool: --help and
// --version on standard output with status 0, usage on standard error with
// status 2 for wrong arguments, errors naming the file with status 1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "runtime/command_line.h"
#include "tests/e2e/run_util.h"

namespace {

// compare(0, n, prefix) looks at no more than n characters of s. A shorter s therefore differs
// from the prefix and gives false, while an empty prefix always gives true.
bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// One tool under test, with the argument lists that drive the three ToolConventions tests.
struct Tool {
    const char* name;
    const char* path;
    // Used alone to expect the usage error with status 2, and again with --help appended to show
    // that --help takes precedence.
    std::vector<std::string> wrong;    // arguments that make no valid command
    std::vector<std::string> missing;  // a command naming a file that is not there
    // Must appear in the error text. In qorpack's case it is only one of three arguments, so the
    // message must single out the missing input.
    const char* missing_file;
};

// Each entry becomes one instantiation of ToolConventions; the *_BIN macros give the path of each
// built binary.
const Tool kTools[] = {
    {"qorasm", QORASM_BIN, {"a.qasm", "b.qasm"}, {"nothere.qasm"}, "nothere.qasm"},
    {"qordis", QORDIS_BIN, {"--bogus", "x.qor"}, {"nothere.qor"}, "nothere.qor"},
    {"qorgfx", QORGFX_BIN, {"frobnicate", "x"}, {"info", "nothere.map"}, "nothere.map"},
    {"qorpack", QORPACK_BIN, {"game.qor", "out.pak"}, {"nothere.qor", "out.pak", "file.txt"}, "nothere.qor"},
    {"qorbundle", QORBUNDLE_BIN, {"game.qor"}, {"nothere.qor", "-o", "out"}, "nothere.qor"},
    {"qormsg", QORMSG_BIN, {"--append", "runtime"}, {"--append", "nothere.bin", "texts", "out"}, "nothere.bin"},
};

class ToolConventions : public ::testing::TestWithParam<Tool> {
protected:
    // The tool's binary is put first, so args holds only the arguments. The run happens in the
    // fixture's directory, so relative names such as out.pak resolve there.
    e2e::RunResult tool(std::vector<std::string> args) {
        args.insert(args.begin(), GetParam().path);
        return e2e::run(args, {}, dir_);
    }
    // Each test and tool gets its own fresh directory, so files written by one run cannot affect
    // another.
    void SetUp() override { dir_ = e2e::fresh_dir(std::string("cli_") + GetParam().name); }
    std::string dir_;
};

TEST_P(ToolConventions, HelpAndVersionOnStandardOutput) {
    const Tool& t = GetParam();
    // The long and short forms must behave the same way.
    for (const char* opt : {"--help", "-h"}) {
        e2e::RunResult r = tool({opt});
        EXPECT_EQ(r.status, 0) << opt;
        EXPECT_TRUE(starts_with(r.out, std::string("usage: ") + t.name)) << opt << ": " << r.out;
        EXPECT_EQ(r.err, "") << opt;
    }
    // --help wins over whatever else the line holds.
    std::vector<std::string> args = t.wrong;
    // Appended last, so --help comes after arguments that alone would be a usage error; status 0
    // and the usage on standard output show it still wins.
    args.push_back("--help");
    e2e::RunResult r = tool(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(starts_with(r.out, std::string("usage: ") + t.name)) << r.out;

    r = tool({"--version"});
    EXPECT_EQ(r.status, 0);
    // Adjacent string literals join at compile time, so the expected line is the name, " (Qorvane)
    // ", the version macro and a newline.
    EXPECT_EQ(r.out, std::string(t.name) + " (Qorvane) " QORVANE_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

TEST_P(ToolConventions, WrongArgumentsGiveTheUsageAndStatus2) {
    const Tool& t = GetParam();
    // Two argument lists are checked: none at all, and the tool's wrong list.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, t.wrong}) {
        e2e::RunResult r = tool(args);
        EXPECT_EQ(r.status, qor::USAGE_STATUS) << args.size() << " arguments";
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(starts_with(r.err, std::string("usage: ") + t.name)) << r.err;
    }
}

// A well-formed command that names a missing file must fail with status 1, a "name: " prefix and
// the file's name, and without the usage.
TEST_P(ToolConventions, AnErrorNamesTheFileAndGivesStatus1) {
    const Tool& t = GetParam();
    e2e::RunResult r = tool(t.missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(starts_with(r.err, std::string(t.name) + ": ")) << r.err;
    EXPECT_TRUE(contains(r.err, t.missing_file)) << r.err;
    EXPECT_FALSE(contains(r.err, "usage:")) << "an error in a well-formed command is no usage error";
}

// The lambda names each instantiation after its tool, so failures read as .../qorasm and not
// .../0.
INSTANTIATE_TEST_SUITE_P(Tools, ToolConventions, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

// Checked as the start of standard output for --help, and as a substring of standard error for
// failed starts.
const char kUsageLine[] = "usage: qorvane GAME.qor [ARGUMENTS...]\n";

TEST(RuntimeCommandLine, HelpAndVersion) {
    e2e::RunResult r = e2e::run({QORVANE_BIN, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(starts_with(r.out, kUsageLine)) << r.out;
    EXPECT_EQ(r.err, "");
    r = e2e::run({QORVANE_BIN, "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "qorvane (Qorvane) " QORVANE_VERSION "\n");
}

// The runtime's own lines stay on standard output, word for word; the
// usage and the file's name follow on standard error.
TEST(RuntimeCommandLine, FailedStartsKeepTheSystemLinesAndAddTheUsage) {
    std::string dir = e2e::fresh_dir("cli_runtime");
    ASSERT_TRUE(e2e::write_file(dir + "/game.qasm", "program main\n    RET\nend\n"));
    // 705 bytes that are neither assembler text nor a program.
    ASSERT_TRUE(e2e::write_file(dir + "/noise.bin", std::string("\x01\x02\x41\x00\xff", 5) + std::string(700, '\0')));
    // The kind byte of a program, but cut off before its header words.
    ASSERT_TRUE(e2e::write_file(dir + "/short.qor", std::string("\x00\x00\x6a", 3) + std::string(100, '\0')));
    // Every err_has string must occur in standard error and no err_lacks string may occur; out
    // must match standard output exactly.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> err_has, err_lacks;
    };
    const Case cases[] = {
        {"no program",
         {},
         "Qorvane Run time library - version " QORVANE_VERSION
         " - https://www.qorvane.org\nError: Needs a QOR executable to load.\n",
         {kUsageLine},
         {}},
        {"a missing file",
         {"nothere.qor"},
         "Error: Needs a QOR executable to load!\n",
         {"qorvane: nothere.qor: No such file or directory\n", kUsageLine},
         {}},
        {"assembler source",
         {"game.qasm"},
         "Unknown qor code, aborting\n",
         {"qorvane: game.qasm is text, not a compiled program; assemble it first: qorasm game.qasm", kUsageLine},
         {}},
        {"some other file",
         {"noise.bin"},
         "Unknown qor code, aborting\n",
         {"qorvane: noise.bin is not a compiled program\n", kUsageLine},
         {"qorasm"}},
        {"a damaged program",
         {"short.qor"},
         "Error: The program file is damaged: it is too short to hold its ten header words.\n",
         {"qorvane: short.qor cannot be loaded\n"},
         {"usage:"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {QORVANE_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Each run uses the same directory, so the relative file names in args find the files
        // written above.
        e2e::RunResult r = e2e::run(argv, {{"QORVANE_SPLASH_MS", "0"}}, dir);
        // Every failed start expects status 26, whatever the cause, unlike the tools' 1 and 2.
        EXPECT_EQ(r.status, 26) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        for (const std::string& s : c.err_has) EXPECT_TRUE(contains(r.err, s)) << c.what << ": " << r.err;
        // The damaged program must not bring the usage, and noise.bin must not bring the hint to
        // run qorasm.
        for (const std::string& s : c.err_lacks) EXPECT_FALSE(contains(r.err, s)) << c.what << ": " << r.err;
    }
}

// A bundled game owns its command line: --help is the game's argument.
TEST(RuntimeCommandLine, ABundledGameGetsHelpAsAnArgument) {
    std::string dir = e2e::fresh_dir("cli_bundled");
    // e2e::assemble returns the compiled program's path, or an empty string on failure, which the
    // ASSERT below catches.
    std::string qor = e2e::assemble(dir, "echo",
                                    "program main\n"
                                    "    PUSHG args\n"
                                    "    PUSH 7\n"
                                    "    CALLB exit\n"
                                    "end\n");
    ASSERT_NE(qor, "");
    // qorbundle combines the program with the runtime binary into the executable dir/echo.
    e2e::RunResult b = e2e::run({QORBUNDLE_BIN, qor, "-o", dir + "/echo", "--runtime", QORVANE_BIN});
    ASSERT_EQ(b.status, 0) << b.err;
    e2e::RunResult r = e2e::run({dir + "/echo", "--help"}, {{"QORVANE_SPLASH_MS", "0"}}, dir);
    EXPECT_EQ(r.status, 7);
    // The size check comes first because compare throws std::out_of_range when its position is
    // past the end of the string.
    EXPECT_TRUE(r.out.size() >= 7 && r.out.compare(r.out.size() - 7, 7, "--help\n") == 0) << r.out;
    EXPECT_FALSE(contains(r.out, "usage:"));
}

}  // namespace
