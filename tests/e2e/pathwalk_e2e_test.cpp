// The path-finding example: scripted clicks send the walker around the
// walls; where it ends up is checked in its report and in the frame dump.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr uint8_t WALKER = 41, WALL = 7;  // colours of examples/pathwalk.qasm

struct Walk {
    e2e::RunResult run;
    pcxtest::Image frame;
};

Walk walk(const std::string& name, const std::string& events) {
    Walk w;
    std::string dir = e2e::fresh_dir(name);
    std::string qor = e2e::assemble(dir, "pathwalk", e2e::read_file(std::string(EXAMPLES_DIR) + "/pathwalk.qasm"));
    if (qor.empty()) return w;
    e2e::write_file(dir + "/events.txt", events);
    w.run = e2e::run_game(qor, {}, {{"QORVANE_EVENTS", dir + "/events.txt"}, {"QORVANE_SHOT", dir + "/shot.pcx"}},
                          dir);
    EXPECT_EQ(pcxtest::read_pcx(e2e::read_file(dir + "/shot.pcx"), w.frame), "");
    return w;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

uint8_t pixel(const pcxtest::Image& img, int x, int y) { return img.pixels[size_t(y) * img.width + x]; }

TEST(PathWalkExample, TheWalkerGoesAroundThreeWallsToTheClick) {
    // From (35, 105) to (285, 35): under the first wall, over the second,
    // under the third, up to the click.
    Walk w = walk("pathwalk_one", "2 mousemove 285 35\n2 mousedown 1\n4 mouseup 1\n240 keydown escape\n");
    EXPECT_EQ(w.run.status, 0) << w.run.out << w.run.err;
    EXPECT_TRUE(ends_with(w.run.out, "The walker stands at 285,35; routes found: 1.\n")) << w.run.out;
    ASSERT_EQ(w.frame.width, 320);
    EXPECT_EQ(pixel(w.frame, 288, 38), WALKER);
    EXPECT_EQ(pixel(w.frame, 85, 45), WALL);
    EXPECT_NE(pixel(w.frame, 35, 105), WALKER) << "the walker left its start";
}

TEST(PathWalkExample, AClickOnAWallStopsTheWalkerBesideIt) {
    // The second click hits wall cell (16, 18) from the upper right: the
    // goal moves to the free cell on its right, the destination onto that
    // cell's left edge, x = 10 * 17, y = 10 * 18 + 5.
    Walk w = walk("pathwalk_wall", "2 mousemove 285 35\n2 mousedown 1\n4 mouseup 1\n"
                                   "250 mousemove 165 185\n250 mousedown 1\n252 mouseup 1\n400 keydown escape\n");
    EXPECT_EQ(w.run.status, 0) << w.run.out << w.run.err;
    EXPECT_TRUE(ends_with(w.run.out, "The walker stands at 170,185; routes found: 2.\n")) << w.run.out;
    ASSERT_EQ(w.frame.width, 320);
    EXPECT_EQ(pixel(w.frame, 172, 182), WALKER);
    EXPECT_EQ(pixel(w.frame, 165, 181), WALL) << "the wall cell clicked on";
}

}  // namespace
