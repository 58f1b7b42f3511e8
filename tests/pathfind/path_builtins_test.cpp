// path_find, path_line and path_free as the game calls them: a map in the
// graphic store, the calling process's position, the buffer in the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "pathfind/pathfind.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "tests/library/direct_call.h"
#include "tests/runtime/expect_error.h"

using namespace qor;
using namespace qortest;

namespace {

// Each call runs as if made by the process whose record starts here, and stand_at writes the start
// position into that record's position words.
constexpr int32_t SELF = 300001;  // the calling process's record
// SetUp fills 16 words from here with -1, so any test can tell whether a call wrote to the buffer.
constexpr int32_t BUF = 200000;   // the way-point buffer
// Each test sets v_function to the number of the built-in it is about to call.
constexpr int32_t B_PATH_FIND = 84, B_PATH_LINE = 85, B_PATH_FREE = 86;

class PathBuiltins : public ::testing::Test {
   protected:
    // Each test starts from fresh memory and empty graphics tables; maps get their codes from
    // add_map in file 0's code table.
    void SetUp() override {
        fresh_memory();
        clear_graphics_tables();
        id = SELF;
        v_function = B_PATH_FIND;
        // An L-shaped corridor of ten-pixel cells, and a map too wide.
        l_shape = add_map_rows({".....", "####.", "####.", "####."});
        // The wide map (255 cells) and the empty map (0 cells wide) exist only to trigger error
        // 152 in BAD_CALLS.
        wide = add_blank_map(255, 2);
        empty = add_blank_map(0, 3);
        for (int32_t k = 0; k < 16; k++) mem[BUF + k] = -1;
    }
    void TearDown() override {
        // Every map record still held in file 0's code table is freed before the tables are
        // cleared, so no test leaks a map into the next.
        for (int32_t c = FIRST_MAP_CODE; c < FILE0_CODES; c++)
            if (g[0].code_table[c]) free_map_record(g[0].code_table[c]);
        clear_graphics_tables();
    }

    // Width comes from the first row and height from the row count; pixels are written row after
    // row, so all rows must be the same length. '#' becomes pixel 7 and every other character
    // becomes 0.
    int32_t add_map_rows(const std::vector<std::string>& rows) {
        int32_t code = add_blank_map(int32_t(rows[0].size()), int32_t(rows.size()));
        uint8_t* px = graph_pixels(g[0].code_table[code]);
        for (const std::string& r : rows)
            for (char ch : r) *px++ = ch == '#' ? 7 : 0;
        return code;
    }
    // Aborts if allocation fails. The size_t product keeps w * h from overflowing int, and a width
    // of 0 clears no bytes.
    int32_t add_blank_map(int32_t w, int32_t h) {
        uint8_t* r = alloc_map_record(w, h, 0);
        if (!r) std::abort();
        std::memset(graph_pixels(r), 0, size_t(w) * size_t(h));
        return add_map(r);
    }
    void stand_at(int32_t x, int32_t y) {
        mem[SELF + L_pos_x] = x;
        mem[SELF + L_pos_y] = y;
    }
    // Copies the first words of the buffer so they can be compared with the -1 fill.
    std::vector<int32_t> buffer(int32_t words) { return std::vector<int32_t>(mem + BUF, mem + BUF + words); }

