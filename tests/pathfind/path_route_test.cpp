// Routes of the path search: worked examples, then the fast search against
// the plain model (tests/pathfind/path_reference.h) on many maps.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "pathfind/pathfind.h"
#include "tests/pathfind/path_maps.h"
#include "tests/pathfind/path_reference.h"

using namespace qor;
using namespace pathtest;

namespace {

constexpr int32_t UNTOUCHED = -7777;

struct Route {
    int32_t count;
    std::vector<int32_t> buffer;
};

Route find(TextMap& map, int32_t tile, int32_t mode, int32_t fx, int32_t fy, int32_t dx, int32_t dy,
           int32_t words) {
    Route r{0, std::vector<int32_t>(size_t(words), UNTOUCHED)};
    r.count = path_find_route(map.view(tile), mode, fx, fy, dx, dy, r.buffer.data(), words / 2);
    return r;
}

template <typename Cost>
Route reference(const TextMap& map, int32_t tile, int32_t mode, int32_t fx, int32_t fy, int32_t dx, int32_t dy,
                int32_t words, pathref::Model<Cost>** keep = nullptr) {
    auto* model = new pathref::Model<Cost>(map.cells, map.width, map.height, tile);
    Route r{0, std::vector<int32_t>(size_t(words), UNTOUCHED)};
    r.count = model->path_find(mode, fx, fy, dx, dy, r.buffer.data(), words / 2);
    if (keep)
        *keep = model;
    else
        delete model;
    return r;
}

struct Worked {
    const char* name;
    std::vector<std::string> rows;
    int32_t tile, fx, fy, dx, dy, words;
    int32_t count;
    std::vector<int32_t> points;  // the first 2 * count words
};

// Every case worked out by hand from the rules: ten-pixel cells, the
// process at its cell's centre unless said otherwise.
const std::vector<Worked> WORKED = {
    {"destination in the start cell", {"....", "...."}, 10, 12, 13, 17, 18, 8, 1, {17, 18}},
    {"destination in the start cell, no room", {"....", "...."}, 10, 12, 13, 17, 18, 1, 0, {}},
    // The line from the destination back to the process is clear.
    {"straight corridor", {"##########", "..........", "##########"}, 10, 5, 15, 95, 15, 8, 1, {95, 15}},
    // Costs along the top row 1, 11, 21, 31, 41, down the right column 51,
    // 61, 71. From (45, 35) the line to (35, 5) crosses the wall, so the
    // corner cell (4, 0) is kept; from it the start is in sight.
    {"L-shaped corridor", {".....", "####.", "####.", "####."}, 10, 5, 5, 45, 35, 8, 2, {45, 5, 45, 35}},
    // Two points do not fit into one pair of words.
    {"L-shaped corridor, buffer too small", {".....", "####.", "####.", "####."}, 10, 5, 5, 45, 35, 2, 0, {45, 35}},
    {"L-shaped corridor, odd length", {".....", "####.", "####.", "####."}, 10, 5, 5, 45, 35, 3, 0, {45, 35}},
    // Goal (2, 2) blocked, start to its upper left: the left neighbour,
    // the destination on its right edge.
    {"blocked goal, start upper left", {".....", ".....", "..#.."}, 10, 5, 5, 25, 25, 8, 1, {19, 25}},
    // Left blocked too: up is next; the destination on the bottom edge of
    // cell (2, 1).
    {"blocked goal, left blocked", {".....", ".....", ".##.."}, 10, 5, 5, 25, 25, 8, 1, {25, 19}},
    // Start lower right (ax >= bx, ay >= by): right first.
    {"blocked goal, start lower right", {".....", "..#..", "....."}, 10, 45, 25, 25, 15, 8, 1, {30, 15}},
    // ... right blocked: down, the destination on the top edge of (2, 2).
    {"blocked goal, right blocked", {".....", "..##.", "....."}, 10, 45, 25, 25, 15, 8, 1, {25, 20}},
    {"blocked goal without free neighbour", {"..#..", ".###.", "..#.."}, 10, 5, 5, 25, 15, 8, 0, {}},
    {"goal walled off", {"...#.", "...#.", "...#."}, 10, 5, 5, 45, 15, 8, 0, {}},
    // The process stands in a wall: its cell counts as free for the search
    // the line tests. The straight line from the destination back to the
    // process crosses the wall at (1, 1), so the centre of (1, 0) is kept.
    {"start inside a wall", {"#....", "##...", "....."}, 10, 5, 5, 45, 25, 8, 2, {15, 5, 45, 25}},
    // Tile 1: cells are pixels, centres the pixels themselves. From (0, 0)
    // the line to (3, 1) crosses (2, 1): (3, 0) is kept; from there the
    // line to (1, 2) crosses (2, 1) again: (2, 2) is kept.
    {"one-pixel cells", {"....", "###.", "...."}, 1, 0, 2, 0, 0, 8, 3, {2, 2, 3, 0, 0, 0}},
};

class WorkedRoutes : public ::testing::TestWithParam<Worked> {};

TEST_P(WorkedRoutes, GiveTheWorkedOutWayPoints) {
    const Worked& w = GetParam();
    for (int32_t mode : {0, 1}) {
        TextMap map(w.rows);
        const std::vector<uint8_t> before = map.cells;
        Route r = find(map, w.tile, mode, w.fx, w.fy, w.dx, w.dy, w.words);
        EXPECT_EQ(r.count, w.count) << "mode " << mode;
        std::vector<int32_t> got(r.buffer.begin(), r.buffer.begin() + int64_t(w.points.size()));
        if (w.count == 0 && !w.points.empty()) {  // the destination stays in the last pair
            const int32_t last = 2 * (w.words / 2 - 1);
            got.assign(r.buffer.begin() + last, r.buffer.begin() + last + 2);
        }
        EXPECT_EQ(got, w.points) << "mode " << mode;
        EXPECT_EQ(map.cells, before) << "the map is put back";
        Route ref = reference<uint16_t>(map, w.tile, mode, w.fx, w.fy, w.dx, w.dy, w.words);
        EXPECT_EQ(ref.count, r.count) << "the model agrees, mode " << mode;
        EXPECT_EQ(ref.buffer, r.buffer) << "mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Path, WorkedRoutes, ::testing::ValuesIn(WORKED),
                         [](const ::testing::TestParamInfo<Worked>& i) {
                             std::string n;
                             for (char ch : std::string(i.param.name)) n += std::isalnum(uint8_t(ch)) ? ch : '_';
                             return n;
                         });

TEST(PathSearch, DiagonalStepsNeverCutACorner) {
    // Start (1, 2) with a wall on its left: the up-left cell (0, 1) is
    // reached through (1, 1), at 21, never diagonally at 15; the free
    // up-right diagonal (2, 1) costs 15.
    TextMap map({"...", "...", "#.."});
    for (int32_t mode : {0, 1}) {
        Route r = find(map, 10, mode, 15, 25, 5, 5, 8);
        ASSERT_GT(r.count, 0);
        EXPECT_EQ(path_cost(1, 2), 1u);
        EXPECT_EQ(path_cost(1, 1), 11u);
        if (mode == 1) {
            EXPECT_EQ(path_cost(0, 1), 21u) << "not 15: the wall at (0, 2) forbids the diagonal";
            EXPECT_EQ(path_cost(2, 1), 15u);
        }
        EXPECT_EQ(path_cost(0, 2), 0u) << "a wall is never reached";
    }
}

TEST(PathSearch, TheSearchStopsWhenTheGoalIsReachedNotExpanded) {
    // Cost-keyed search on an open row: the goal (2, 0) is added while
    // (1, 0) is expanded, and nothing past it is reached.
    TextMap map({"......"});
    Route r = find(map, 10, 1, 5, 5, 25, 5, 4);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(path_cost(2, 0), 21u);
    EXPECT_EQ(path_cost(3, 0), 0u);
}

// Compares the fast search with the model on one case: result, the whole
// buffer (also words the route did not use) and every cost.
template <typename Cost>
void expect_same(TextMap& map, int32_t tile, int32_t mode, int32_t fx, int32_t fy, int32_t dx, int32_t dy,
                 int32_t words, const std::string& what) {
    pathref::Model<Cost>* model = nullptr;
    Route ref = reference<Cost>(map, tile, mode, fx, fy, dx, dy, words, &model);
    Route got = find(map, tile, mode, fx, fy, dx, dy, words);
    ASSERT_EQ(got.count, ref.count) << what;
    ASSERT_EQ(got.buffer, ref.buffer) << what;
    if (model->searched) {
        for (int32_t y = 0; y < map.height; y++)
            for (int32_t x = 0; x < map.width; x++) {
                ASSERT_EQ(path_cost(x, y), uint32_t(model->dist[x + 254 * y])) << what << " cell " << x << "," << y;
            }
    }
    delete model;
}

std::string describe(int seed, const TextMap& m, int32_t tile, int32_t mode, int32_t fx, int32_t fy, int32_t dx,
                     int32_t dy, int32_t words) {
    return "seed " + std::to_string(seed) + ": " + std::to_string(m.width) + "x" + std::to_string(m.height) +
           " tile " + std::to_string(tile) + " mode " + std::to_string(mode) + " from " + std::to_string(fx) + "," +
           std::to_string(fy) + " to " + std::to_string(dx) + "," + std::to_string(dy) + " words " +
           std::to_string(words);
}

TEST(PathSearch, MatchesThePlainModelOnRandomMaps) {
    const int32_t tiles[] = {1, 2, 3, 7, 10, 16, 33, 256};
    const int32_t lengths[] = {0, 1, 2, 3, 4, 6, 8, 12, 64};
    for (int seed = 0; seed < 3000; seed++) {
        std::mt19937 rng(seed);
        const int32_t w = 1 + rng() % 40, h = 1 + rng() % 40;
        TextMap map = random_map(rng, w, h, int(rng() % 50));
        const int32_t tile = tiles[rng() % 8], mode = int32_t(rng() % 3);
        const int32_t fx = rng() % (w * tile), fy = rng() % (h * tile);
        const int32_t dx = rng() % (w * tile), dy = rng() % (h * tile);
        const int32_t words = lengths[rng() % 9];
        expect_same<uint16_t>(map, tile, mode, fx, fy, dx, dy, words,
                              describe(seed, map, tile, mode, fx, fy, dx, dy, words));
        if (HasFatalFailure()) return;
    }
}

TEST(PathSearch, MatchesThePlainModelOnMazesAndLargeMaps) {
    for (int seed = 0; seed < 24; seed++) {
        std::mt19937 rng(seed);
        const bool maze = seed % 2 == 0;
        const int32_t side = seed < 12 ? 61 : 253;
        TextMap map = maze ? random_maze(rng, side, side) : random_map(rng, side, side, 10 + int(rng() % 30));
        const int32_t tile = seed % 3 == 0 ? 1 : 8, mode = seed % 4 < 2 ? 1 : 0;
        // Corners of the map: long routes with many way points.
        const int32_t fx = tile + tile / 2, fy = tile + tile / 2;
        const int32_t dx = tile * (side - 2) + tile / 2, dy = tile * (side - 2) + tile / 2;
        // 32-bit costs: on the largest maps a greedy search's costs may
        // pass 65535.
        expect_same<uint32_t>(map, tile, mode, fx, fy, dx, dy, 4096,
                              describe(seed, map, tile, mode, fx, fy, dx, dy, 4096));
        if (HasFatalFailure()) return;
    }
}

// Every leg of a route - from the process to the first way point, then
// from each to the next - is a clear line.
void expect_walkable(TextMap& map, int32_t tile, int32_t fx, int32_t fy, const Route& r) {
    PathMap m = map.view(tile);
    int32_t x = fx, y = fy;
    for (int32_t k = 0; k < r.count; k++) {
        EXPECT_FALSE(path_line_blocked(m, x, y, r.buffer[2 * k], r.buffer[2 * k + 1])) << "leg " << k;
        x = r.buffer[2 * k];
        y = r.buffer[2 * k + 1];
    }
}

TEST(PathSearch, RoutesWhoseCostsPass65535StayCorrect) {
    // The snake sweeps all 254 x 254 cells: the goal's cost is about
    // 127 * 254 * 10, far past what 16 bits hold. Costs are 32-bit, so the
    // route is the one the search would give with unbounded costs.
    TextMap map = snake_map(254, 254);
    for (int32_t mode : {0, 1}) {
        const int32_t words = 2048;
        Route r = find(map, 4, mode, 2, 2, 4 * 253 + 2, 4 * 252 + 2, words);
        ASSERT_GT(r.count, 200) << "two turns per wall";
        EXPECT_GT(path_cost(253, 252), 65535u * 4);
        EXPECT_EQ(r.buffer[2 * r.count - 2], 4 * 253 + 2);
        EXPECT_EQ(r.buffer[2 * r.count - 1], 4 * 252 + 2);
        expect_walkable(map, 4, 2, 2, r);
        expect_same<uint32_t>(map, 4, mode, 2, 2, 4 * 253 + 2, 4 * 252 + 2, words, "snake");
    }
}

TEST(PathSearch, RandomRoutesAreWalkable) {
    for (int seed = 0; seed < 300; seed++) {
        std::mt19937 rng(seed + 100000);
        const int32_t w = 2 + rng() % 60, h = 2 + rng() % 60, tile = 1 + rng() % 20;
        TextMap map = random_map(rng, w, h, int(rng() % 40));
        const int32_t fx = rng() % (w * tile), fy = rng() % (h * tile);
        const int32_t dx = rng() % (w * tile), dy = rng() % (h * tile);
        // The start cell must be free for the first leg to be clear.
        map.cells[size_t(fy / tile) * w + fx / tile] = 0;
        Route r = find(map, tile, int32_t(rng() % 2), fx, fy, dx, dy, 512);
        expect_walkable(map, tile, fx, fy, r);
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed;
            return;
        }
    }
}

}  // namespace
