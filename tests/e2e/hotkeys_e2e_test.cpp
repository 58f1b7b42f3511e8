// The presentation key chords driven by scripted input: Control+Alt+P
// writes a snapshot of the composed frame, Control+Alt+0 and 9 start and
// stop recording frames as BMP files in the "recordings" folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

const char* kSnapshotChord =
    "3 keydown lctrl mod=lctrl\n"
    "3 keydown lalt mod=lctrl+lalt\n"
    "3 keydown p mod=lctrl+lalt\n"
    "4 keyup p mod=lctrl+lalt\n"
    "4 keyup lalt mod=lctrl\n"
    "4 keyup lctrl\n";

TEST(HotKeys, ControlAltPWritesTheComposedFrameAsASnapshot) {
    std::string dir = e2e::fresh_dir("snapshot");
    std::string qor = e2e::assemble(dir, "game", e2e::picture_game(24));
    e2e::write_file(dir + "/events.txt", kSnapshotChord);
    auto play = [&] {
        return e2e::run_game(qor, {},
                             {{"QORVANE_EVENTS", dir + "/events.txt"}, {"QORVANE_MAX_FRAMES", "8"},
                              {"QORVANE_SHOT", dir + "/dump.pcx"}},
                             dir);
    };
    e2e::RunResult r = play();
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    EXPECT_EQ(e2e::list_dir(dir), (std::vector<std::string>{"SNAP0000.PCX", "dump.pcx", "events.txt", "game.qasm", "game.qor", "game.qor.map"}))
        << "one snapshot, although the chord was held while the key waited for its release";
    pcxtest::Image snap, dump;
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/SNAP0000.PCX"), snap), "");
    ASSERT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/dump.pcx"), dump), "");
    ASSERT_EQ(snap.width, 320);
    ASSERT_EQ(snap.height, 200);
    EXPECT_EQ(snap.pixels, dump.pixels) << "a still picture: the snapshot equals the frame dump";
    EXPECT_EQ(snap.palette, dump.palette) << "the game palette, without the fade";
    for (int i = 1; i <= 100; i++) EXPECT_EQ(snap.pixels[size_t(i) * 320 + size_t(i)], i) << i;
    EXPECT_EQ(snap.pixels[0], 0);
    // A second run takes the next free number and leaves the first alone.
    std::string first = e2e::read_file(dir + "/SNAP0000.PCX");
    e2e::write_file(dir + "/SNAP0001.PCX", "a file of the user's");
    play();
    EXPECT_EQ(e2e::read_file(dir + "/SNAP0000.PCX"), first);
    EXPECT_EQ(e2e::read_file(dir + "/SNAP0001.PCX"), "a file of the user's");
    EXPECT_EQ(e2e::read_file(dir + "/SNAP0002.PCX"), first);
}

std::vector<std::string> recorded(const std::string& events, int fps, int frames, std::string& dir) {
    dir = e2e::fresh_dir("recording_" + std::to_string(fps));
    std::string qor = e2e::assemble(dir, "game", e2e::picture_game(fps));
    e2e::write_file(dir + "/events.txt", events);
    e2e::RunResult r = e2e::run_game(
        qor, {}, {{"QORVANE_EVENTS", dir + "/events.txt"}, {"QORVANE_MAX_FRAMES", std::to_string(frames)}}, dir);
    EXPECT_EQ(r.status, 26) << r.out << r.err;
    return e2e::list_dir(dir + "/recordings");
}

std::string bmp_name(int h) {
    char name[32];
    std::snprintf(name, sizeof name, "out%05d.bmp", h);
    return name;
}

TEST(HotKeys, ControlAltZeroRecordsAndNineStops) {
    // Recording from frame 2 (h = 1) to the stop in frame 12 (h = 11 is
    // the last recorded frame); the first five are never written.
    const char* events =
        "2 keydown lctrl mod=lctrl\n2 keydown lalt mod=lctrl+lalt\n2 keydown 0 mod=lctrl+lalt\n"
        "3 keyup 0 mod=lctrl+lalt\n"
        "12 keydown 9 mod=lctrl+lalt\n13 keyup 9 mod=lctrl+lalt\n";
    std::string dir;
    std::vector<std::string> files = recorded(events, 24, 20, dir);
    ASSERT_FALSE(files.empty());
    // At 24 frames a second one image in two is kept (the measured rate
    // settles just under 24 under the virtual clock: every image then).
    for (const std::string& f : files) {
        int h = std::atoi(f.c_str() + 3);
        EXPECT_EQ(f, bmp_name(h));
        EXPECT_GT(h, 5);
        EXPECT_LE(h, 11);
    }
    std::string bmp = e2e::read_file(dir + "/recordings/" + files.front());
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto le32 = [&](size_t at) {
        return int(uint8_t(bmp[at])) | int(uint8_t(bmp[at + 1])) << 8 | int(uint8_t(bmp[at + 2])) << 16 |
               int(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(le32(18), 320);
    EXPECT_EQ(le32(22), 200);
}

TEST(HotKeys, BelowTwelveFramesASecondEveryFrameIsRecorded) {
    // fps / 12 is 0 here: every frame counts instead of a division by zero.
    const char* events = "1 keydown lctrl mod=lctrl\n1 keydown lalt mod=lctrl+lalt\n1 keydown 0 mod=lctrl+lalt\n";
    std::string dir;
    std::vector<std::string> files = recorded(events, 5, 10, dir);
    std::vector<std::string> expected;
    for (int h = 6; h <= 10; h++) expected.push_back(bmp_name(h));
    EXPECT_EQ(files, expected);
}

}  // namespace
