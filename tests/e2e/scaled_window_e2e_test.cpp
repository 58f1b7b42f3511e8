// A scaled window, headless: what the runtime writes (frame dump,
// snapshots, recorded frames) stays at the game's own size, scripted mouse
// positions stay in the game's own pixels, and QORVANE_QUIET silences the
// progress lines but not the game's exit message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

// Reads four bytes from `at` as an unsigned little-endian value, lowest byte first; for example,
// bytes 40 01 00 00 give 0x140, which is 320.
int le32(const std::string& b, size_t at) {
    return int(uint8_t(b[at])) | int(uint8_t(b[at + 1])) << 8 | int(uint8_t(b[at + 2])) << 16 |
           int(uint8_t(b[at + 3])) << 24;
}

TEST(ScaledWindow, SnapshotsRecordingsAndTheDumpStayAtTheGamesSize) {
    std::string dir = e2e::fresh_dir("scaled_outputs");
    std::string qor = e2e::assemble(dir, "game", e2e::picture_game());
    ASSERT_FALSE(qor.empty());
    // Recording started and the snapshot taken by chords tapped within a
    // frame each (released before the next frame starts).
    e2e::write_file(dir + "/events.txt",
                    "2 keydown lctrl mod=lctrl\n2 keydown lalt mod=lctrl+lalt\n2 keydown 0 mod=lctrl+lalt\n"
                    "2 keyup 0 mod=lctrl+lalt\n2 keyup lalt mod=lctrl\n2 keyup lctrl\n"
                    "9 keydown lctrl mod=lctrl\n9 keydown lalt mod=lctrl+lalt\n9 keydown p mod=lctrl+lalt\n"
                    "9 keyup p mod=lctrl+lalt\n9 keyup lalt mod=lctrl\n9 keyup lctrl\n");
    // Scale 3 with a 4:3 aspect asks for a 960x720 window. That is 320 times 3 across and 200
    // times 3 stretched by 6/5 down, and the line checked below shows it.
    e2e::RunResult r = e2e::run_game(qor, {},
                                     {{"QORVANE_SCALE", "3"}, {"QORVANE_ASPECT", "4:3"},
                                      {"QORVANE_EVENTS", dir + "/events.txt"}, {"QORVANE_MAX_FRAMES", "14"},
                                      {"QORVANE_SHOT", dir + "/dump.pcx"}},
                                     dir);
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    EXPECT_NE(r.out.find("Set mode: 960,720\n"), std::string::npos) << "320x200 three times, rows 6/5\n" << r.out;

    std::vector<std::string> files = e2e::list_dir(dir);
    EXPECT_EQ(std::count(files.begin(), files.end(), "SNAP0000.PCX"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), "SNAP0001.PCX"), 0) << "one tap, one snapshot";
    pcxtest::Image snap, dump;
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/SNAP0000.PCX"), snap), "");
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/dump.pcx"), dump), "");
    EXPECT_EQ(snap.width, 320);
    EXPECT_EQ(snap.height, 200);
    EXPECT_EQ(snap.pixels, dump.pixels);
    EXPECT_EQ(dump.width, 320);
    EXPECT_EQ(dump.height, 200);
    // Pixel (i, i) of a 320-wide frame lies at index i*320+i, so i = 5 reads index 1605. Any
    // scaling of the dump would move these diagonal colours elsewhere.
    for (int i = 1; i <= 100; i++) EXPECT_EQ(dump.pixels[size_t(i) * 320 + size_t(i)], i) << i;

    std::vector<std::string> recorded = e2e::list_dir(dir + "/recordings");
    ASSERT_FALSE(recorded.empty()) << "recording stays on after a tapped start";
    std::string bmp = e2e::read_file(dir + "/recordings/" + recorded.front());
    // The 14-byte file header and the 40-byte info header must both be present before reading the
    // width at offset 18 and the height at offset 22.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(le32(bmp, 18), 320);
    EXPECT_EQ(le32(bmp, 22), 200);
}

// Exits in frame 2 with the pointer's x (or y) as its status.
std::string pointer_game(const char* word) {
    return std::string(R"(
program main
    FRAME
    PUSH 0
    PUSHG mouse.)") + word + R"(
    CALLB exit
end
)";
}

