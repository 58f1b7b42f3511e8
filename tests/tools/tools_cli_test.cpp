// The qorasm and qordis programs: output names, exit statuses, messages.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Each test gets its own new directory under /tmp from mkdtemp, so files written by one test never
// show in another. TearDown deletes that directory with rm -rf.
class ToolsCli : public ::testing::Test {
protected:
    std::string dir_;

    void SetUp() override {
        char tmpl[] = "/tmp/qortools_cli_XXXXXX";
        // mkdtemp replaces the trailing X's of tmpl in place, so dir_ is copied from tmpl only
        // after the call succeeds. If it fails, the test stops before any file is written.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& name) const { return access(path(name).c_str(), F_OK) == 0; }

    // Runs a command in the temporary directory; stdout and stderr go to files.
    int run(const std::string& command) const {
        // The redirections follow the whole command, after the cd. Each call therefore overwrites
        // out.txt and err.txt in the test directory, and read("err.txt") shows only the latest
        // run.
        std::string full = "cd '" + dir_ + "' && " + command + " >out.txt 2>err.txt";
        int status = std::system(full.c_str());
        // system returns a wait status, not an exit code. A program killed by a signal gives -1,
        // which matches none of the expected codes 0, 1 or 2, so a crash fails the assertion.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Uses a global, a program block, a string push, a number push and a built-in call. The round trip
// below therefore covers several kinds of operand, not just one.
const char kProgram[] =
    "global hits\n"
    "program main\n"
    "    PUSH \"bye\"\n"
    "    PUSH 0\n"
    "    CALLBD exit\n"
    "    RET\n"
    "end\n";

TEST_F(ToolsCli, AssembleListAndAssembleAgain) {
    write("game.qasm", kProgram);
    ASSERT_EQ(run(QORASM_PATH " game.qasm"), 0) << read("err.txt");
    ASSERT_TRUE(exists("game.qor")) << "default output replaces the extension";
    EXPECT_EQ(read("err.txt"), "");

    ASSERT_EQ(run(QORDIS_PATH " game.qor"), 0) << read("err.txt");
    std::string listing = read("out.txt");
    EXPECT_NE(listing.find("CALLBD exit"), std::string::npos) << listing;
    // The disassembler's listing is fed back to the assembler. It must give back byte for byte the
    // same .qor file.
    write("listing.qasm", listing);
    ASSERT_EQ(run(QORASM_PATH " listing.qasm -o again.qor"), 0) << read("err.txt");
    EXPECT_EQ(read("again.qor"), read("game.qor"));

    // With -o, qordis must write exactly the text it printed to stdout when run without -o.
    ASSERT_EQ(run(QORDIS_PATH " game.qor -o listing2.qasm"), 0);
    EXPECT_EQ(read("listing2.qasm"), listing);
}

TEST_F(ToolsCli, AssemblerErrorsGoToStderrWithLines) {
    write("bad.qasm", "program main\n    FOO\n    PUSH nowhere\nend\n");
    // Both bad lines are reported, not just the first. Each message starts with the file name and
    // source line, the exit status is 1, and no output file is left.
    EXPECT_EQ(run(QORASM_PATH " bad.qasm"), 1);
    EXPECT_EQ(read("err.txt"),
              "bad.qasm:2: unknown instruction 'FOO'\n"
              "bad.qasm:3: unknown name 'nowhere'\n");
    EXPECT_FALSE(exists("bad.qor"));
}

TEST_F(ToolsCli, UnusableInputs) {
    EXPECT_EQ(run(QORASM_PATH " missing.qasm"), 1);
    EXPECT_NE(read("err.txt").find("qorasm: missing.qasm:"), std::string::npos);
    // No arguments gives exit status 2 and a usage message. This is kept apart from status 1,
    // which means a file that can't be read or assembled.
    EXPECT_EQ(run(QORASM_PATH), 2);
    EXPECT_NE(read("err.txt").find("usage: qorasm"), std::string::npos);

    write("noise.qor", "this is not a program file at all, just text");
    EXPECT_EQ(run(QORDIS_PATH " noise.qor"), 1);
    EXPECT_NE(read("err.txt").find("qordis: noise.qor: unknown kind byte"), std::string::npos) << read("err.txt");
    // When the input is rejected, nothing partial is printed to stdout.
    EXPECT_EQ(read("out.txt"), "");
}

// A source already named .qor would be overwritten by its own output.
TEST_F(ToolsCli, RefusesToReplaceTheSource) {
    write("odd.qor", kProgram);
    // Replacing the extension of odd.qor names the source file itself. So the assembler must exit
    // with 1 and leave the source bytes as they were.
    EXPECT_EQ(run(QORASM_PATH " odd.qor"), 1);
    EXPECT_EQ(read("odd.qor"), kProgram);
}

}  // namespace
