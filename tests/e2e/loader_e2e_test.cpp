// The loader on the real binary: finding the program, the failure table,
// damaged files, the flags, and a game appended to the runtime.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "runtime/program_header.h"
#include "tests/e2e/run_util.h"

namespace {

// A malloc of size 0 raises error 181 and ends the run with status 26, unless the header says to
// ignore errors; then exit prints "ok" and ends with status 5.
const char* kOkGame = R"(
program main
    PUSH 0
    CALLB malloc          ; error 181 unless errors are ignored
    POP
    PUSH "ok"
    PUSH 5
    CALLB exit
end
)";

// Printed only when no program is found at all, as in the tests with no argument and with a
// zero-length trailer.
const char* kBanner = "Qorvane Run time library - version 2.02a - https://www.qorvane.org\n";

// The game's own lines come last; start-up diagnostics come before them.
::testing::AssertionResult ends_with(const std::string& out, const std::string& tail) {
    // The tail must start a line: either it is the whole output or a newline comes right before
    // it, so "xok\n" does not match "ok\n".
    if (out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0 &&
        (out.size() == tail.size() || out[out.size() - tail.size() - 1] == '\n'))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "output:\n" << out << "does not end with:\n" << tail;
}

// dir is the fresh folder, qor the assembled file and bytes its unmodified contents; tests change
// a copy of bytes, never bytes itself.
struct Fixture {
    std::string dir, qor, bytes;
};

Fixture make_game(const std::string& name, const char* source = kOkGame) {
    Fixture f;
    f.dir = e2e::fresh_dir(name);
    f.qor = e2e::assemble(f.dir, name, source);
    f.bytes = e2e::read_file(f.qor);
    return f;
}

// Writes v little-endian into header word `word`, which starts at PREFIX_PROGRAM + 4 * word; word
// 9, for example, covers bytes PREFIX_PROGRAM + 36 to + 39. bytes must already reach that far.
void set_header_word(std::string& bytes, int word, uint32_t v) {
    for (int k = 0; k < 4; k++) bytes[size_t(qor::PREFIX_PROGRAM + 4 * word + k)] = char(v >> (8 * k));
}

// The changed bytes go to mutated.qor beside the original, and the game runs from that folder.
e2e::RunResult run_bytes(const Fixture& f, const std::string& bytes) {
    std::string path = f.dir + "/mutated.qor";
    e2e::write_file(path, bytes);
    return e2e::run_game(path, {}, {}, f.dir);
}

TEST(Loader, NoProgramPrintsTheBanner) {
    e2e::RunResult r = e2e::run({QORVANE_BIN});
    EXPECT_EQ(r.status, 26);
    EXPECT_EQ(r.out, std::string(kBanner) + "Error: Needs a QOR executable to load.\n");
}

TEST(Loader, MissingProgramFile) {
    e2e::RunResult r = e2e::run({QORVANE_BIN, "/nonexistent/game.qor"});
    EXPECT_EQ(r.status, 26);
    // A missing file ends with "!" while no argument at all ends with "."; both texts are pinned
    // exactly.
    EXPECT_EQ(r.out, "Error: Needs a QOR executable to load!\n");
}

// name becomes the test instance name, apply changes the assembled bytes, and out is the complete
// expected stdout.
struct Damage {
    const char* name;
    void (*apply)(std::string&);
    const char* out;
};

// Each entry damages one thing: the kind byte, the length (20 bytes after the prefix is only five
// header words), the compressed stream, or a single header word.
const Damage kDamage[] = {
    {"kind_0x73_exits_silently", [](std::string& b) { b[2] = 0x73; }, ""},
    {"unknown_kind", [](std::string& b) { b[2] = 0x41; }, "Unknown qor code, aborting\n"},
    {"truncated_header", [](std::string& b) { b.resize(qor::PREFIX_PROGRAM + 20); },
     "Error: The program file is damaged: it is too short to hold its ten header words.\n"},
    {"empty_file", [](std::string& b) { b.clear(); },
     "Error: The program file is damaged: it is too short to hold a header.\n"},
    {"damaged_zlib_stream",
     [](std::string& b) {
         // Only bytes from PREFIX_PROGRAM + 42 onward are flipped, past the ten 4-byte header
         // words, so the header checks pass and the failure comes from decompression.
         for (size_t i = qor::PREFIX_PROGRAM + 42; i < b.size(); i++) b[i] = char(b[i] ^ 0x5A);
     },
     "Error: The program file is damaged: its compressed image cannot be read.\n"},
    {"stream_cut_short", [](std::string& b) { b.resize(b.size() - 8); },
     "Error: The program file is damaged: its compressed image cannot be read.\n"},
    {"image_larger_than_its_room", [](std::string& b) { set_header_word(b, 9, 0x7FFFFFF0u); },
     "Error: The program file is damaged: its image is larger than the memory its header provides.\n"},
    {"negative_count", [](std::string& b) { set_header_word(b, 5, uint32_t(-3)); },
     "Error: The program file is damaged: a negative count of local words.\n"},
    {"template_beyond_the_image", [](std::string& b) { set_header_word(b, 2, 0x10000000u); },
     "Error: The program file is damaged: the local template lies outside the image.\n"},
    {"process_area_far_out", [](std::string& b) { set_header_word(b, 8, 0x7FFFFFFFu); },
     "Error: The program file is damaged: the process area lies outside the image.\n"},
    {"program_kind_above_1", [](std::string& b) { set_header_word(b, 0, 2); },
     "Error: Needs a QOR executable to load.\n"},
};

