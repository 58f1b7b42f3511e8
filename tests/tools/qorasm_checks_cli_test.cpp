// qorasm as a program: the flow checks' messages on stderr, -Werror, and
// the line map written beside the output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Each test gets its own directory from mkdtemp in SetUp, and TearDown deletes it with rm -rf, so
// tests never see each other's files.
class QorasmChecks : public ::testing::Test {
protected:
    std::string dir_;
    void SetUp() override {
        char tmpl[] = "/tmp/qorasm_checks_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ + "/" + name) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream f(dir_ + "/" + name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const {
        struct stat st;
        return stat((dir_ + "/" + name).c_str(), &st) == 0;
    }
    // Runs the assembler from inside dir_, so relative names and the default outputs land there,
    // and stdout and stderr go to out.txt and err.txt for read(); returns the exit code, or -1
    // when the process did not exit normally.
    int qorasm(const std::string& args) const {
        std::string full = "cd '" + dir_ + "' && " QORASM_PATH " " + args + " >out.txt 2>err.txt";
        int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const char kWarned[] =
    "program main\n"
    "    RET\n"
    "    PUSH 1\n"
    "end\n";

TEST_F(QorasmChecks, WarningsArePrintedAndTheOutputIsStillWritten) {
    write("w.qasm", kWarned);
    EXPECT_EQ(qorasm("w.qasm"), 0);
    EXPECT_EQ(read("err.txt"), "w.qasm:3:5: warning: unreachable code after RET\n");
    EXPECT_TRUE(exists("w.qor"));
    EXPECT_TRUE(exists("w.qor.map"));
}

TEST_F(QorasmChecks, WerrorMakesWarningsStopTheOutput) {
    write("w.qasm", kWarned);
    // With -Werror the same finding is reported as an error, the exit code becomes 1, and neither
    // the program nor its map is left on disk.
    EXPECT_EQ(qorasm("-Werror w.qasm"), 1);
    EXPECT_EQ(read("err.txt"), "w.qasm:3:5: error: unreachable code after RET\n");
    EXPECT_FALSE(exists("w.qor"));
    EXPECT_FALSE(exists("w.qor.map"));
}

TEST_F(QorasmChecks, TheEmptyProgramIsRefused) {
    write("empty.qasm", "program main\nend\n");
    EXPECT_EQ(qorasm("empty.qasm"), 1);
    EXPECT_EQ(read("err.txt"),
              "empty.qasm:2:1: error: 'main' runs past its 'end': finish it with RET, RETV or JMP\n");
    EXPECT_FALSE(exists("empty.qor"));
}

TEST_F(QorasmChecks, TheMapGoesBesideTheNamedOutput) {
    write("g.qasm", "program main\n    RET\nend\n");
    ASSERT_EQ(qorasm("g.qasm -o out.qor"), 0) << read("err.txt");
    // With -o the map takes the output's name plus .map, not the source's name.
    std::string map = read("out.qor.map");
    // The check below uses rfind(prefix, 0) == 0 as a starts-with test, so only the text up to the
    // length and its following space is pinned.
    std::string program = read("out.qor");
    // The program record gives the file's length and CRC-32 (zlib's, hex).
    EXPECT_EQ(map.rfind("qorvane-map 1\nsource g.qasm\nprogram " + std::to_string(program.size()) + " ", 0), 0u)
        << map;
    EXPECT_NE(map.find(" program main\n"), std::string::npos) << map;
    EXPECT_NE(map.find(" 2\n"), std::string::npos) << "line 2 (RET) is mapped:\n" << map;
}

}  // namespace