TEST(ScaledWindow, ScriptedMouseMovesStayInTheGamesPixels) {
    std::string dir = e2e::fresh_dir("scaled_mouse");
    std::string game_x = e2e::assemble(dir, "x", pointer_game("pos_x"));
    std::string game_y = e2e::assemble(dir, "y", pointer_game("pos_y"));
    ASSERT_FALSE(game_x.empty());
    ASSERT_FALSE(game_y.empty());
    struct Case {
        const char* move;
        int x, y;  // what the game reads (clamped to 319, 199)
    };
    // Positions past the edge are clamped to 319 and 199 before the game reads them. The exit
    // status keeps only the low byte, so both 319 and a clamped 5000 come back as 63.
    const Case cases[] = {{"123 77", 123, 77}, {"0 0", 0, 0}, {"319 199", 63 /* 319 % 256 */, 199},
                          {"5000 900", 63, 199}};
    // Each scripted move is tried at scales 1, 3, 2 and 5, with the last two stretched to 4:3. The
    // game must read the same coordinates at each one.
    const std::vector<std::pair<std::string, std::string>> scales[] = {
        {{"QORVANE_SCALE", "1"}}, {{"QORVANE_SCALE", "3"}}, {{"QORVANE_SCALE", "2"}, {"QORVANE_ASPECT", "4:3"}},
        {{"QORVANE_SCALE", "5"}, {"QORVANE_ASPECT", "4:3"}}};
    for (const Case& c : cases)
        for (const auto& scale : scales) {
            // The events file is rewritten for every case and read by both runs that follow. The
            // move lands in frame 1, before the game reads the pointer after its FRAME.
            e2e::write_file(dir + "/events.txt", std::string("1 mousemove ") + c.move + "\n");
            auto env = scale;
            env.emplace_back("QORVANE_EVENTS", dir + "/events.txt");
            // Labels a failure with the move and scale, for example "319 199 at 5 4:3".
            std::string how = std::string(c.move) + " at " + scale[0].second + (scale.size() > 1 ? " 4:3" : "");
            e2e::RunResult rx = e2e::run_game(game_x, {}, env, dir);
            EXPECT_EQ(rx.status, c.x) << how << "\n" << rx.out << rx.err;
            e2e::RunResult ry = e2e::run_game(game_y, {}, env, dir);
            EXPECT_EQ(ry.status, c.y) << how << "\n" << ry.out << ry.err;
        }
}

TEST(QuietOutput, SilencesProgressLinesButNotTheGame) {
    std::string dir = e2e::fresh_dir("quiet");
    // Loads a missing file (the files layer says what it tries), then ends
    // with a message; a second program stops on a run-time error.
    std::string qor = e2e::assemble(dir, "game", R"(
global buf[8]
program main
    PUSH "missing.dat"
    PUSH buf
    CALLB load
    POP
    PUSH "the game's own words"
    PUSH 3
    CALLB exit
end
)");
    std::string failing = e2e::assemble(dir, "failing", R"(
program main
    PUSH 999
    CALLB key
    POP
    RET
end
)");
    ASSERT_FALSE(qor.empty());
    ASSERT_FALSE(failing.empty());
    // With no environment set, the runtime prints its progress lines: key setup, the 320x200 mode
    // at the default scale, and the load attempt.
    e2e::RunResult loud = e2e::run_game(qor, {}, {}, dir);
    EXPECT_EQ(loud.status, 3);
    EXPECT_NE(loud.out.find("SDL KEY INIT\n"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("Set mode: 320,200\n"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("loading data from: missing.dat\n"), std::string::npos) << loud.out;

    // Both "1" and "yes" turn quiet mode on. The only output left is the game's own exit message,
    // and the status is still 3.
    for (const char* value : {"1", "yes"}) {
        e2e::RunResult quiet = e2e::run_game(qor, {}, {{"QORVANE_QUIET", value}}, dir);
        EXPECT_EQ(quiet.status, 3);
        EXPECT_EQ(quiet.out, "the game's own words\n") << "QORVANE_QUIET=" << value;
    }
    // A value of "0" must give exactly the same output as leaving the variable unset.
    e2e::RunResult zero = e2e::run_game(qor, {}, {{"QORVANE_QUIET", "0"}}, dir);
    EXPECT_EQ(zero.out, loud.out) << "0 leaves the progress lines on";

    e2e::RunResult error = e2e::run_game(failing, {}, {{"QORVANE_QUIET", "1"}}, dir);
    EXPECT_EQ(error.status, 26);
    // rfind with position 0 returns 0 only when the output begins with this prefix. Key 999 raises
    // error 101 even when quiet.
    EXPECT_EQ(error.out.rfind("Error 101 (key) ", 0), 0u) << "run-time errors still print:\n" << error.out;
    // The run-time error line is printed, yet the progress lines before it stay silenced.
    EXPECT_EQ(error.out.find("SDL KEY INIT"), std::string::npos) << error.out;
}

}  // namespace