// Gives failure messages the entry's name instead of a byte dump of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedFiles : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFiles, EndWithAClearLineAndStatus26) {
    const Damage& d = GetParam();
    Fixture f = make_game(d.name);
    std::string bytes = f.bytes;
    d.apply(bytes);
    e2e::RunResult r = run_bytes(f, bytes);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 26);
    EXPECT_EQ(r.out, d.out);
}

// Instances are named after d.name, which googletest accepts only because each one uses just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loader, DamagedFiles, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(Loader, FlagsComeOutOfWordZero) {
    Fixture f = make_game("flags");
    std::string bytes = f.bytes;
    // Word 0 holds program kind 1 together with the bits 0x80 and 0x200.
    set_header_word(bytes, 0, 0x281);  // program kind 1, trace, ignore errors
    e2e::RunResult r = run_bytes(f, bytes);
    EXPECT_EQ(r.status, 5) << r.out;
    EXPECT_TRUE(ends_with(r.out, "ok\n"));
    // Without the flag the same program stops at the error.
    r = run_bytes(f, f.bytes);
    EXPECT_EQ(r.status, 26);
    // The error line is followed by an empty line before the exit.
    EXPECT_TRUE(ends_with(r.out, "Error 181 (malloc) The size of a memory block must be 1 word or more.\n\n"));
}

TEST(Loader, TheDebugLogIsDeletedAtStart) {
    Fixture f = make_game("debuglog");
    e2e::write_file(f.dir + "/DEBUGSRC.TXT", "old log\n");
    e2e::run_game(f.qor, {}, {}, f.dir);
    // access returning nonzero means the old log was removed before the game ran.
    EXPECT_NE(access((f.dir + "/DEBUGSRC.TXT").c_str(), F_OK), 0);
}

// A copy of the runtime with a program (and a data block) appended.
std::string bundle(const Fixture& f, const std::string& data, uint32_t program_bytes_override = 1) {
    // Layout: the runtime executable, then the program, then the data block, then a trailer
    // holding both lengths. An override of 1 means the program's real size; any other value,
    // including 0, is written as given.
    std::string exe = e2e::read_file(QORVANE_BIN);
    std::vector<uint8_t> tail;
    qor::Trailer t{program_bytes_override == 1 ? uint32_t(f.bytes.size()) : program_bytes_override,
                   uint32_t(data.size())};
    qor::append_trailer(tail, t);
    std::string path = f.dir + "/bundled";
    e2e::write_file(path, exe + f.bytes + data + std::string(tail.begin(), tail.end()));
    // The copy must be executable to be run directly.
    chmod(path.c_str(), 0755);
    return path;
}

TEST(Embedded, ABundledGameRunsWithoutArgumentsAndKeepsTheMessageTexts) {
    Fixture f = make_game("bundled");
    std::string exe = bundle(f, "some data block");
    mkdir((f.dir + "/resources").c_str(), 0755);
    // Started with no program argument, so the loader has to find the game appended to itself.
    e2e::RunResult r = e2e::run({exe}, {{"QORVANE_SPLASH_MS", "0"}, {"QORVANE_CLOCK", "virtual"}}, f.dir);
    EXPECT_EQ(r.status, 26);
    EXPECT_TRUE(ends_with(r.out, "Error 181 (malloc) The size of a memory block must be 1 word or more.\n\n"))
        << "the game ran, and its error line found its text";
    // Extra command-line arguments do not stop the appended game from being loaded.
    r = e2e::run({exe, "an", "argument"}, {{"QORVANE_SPLASH_MS", "0"}}, f.dir);
    EXPECT_EQ(r.status, 26);
    EXPECT_NE(r.out.find("Error 181 (malloc)"), std::string::npos);
}

TEST(Embedded, ATrailerWithZeroLengthIsNoTrailer) {
    Fixture f = make_game("zero_trailer");
    // A program length of 0 makes the runtime fall back to the no-program path, banner included.
    std::string exe = bundle(f, "", 0);
    e2e::RunResult r = e2e::run({exe});
    EXPECT_EQ(r.status, 26);
    EXPECT_EQ(r.out, std::string(kBanner) + "Error: Needs a QOR executable to load.\n");
}

TEST(Embedded, LengthsBeyondTheFileAreRefused) {
    Fixture f = make_game("bad_trailer");
    // A program length of 0x7FFFFFF0 is far beyond the file's size, so the trailer is refused.
    std::string exe = bundle(f, "", 0x7FFFFFF0u);
    e2e::RunResult r = e2e::run({exe}, {}, f.dir);
    EXPECT_EQ(r.status, 26);
    EXPECT_EQ(r.out, "Error: The program file is damaged: the appended program's trailer gives lengths beyond the file.\n");
}

TEST(Examples, TheRaceRunsToItsReport) {
    std::string dir = e2e::fresh_dir("race");
    std::string qor = e2e::assemble(dir, "race", e2e::read_file(std::string(EXAMPLES_DIR) + "/race.qasm"));
    e2e::RunResult r = e2e::run_game(qor, {}, {}, dir);
    EXPECT_EQ(r.status, 0);
    // The example must run to its normal end with status 0 and print this report as its last line.
    EXPECT_TRUE(ends_with(r.out, "The race is over after 48 frames; the furthest runner reached x = 240.\n"));
}

}  // namespace
