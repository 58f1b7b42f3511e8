// The drawing layer in frames composed by the real runtime: shapes that
// move and disappear under the partial restore leave nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/pcx_reader.h"
#include "tests/e2e/run_util.h"

namespace {

constexpr int W = 320, H = 200;

std::vector<uint8_t> last_frame(const std::string& name, const std::string& game, std::string& problem) {
    std::string dir = e2e::fresh_dir(name);
    std::string qor = e2e::assemble(dir, name, game);
    if (qor.empty()) return {};
    e2e::RunResult r = e2e::run_game(qor, {}, {{"QORVANE_SHOT", dir + "/shot.pcx"}}, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    pcxtest::Image img;
    problem = pcxtest::read_pcx(e2e::read_file(dir + "/shot.pcx"), img);
    if (problem.empty() && (img.width != W || img.height != H)) problem = "wrong size";
    return img.pixels;
}

std::string call(const std::string& builtin, const std::vector<int>& args, bool keep_in = false,
                 const std::string& var = "") {
    std::string s;
    if (keep_in) s += "    PUSH " + var + "\n";
    for (int a : args) s += "    PUSH " + std::to_string(a) + "\n";
    s += "    CALLB " + builtin + "\n";
    s += keep_in ? "    ASSIGNPOP\n" : "    POP\n";
    return s;
}

TEST(DrawingFrames, MovedAndDeletedShapesLeaveNoTrailUnderPartialRestore) {
    // Frame 1: a box at (10, 10) and an ellipse; frame 2: the box moved to
    // (40, 10) and a line; frame 3: the box at (70, 20) in another colour,
    // the ellipse and the line deleted. Only the last box may remain.
    std::string game = "global box, ell, ln\ninit restore_mode = 0\nprogram main\n";
    game += call("draw", {3, 9, 15, 0, 10, 10, 19, 14}, true, "box");
    game += call("draw", {5, 12, 15, 0, 100, 50, 140, 80}, true, "ell");
    game += "    FRAME\n";
    game += "    PUSHG box\n    PUSH 9\n    PUSH 15\n    PUSH 40\n    PUSH 10\n    PUSH 49\n    PUSH 14\n"
            "    CALLB move_draw\n    POP\n";
    game += call("draw", {1, 13, 15, 0, -50, 190, 400, -30}, true, "ln");
    game += "    FRAME\n";
    game += "    PUSHG ell\n    CALLB delete_draw\n    POP\n";
    game += "    PUSHG ln\n    CALLB delete_draw\n    POP\n";
    game += "    PUSHG box\n    PUSH 10\n    PUSH 15\n    PUSH 70\n    PUSH 20\n    PUSH 79\n    PUSH 24\n"
            "    CALLB move_draw\n    POP\n";
    game += "    FRAME\n    PUSH \"\"\n    PUSH 0\n    CALLB exit\nend\n";
    std::string problem;
    std::vector<uint8_t> px = last_frame("drawing_trail", game, problem);
    ASSERT_EQ(problem, "");
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int want = (x >= 70 && x <= 79 && y >= 20 && y <= 24) ? 10 : 0;
            ASSERT_EQ(px[size_t(y) * W + x], want) << "at (" << x << ", " << y << ")";
        }
}

TEST(DrawingFrames, AShapeAsLargeAsTheScreenLeavesNoTrail) {
    // A line from corner to corner covers a box exactly the size of the
    // screen; deleted in frame 2, it must be restored away like any other.
    std::string game = "global ln\ninit restore_mode = 0\nprogram main\n";
    game += call("draw", {1, 13, 15, 0, 0, 0, W - 1, H - 1}, true, "ln");
    game += "    FRAME\n";
    game += "    PUSHG ln\n    CALLB delete_draw\n    POP\n";
    game += "    FRAME\n    PUSH \"\"\n    PUSH 0\n    CALLB exit\nend\n";
    std::string problem;
    std::vector<uint8_t> px = last_frame("drawing_screen_trail", game, problem);
    ASSERT_EQ(problem, "");
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) ASSERT_EQ(px[size_t(y) * W + x], 0) << "at (" << x << ", " << y << ")";
}

TEST(DrawingFrames, ShapesShowInTheFrameWithTheirRegion) {
    // Region 1 is (100, 100) to (150, 130): a box over the whole screen in
    // region 1 fills exactly it.
    std::string game = "program main\n";
    game += call("define_region", {1, 100, 100, 50, 30});
    game += call("draw", {3, 7, 15, 1, 0, 0, 319, 199});
    game += "    FRAME\n    PUSH \"\"\n    PUSH 0\n    CALLB exit\nend\n";
    std::string problem;
    std::vector<uint8_t> px = last_frame("drawing_region", game, problem);
    ASSERT_EQ(problem, "");
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int want = (x >= 100 && x < 150 && y >= 100 && y < 130) ? 7 : 0;
            ASSERT_EQ(px[size_t(y) * W + x], want) << "at (" << x << ", " << y << ")";
        }
}

}  // namespace