    int32_t l_shape = 0, wide = 0, empty = 0;
};

// Start (5,5) is in the top-left cell and the target (45,35) is in the bottom-right one. The route
// turns at the top-right cell's centre (45,5), so two way-points are written. Modes 0, 1 and 7 all
// give the same route, and the map's first 20 pixels are checked to be unchanged afterwards.
TEST_F(PathBuiltins, PathFindWritesTheWayPointsIntoTheImage) {
    stand_at(5, 5);
    std::vector<uint8_t> before(graph_pixels(g[0].code_table[l_shape]), graph_pixels(g[0].code_table[l_shape]) + 20);
    for (int32_t mode : {0, 1, 7}) {
        EXPECT_EQ(call_builtin(bi_path_find, {mode, 0, l_shape, 10, 45, 35, BUF, 8}), 2);
        EXPECT_EQ(buffer(5), (std::vector<int32_t>{45, 5, 45, 35, 45}))
            << "two points at the front; the copy in the last slot stays";
        EXPECT_EQ(std::vector<uint8_t>(graph_pixels(g[0].code_table[l_shape]),
                                       graph_pixels(g[0].code_table[l_shape]) + 20),
                  before);
    }
    EXPECT_EQ(find_status, 1);
}

TEST_F(PathBuiltins, PathLineAndPathFree) {
    stand_at(5, 5);
    v_function = B_PATH_LINE;
    // path_line returns 1 for a clear line: along the top row is clear, down into the walled area
    // is not, and x = 50 lies one pixel past the 50-pixel-wide map.
    EXPECT_EQ(call_builtin(bi_path_line, {0, l_shape, 10, 45, 5}), 1);
    EXPECT_EQ(call_builtin(bi_path_line, {0, l_shape, 10, 45, 35}), 0);
    EXPECT_EQ(call_builtin(bi_path_line, {0, l_shape, 10, 50, 5}), 0) << "past the map's right edge";
    v_function = B_PATH_FREE;
    struct {
        int32_t x, y, result;
    } cases[] = {{0, 0, 1}, {49, 39, 1}, {0, 10, 0}, {39, 39, 0}, {-1, 0, 0}, {0, -1, 0}, {50, 0, 0}, {0, 40, 0}};
    for (auto c : cases) EXPECT_EQ(call_builtin(bi_path_free, {0, l_shape, 10, c.x, c.y}), c.result) << c.x << "," << c.y;
    // With one-pixel cells the map is 5 by 4 pixels, and (4,1) is the open '.' in the second row.
    EXPECT_EQ(call_builtin(bi_path_free, {0, l_shape, 1, 4, 1}), 1) << "one-pixel cells";
}

// A start or target outside the map, even at the int32 extremes, returns 0 for both calls and
// raises no error.
TEST_F(PathBuiltins, PointsOutsideTheMapGiveNoRouteWithoutAnError) {
    struct {
        int32_t px, py, x, y;
    } cases[] = {{5, 5, -1, 5},         {5, 5, 50, 5},  {5, 5, 5, 40},   {5, 5, INT32_MAX, INT32_MAX},
                 {5, 5, INT32_MIN, 0},  {-1, 5, 45, 5}, {5, 400, 45, 5}, {INT32_MIN, INT32_MIN, 45, 5}};
    for (auto c : cases) {
        stand_at(c.px, c.py);
        EXPECT_EQ(call_builtin(bi_path_find, {1, 0, l_shape, 10, c.x, c.y, BUF, 8}), 0);
        EXPECT_EQ(call_builtin(bi_path_line, {0, l_shape, 10, c.x, c.y}), 0);
        EXPECT_EQ(buffer(8), std::vector<int32_t>(8, -1)) << "nothing written";
    }
}

// The start (3,4) and target (12,9) share the single 16-pixel cell, so the only way-point is the
// target itself; (15,15) is the cell's last pixel.
TEST_F(PathBuiltins, OneCellMap) {
    int32_t one = add_map_rows({"."});
    stand_at(3, 4);
    EXPECT_EQ(call_builtin(bi_path_find, {0, 0, one, 16, 12, 9, BUF, 2}), 1);
    EXPECT_EQ(buffer(2), (std::vector<int32_t>{12, 9}));
    EXPECT_EQ(call_builtin(bi_path_free, {0, one, 16, 15, 15}), 1);
}

// Here BUF + 8 + length never drops below word 1, so these lengths give 0 rather than error 122,
// unlike the table entry where buffer 10 with length -20 does.
TEST_F(PathBuiltins, ShortOrNegativeBuffersWriteNothing) {
    stand_at(5, 5);
    for (int32_t length : {0, 1, -1, -8}) {
        EXPECT_EQ(call_builtin(bi_path_find, {0, 0, l_shape, 10, 45, 35, BUF + 8, length}), 0) << length;
        EXPECT_EQ(call_builtin(bi_path_find, {0, 0, l_shape, 10, 7, 7, BUF + 8, length}), 0)
            << "the same cell needs two words too";
        EXPECT_EQ(buffer(16), std::vector<int32_t>(16, -1));
    }
}

// Arguments of path_find in order: mode, file, graph, cell size, x, y,
// buffer, length.
struct BadCall {
    const char* what;
    int32_t error;
    // Negative codes are placeholders, because the real map codes exist only after SetUp.
    std::vector<int32_t> args;  // graph code -1 stands for the L-shaped map, -2 the wide one, -3 the empty one
};

// The list also fixes the order of the checks: the buffer is checked before the cell size. Cell
// sizes 0, -1 and 257 are rejected, and file 64 is one past the table.
const std::vector<BadCall> BAD_CALLS = {
    {"buffer at word 0", 122, {0, 0, -1, 10, 45, 35, 0, 8}},
    {"buffer past the image", 122, {0, 0, -1, 10, 45, 35, 524280, 16}},
    {"negative buffer", 122, {0, 0, -1, 10, 45, 35, -100, 8}},
    {"length reaching below word 1", 122, {0, 0, -1, 10, 45, 35, 10, -20}},
    {"length near 2^31", 122, {0, 0, -1, 10, 45, 35, BUF, INT32_MAX}},
    {"the buffer is checked before the cell size", 122, {0, 0, -1, 0, 45, 35, 0, 8}},
    {"cell size 0", 151, {0, 0, -1, 0, 45, 35, BUF, 8}},
    {"cell size -1", 151, {0, 0, -1, -1, 45, 35, BUF, 8}},
    {"cell size 257", 151, {0, 0, -1, 257, 45, 35, BUF, 8}},
    {"file 64, one past the table", 109, {0, 64, 1, 10, 45, 35, BUF, 8}},
    {"file -1", 109, {0, -1, 1, 10, 45, 35, BUF, 8}},
    {"graph code 0", 110, {0, 0, 0, 10, 45, 35, BUF, 8}},
    {"graph code 2000 in file 0", 110, {0, 0, 2000, 10, 45, 35, BUF, 8}},
    {"file not loaded", 111, {0, 5, 1, 10, 45, 35, BUF, 8}},
    {"graph missing", 121, {0, 0, 1999, 10, 45, 35, BUF, 8}},
    {"map 255 cells wide", 152, {0, 0, -2, 10, 45, 5, BUF, 8}},
    {"map 0 cells wide", 152, {0, 0, -3, 10, 0, 0, BUF, 8}},
};

// Only the graph argument (index 2) is replaced; any other code passes through unchanged.
void fill_codes(std::vector<int32_t>& a, int32_t l_shape, int32_t wide, int32_t empty) {
    if (a[2] == -1) a[2] = l_shape;
    if (a[2] == -2) a[2] = wide;
    if (a[2] == -3) a[2] = empty;
}

// silenced selects call_silenced, which the ignored-error test expects to give 0.
int32_t call_path_find(const std::vector<int32_t>& a, bool silenced) {
    auto f = silenced ? call_silenced : call_builtin;
    return f(bi_path_find, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
}

TEST_F(PathBuiltins, BadArgumentsRaiseTheirErrors) {
    stand_at(5, 5);
    for (BadCall c : BAD_CALLS) {
        fill_codes(c.args, l_shape, wide, empty);
        SCOPED_TRACE(c.what);
        // Each error code is passed to EXPECT_RUNTIME_ERROR as a literal, so a new code in
        // BAD_CALLS needs a matching case, or the default fails.
        switch (c.error) {
            case 122: EXPECT_RUNTIME_ERROR(122, call_path_find(c.args, false)); break;
            case 151: EXPECT_RUNTIME_ERROR(151, call_path_find(c.args, false)); break;
            case 109: EXPECT_RUNTIME_ERROR(109, call_path_find(c.args, false)); break;
            case 110: EXPECT_RUNTIME_ERROR(110, call_path_find(c.args, false)); break;
            case 111: EXPECT_RUNTIME_ERROR(111, call_path_find(c.args, false)); break;
            case 121: EXPECT_RUNTIME_ERROR(121, call_path_find(c.args, false)); break;
            case 152: EXPECT_RUNTIME_ERROR(152, call_path_find(c.args, false)); break;
            default: FAIL() << "no such error in the table";
        }
    }
}

TEST_F(PathBuiltins, IgnoredErrorsGiveZeroAndWriteNothing) {
    stand_at(5, 5);
    for (BadCall c : BAD_CALLS) {
        fill_codes(c.args, l_shape, wide, empty);
        EXPECT_EQ(call_path_find(c.args, true), 0) << c.what;
        // path_line and path_free share the map checks (no buffer).
        if (c.error != 122) {
            EXPECT_EQ(call_silenced(bi_path_line, {c.args[1], c.args[2], c.args[3], 45, 5}), 0) << c.what;
            EXPECT_EQ(call_silenced(bi_path_free, {c.args[1], c.args[2], c.args[3], 45, 5}), 0) << c.what;
        }
        // The -1 fill must survive every failed call, so an ignored error never leaves a partial
        // route behind.
        EXPECT_EQ(buffer(16), std::vector<int32_t>(16, -1)) << c.what;
    }
}

// path_free applies the same cell-size check as path_find.
TEST_F(PathBuiltins, PathFreeWithCellSizeZeroRaises151) {
    v_function = B_PATH_FREE;
    EXPECT_RUNTIME_ERROR(151, call_builtin(bi_path_free, {0, l_shape, 0, 5, 5}));
}

TEST_F(PathBuiltins, ABufferInAMallocBlock) {
    // The block's own words pass; its end is the word after the buffer.
    mem[BUF - 1] = 0;
    // The 10-word block fits a length of 8, but the length-12 call below runs past its end and
    // raises 122.
    int32_t block = call_builtin(bi_malloc, {10});
    ASSERT_GT(block, 0);
    stand_at(5, 5);
    EXPECT_EQ(call_builtin(bi_path_find, {1, 0, l_shape, 10, 45, 35, block, 8}), 2);
    // The second way-point (45,35) sits in the block's third and fourth words, after the turn
    // point.
    EXPECT_EQ(mem[block + 2], 45);
    EXPECT_EQ(mem[block + 3], 35);
    EXPECT_RUNTIME_ERROR(122, call_builtin(bi_path_find, {1, 0, l_shape, 10, 45, 35, block, 12}));
    call_builtin(bi_free, {block});
}

}  // namespace
