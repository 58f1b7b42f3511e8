// The line test over world pixels.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pathfind/pathfind.h"
#include "tests/pathfind/path_maps.h"
#include "tests/pathfind/path_reference.h"

using namespace qor;
using namespace pathtest;

namespace {

struct LineCase {
    const char* what;
    std::vector<std::string> rows;  // one-pixel cells
    int32_t x0, y0, x1, y1;
    bool blocked;
};

const std::vector<LineCase> LINES = {
    {"the first point's own pixel is never tested", {"#...#"}, 0, 0, 3, 0, false},
    {"walking right, the second point is tested", {"#...#"}, 1, 0, 4, 0, true},
    {"walking from the second point, it is tested first", {"#...#"}, 3, 0, 0, 0, true},
    {"walking from the second point, it stops short of the first", {"#...#"}, 4, 0, 1, 0, false},
    {"equal points are always clear", {"#"}, 0, 0, 0, 0, false},
    // h = 2, l = 1: the error starts at 0, which does not move y, so the
    // walk passes (1, 0); moving at 0 would pass (1, 1) and be clear.
    {"a decision value of 0 keeps the line's row", {".#.", "..."}, 0, 0, 2, 1, true},
    {"the same line walked from its other end", {".#.", "..."}, 2, 1, 0, 0, true},
    {"the mirror case is clear", {"...", ".#."}, 0, 0, 2, 1, false},
    // h = l counts as shallow: x advances every step, y with it.
    {"a diagonal passes between two walls", {".#", "#."}, 0, 0, 1, 1, false},
    // Steep: walked along y; the error rule with x and y exchanged.
    {"a steep line keeps its column at 0", {"..", "#.", ".."}, 0, 0, 1, 2, true},
    {"a steep line the other way", {"..", ".#", ".."}, 0, 0, 1, 2, false},
    {"upward steep line from the lower point", {"..", "#.", ".."}, 1, 2, 0, 0, true},
};

TEST(PathLine, FollowsTheStepRules) {
    for (const LineCase& c : LINES) {
        TextMap map(c.rows);
        EXPECT_EQ(path_line_blocked(map.view(1), c.x0, c.y0, c.x1, c.y1), c.blocked) << c.what;
        pathref::Model<uint16_t> model(map.cells, map.width, map.height, 1);
        model.puede_ir(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(model.choque_linea == 1, c.blocked) << c.what << " (model)";
    }
}

TEST(PathLine, LargeCellsAreTestedPixelByPixel) {
    // Cells of 10 pixels: a line that only grazes a wall cell's corner
    // pixel is blocked; one that passes a pixel beside it is clear.
    TextMap map({"..", "#."});
    PathMap m = map.view(10);
    EXPECT_TRUE(path_line_blocked(m, 19, 0, 9, 10)) << "(9, 10) lies in the wall cell";
    EXPECT_FALSE(path_line_blocked(m, 19, 0, 10, 9));
    EXPECT_FALSE(path_line_blocked(m, 5, 5, 15, 15)) << "centre to centre never touches the wall";
}

TEST(PathLine, MatchesThePlainModelOnRandomLines) {
    for (int seed = 0; seed < 20000; seed++) {
        std::mt19937 rng(seed);
        const int32_t w = 1 + rng() % 30, h = 1 + rng() % 30, tile = 1 + rng() % 40;
        TextMap map = random_map(rng, w, h, int(rng() % 30));
        const int32_t x0 = rng() % (w * tile), y0 = rng() % (h * tile);
        const int32_t x1 = rng() % (w * tile), y1 = rng() % (h * tile);
        pathref::Model<uint16_t> model(map.cells, w, h, tile);
        model.puede_ir(x0, y0, x1, y1);
        ASSERT_EQ(path_line_blocked(map.view(tile), x0, y0, x1, y1), model.choque_linea == 1)
            << "seed " << seed << " tile " << tile << " (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ")";
    }
}

TEST(PathLine, AreaEdges) {
    TextMap map(3, 2);
    PathMap m = map.view(10);
    struct {
        int64_t x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {29, 19, true}, {30, 0, false}, {0, 20, false}, {-1, 0, false},
                 {0, -1, false}, {int64_t(1) << 40, 0, false}, {-(int64_t(1) << 31), 5, false}};
    for (auto c : cases) EXPECT_EQ(path_in_area(m, c.x, c.y), c.inside) << c.x << "," << c.y;
}

}  // namespace
