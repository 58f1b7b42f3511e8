// qorbundle: one executable of runtime, game and a zip of resources, run
// with no arguments; the game reads a resource from the appended archive.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/run_util.h"

namespace {

// Builds the path of a tool beside the assembler in the same folder: "/b/bin/qorasm" gives
// "/b/bin/qorbundle"; with no slash, rfind gives npos, npos + 1 is 0, and the bare name is
// returned.
std::string tool(const char* name) {
    std::string asm_bin = QORASM_BIN;
    return asm_bin.substr(0, asm_bin.rfind('/') + 1) + name;
}

// Loads greeting.txt into a buffer and ends with it as the exit message.
const char* kGreeter = R"(
global buf[64]
program main
    PUSH "greeting.txt"
    PUSH buf
    CALLB load
    POP
    PUSH buf
    PUSH 7
    CALLB exit
end
)";

// Asks malloc for 0 words, which the runtime refuses as error 181, so the exit with "not reached"
// never runs.
const char* kFailing = R"(
program main
    PUSH 0
    CALLB malloc
    POP
    PUSH "not reached"
    PUSH 0
    CALLB exit
end
)";

// Paths of one test's work folder, its assembled game, the resource archive and the bundled
// executable.
struct Bundle {
    std::string dir, game, zip, exe;
};

// The greeting lies in the archive's "txt" folder, where a lookup of
// "greeting.txt" goes after the archive's top level.
Bundle make_bundle(const std::string& name) {
    Bundle b;
    b.dir = e2e::fresh_dir(name);
    b.game = e2e::assemble(b.dir, "greeter", kGreeter);
    std::string stage = b.dir + "/stage";
    e2e::run({"/bin/mkdir", "-p", stage + "/txt"});
    // The name's case differs from the "greeting.txt" the game asks for, yet the first test
    // expects the greeting to load, so the archive lookup must ignore case. The 20 bytes are 5
    // whole 4-byte words.
    e2e::write_file(stage + "/txt/Greeting.TXT", "hello from the zip!!");  // whole words: load reads words
    e2e::write_file(stage + "/other.dat", std::string(5000, 'o'));
    b.zip = b.dir + "/res.zip";
    // Zipped from inside the stage folder, so the entries are named "txt/..." and "other.dat",
    // with no stage path.
    e2e::RunResult z = e2e::run({"/usr/bin/zip", "-q", "-r", b.zip, "txt", "other.dat"}, {}, stage);
    EXPECT_EQ(z.status, 0) << z.err;
    b.exe = b.dir + "/mygame";
    // No --runtime: the qorvane of the tools' own build.
    e2e::RunResult r = e2e::run({tool("qorbundle"), b.game, "--data", b.zip, "-o", b.exe});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return b;
}

// Runs the bundle with the splash off and the virtual clock, as the other end-to-end tests do.
const std::vector<std::pair<std::string, std::string>> kHeadless = {{"QORVANE_SPLASH_MS", "0"},
                                                                    {"QORVANE_CLOCK", "virtual"}};

TEST(Bundle, TheGameReadsAResourceFromTheAppendedArchive) {
    Bundle b = make_bundle("bundle_zip");
    std::string play = b.dir + "/play";
    e2e::run({"/bin/mkdir", "-p", play});
    e2e::RunResult r = e2e::run({b.exe}, kHeadless, play);
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    EXPECT_NE(r.out.find("loaded zip: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Looking for txt/greeting.txt\n"), std::string::npos) << r.out;
    // 21 is the 20 bytes of the greeting plus the newline after the exit message, which ends the
    // output.
    EXPECT_EQ(r.out.substr(r.out.size() - 21), "hello from the zip!!\n") << r.out;

    // The bundle is the build's runtime, the game with its line map, the
    // archive and the trailer.
    std::string exe = e2e::read_file(b.exe), runtime = e2e::read_file(QORVANE_BIN);
    std::string game = e2e::read_file(b.game), zip = e2e::read_file(b.zip);
    std::string map = e2e::read_file(b.game + ".map");
    ASSERT_FALSE(map.empty());
    const uint32_t m = uint32_t(map.size());
    // The runtime appends the line map to the game, then the map's size as 4 little-endian bytes,
    // then "QMAP".
    game += map + std::string{char(m), char(m >> 8), char(m >> 16), char(m >> 24)} + "QMAP";
    // The 10 extra bytes are the trailer: game size, archive size, then a 2-byte tag.
    ASSERT_EQ(exe.size(), runtime.size() + game.size() + zip.size() + 10);
    EXPECT_EQ(exe.compare(0, runtime.size(), runtime), 0);
    EXPECT_EQ(exe.compare(runtime.size(), game.size(), game), 0);
    EXPECT_EQ(exe.compare(runtime.size() + game.size(), zip.size(), zip), 0);
    std::string t = exe.substr(exe.size() - 10);
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(t[at])) | uint32_t(uint8_t(t[at + 1])) << 8 | uint32_t(uint8_t(t[at + 2])) << 16 |
               uint32_t(uint8_t(t[at + 3])) << 24;
    };
    EXPECT_EQ(le32(0), game.size());
    EXPECT_EQ(le32(4), zip.size());
    EXPECT_EQ(t.substr(8), "DX");
}

TEST(Bundle, AResourcesFolderOnDiskComesBeforeTheArchive) {
    Bundle b = make_bundle("bundle_folder");
    std::string play = b.dir + "/play";
    e2e::run({"/bin/mkdir", "-p", play + "/resources"});
    e2e::write_file(play + "/resources/greeting.txt", "from the folder!");
    e2e::RunResult r = e2e::run({b.exe}, kHeadless, play);
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    // 17 is the 16 bytes of the folder's text plus a newline; the missing "loaded zip: " line
    // shows the archive was never opened.
    EXPECT_EQ(r.out.substr(r.out.size() - 17), "from the folder!\n") << r.out;
    EXPECT_EQ(r.out.find("loaded zip: "), std::string::npos) << r.out;
}

TEST(Bundle, ABundledGameStillHasTheMessageTexts) {
    std::string dir = e2e::fresh_dir("bundle_messages");
    std::string game = e2e::assemble(dir, "failing", kFailing);
    std::string exe = dir + "/failing";
    e2e::RunResult made = e2e::run({tool("qorbundle"), game, "-o", exe, "--runtime", QORVANE_BIN});
    ASSERT_EQ(made.status, 0) << made.err;
    e2e::RunResult r = e2e::run({exe}, kHeadless, dir);
    // 26 is also the status the cases runner expects by default, here given with the error 181
    // report.
    EXPECT_EQ(r.status, 26);
    EXPECT_NE(r.out.find("Error 181 (malloc) The size of a memory block must be 1 word or more."), std::string::npos)
        << r.out;
}

TEST(Bundle, RefusesWhatWouldNotRun) {
    Bundle b = make_bundle("bundle_refusals");
    e2e::write_file(b.dir + "/notzip.zip", "just some text, not an archive at all");
    // A game file of 700 'x' bytes, whose first byte 0x78 the tool reports as an unknown kind.
    e2e::write_file(b.dir + "/notgame.qor", std::string(700, 'x'));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {"no output named", {b.game}, "usage: qorbundle"},
        {"a runtime that already carries a game", {b.game, "-o", b.dir + "/x", "--runtime", b.exe},
         "already carries a game"},
        {"data that are not a zip", {b.game, "--data", b.dir + "/notzip.zip", "-o", b.dir + "/x", "--runtime",
                                     QORVANE_BIN},
         "notzip.zip is not a zip archive"},
        {"a game that is not a program", {b.dir + "/notgame.qor", "-o", b.dir + "/x", "--runtime", QORVANE_BIN},
         "notgame.qor: unknown kind byte 0x78"},
        {"a missing game", {b.dir + "/none.qor", "-o", b.dir + "/x", "--runtime", QORVANE_BIN}, "cannot read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {tool("qorbundle")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        e2e::RunResult r = e2e::run(argv);
        // Usage errors exit with 2; every other refusal exits with 1.
        EXPECT_EQ(r.status, std::string(c.message).rfind("usage:", 0) == 0 ? 2 : 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // No case writes its output, so reading the absent "x" gives an empty string.
        EXPECT_EQ(e2e::read_file(b.dir + "/x"), "") << c.what;  // nothing written
    }
}

}  // namespace
