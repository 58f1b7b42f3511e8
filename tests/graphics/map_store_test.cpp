// The loose maps of file 0 and the shared lookup: map codes, new_map,
// unload_map, the reference point, and the lookup's errors.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/graphics/store_support.h"

using namespace storetest;

namespace {

class Maps : public StoreTest {};

// Each new code is searched for upward from the last code given. So 1000, freed after 1001 was
// handed out, is not reused at once. Once 1001..1999 are in use and 1500 is freed, the search
// passes 1999 and wraps. It finds 1000 first, then 1500.
TEST_F(Maps, CodesFollowTheCursorAndWrapAfter1999) {
    EXPECT_EQ(new_map(1, 1, 0, 0, 1), 1000);
    EXPECT_EQ(new_map(1, 1, 0, 0, 1), 1001);
    // unload_map returns its argument.
    EXPECT_EQ(unload_map(1000), 1000);
    EXPECT_EQ(new_map(1, 1, 0, 0, 1), 1002) << "the search starts at the last code given";
    // After this loop every code from 1001 to 1999 is in use, so 1000 is the only free one.
    for (int32_t c = 1003; c < 2000; c++) ASSERT_EQ(new_map(1, 1, 0, 0, 1), c);
    unload_map(1500);
    EXPECT_EQ(new_map(1, 1, 0, 0, 1), 1000) << "past 1999 the search starts again at 1000";
    EXPECT_EQ(new_map(1, 1, 0, 0, 1), 1500);
    // The cursor holds the last code handed out, not the next free one.
    EXPECT_EQ(next_map_code, 1500);
}

TEST_F(Maps, NoFreeCodeIsAnError) {
    // All 1000 codes, 1000 to 1999, are taken, so the next map has nowhere to go.
    for (int32_t c = 1000; c < 2000; c++) ASSERT_EQ(new_map(1, 1, 0, 0, 1), c);
    EXPECT_RUNTIME_ERROR(100, new_map(2, 2, 0, 0, 1));
    // The cursor and one sample table entry are recorded to show that a silenced failure changes
    // neither.
    const int32_t cursor = next_map_code;
    uint8_t* before = g[0].code_table[1234];
    // With the error silenced, the built-in returns 0 instead of a code.
    EXPECT_EQ(call_silenced(B_NEW_MAP, bi_new_map, {2, 2, 0, 0, 1}), 0);
    EXPECT_EQ(next_map_code, cursor);
    EXPECT_EQ(g[0].code_table[1234], before);
}

TEST_F(Maps, NewMapRecord) {
    // Arguments are width, height, control point x and y, then the fill colour. The map is 5 x 3,
    // so there are 15 pixels, all 77.
    const int32_t code = new_map(5, 3, 4, 2, 77);
    uint8_t* r = graph_lookup(0, code);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(graph_width(r), 5);
    EXPECT_EQ(graph_height(r), 3);
    // The new record has exactly one control point, which holds the given centre.
    EXPECT_EQ(graph_point_count(r), 1);
    EXPECT_EQ(graph_point_x(r, 0), 4);
    EXPECT_EQ(graph_point_y(r, 0), 2);
    EXPECT_EQ(pixels_of(r), Bytes(15, 77));
}

TEST_F(Maps, NewMapSizeLimits) {
    // The largest sides are accepted (as long thin maps, to stay small).
    for (auto [w, h, cx, cy] : {std::array<int32_t, 4>{32768, 1, 32767, 0}, {1, 32768, 0, 32767}}) {
        // A side of 32768 is accepted, and the control point may sit on the last column or row
        // (32767). With the other side at 1, the last pixel is at index 32767.
        int32_t code = new_map(w, h, cx, cy, 3);
        ASSERT_GE(code, 1000);
        uint8_t* r = graph_find(0, code);
        EXPECT_EQ(graph_width(r), w);
        EXPECT_EQ(graph_height(r), h);
        EXPECT_EQ(graph_point_x(r, 0), cx);
        EXPECT_EQ(graph_point_y(r, 0), cy);
        EXPECT_EQ(graph_pixels(r)[32767], 3);
    }
}

TEST_F(Maps, NewMapErrors) {
    struct Case {
        int32_t args[5];
        int error;
    } cases[] = {
        {{0, 10, 0, 0, 0}, 153},     {{10, 0, 0, 0, 0}, 153},    {{32769, 1, 0, 0, 0}, 153},
        {{1, 32769, 0, 0, 0}, 153},  {{-5, 10, 0, 0, 0}, 153},   {{0, 0, 0, 0, 999}, 153},
        {{10, 10, 0, 0, -1}, 154},   {{10, 10, 0, 0, 256}, 154}, {{10, 10, 99, 0, 256}, 154},
        {{10, 10, 10, 0, 0}, 155},   {{10, 10, 0, 10, 0}, 155},  {{10, 10, -1, 0, 0}, 155},
        {{10, 10, 0, -1, 0}, 155},
    };
    // Only the silenced result is checked here: the return value is 0 and no map is stored. The
    // error numbers in the table are checked below, one death test per number.
    for (const Case& c : cases) {
        auto* a = c.args;
        std::string what = "new_map(" + std::to_string(a[0]) + ", " + std::to_string(a[1]) + ", " +
                           std::to_string(a[2]) + ", " + std::to_string(a[3]) + ", " + std::to_string(a[4]) + ")";
        // Ignored, the error gives 0 and no map.
        EXPECT_EQ(call_silenced(B_NEW_MAP, bi_new_map, {a[0], a[1], a[2], a[3], a[4]}), 0) << what;
        // Code 1000 is the first code a fresh store gives, so a null entry there means nothing was
        // stored.
        EXPECT_EQ(g[0].code_table[1000], nullptr) << what;
    }
    // Which error each raises (one death test per error number).
    EXPECT_RUNTIME_ERROR(153, new_map(32769, 1, 0, 0, 0));
    EXPECT_RUNTIME_ERROR(154, new_map(10, 10, 0, 0, 256));
    EXPECT_RUNTIME_ERROR(155, new_map(10, 10, 10, 0, 0));
}

TEST_F(Maps, UnloadOnlyTouchesMapCodes) {
    const int32_t code = new_map(2, 2, 0, 0, 1);
    // Codes outside 1000..1999 (999, 2000, -1000, 0) are ignored. So is 1001, an empty map code.
    // None of them touches the map just made.
    for (int32_t c : {999, 2000, -1000, 0, 1001}) {
        EXPECT_EQ(unload_map(c), c) << "the argument comes back";
        EXPECT_NE(g[0].code_table[code], nullptr) << c;
    }
    EXPECT_EQ(unload_map(code), code);
    EXPECT_EQ(g[0].code_table[code], nullptr);
    // Unloading the same code twice returns the code both times.
    EXPECT_EQ(unload_map(code), code) << "an empty entry is no error";
}

TEST_F(Maps, ReferencePoint) {
    uint8_t* r = graph_find(0, new_map(7, 5, 3, 1, 1));
    int32_t x, y;
    // The reference point is control point 0, here (3, 1).
    graph_reference_point(r, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 1);
    // Point 0 with x = 65535 is undefined: the centre, halved in integers.
    graph_points(r)[0] = 0xFF;
    graph_points(r)[1] = 0xFF;
    graph_reference_point(r, x, y);
    EXPECT_EQ(x, 3);
    // The fallback is the centre, width / 2 and height / 2: 7 / 2 = 3 and 5 / 2 = 2.
    EXPECT_EQ(y, 2);
    // No points at all.
    rec_set_i32(r, 60, 0);
    graph_reference_point(r, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    // x read unsigned: 40000 is a real point, not a negative one.
    rec_set_i32(r, 60, 1);
    graph_points(r)[0] = uint8_t(40000 & 0xFF);
    graph_points(r)[1] = uint8_t(40000 >> 8);
    graph_reference_point(r, x, y);
    // 40000 lies outside the 7 x 5 map but is still returned as it is.
    EXPECT_EQ(x, 40000);
}

TEST_F(Maps, LookupErrors) {
    // The single map in file 0 takes the first code, 1000.
    const int32_t map = new_map(1, 1, 0, 0, 1);
    // An FPG in slot 2 with graph 4 only.
    write_file("a.fpg", gfx::fpg_file(gfx::ramp_palette(), {[] {
                                          gfx::Graph gr;
                                          gr.code = 4;
                                          gr.pixels = {1};
                                          return gr;
                                      }()}));
    // Slots 0 and 1 marked in use (the store frees these at the end).
    g[0].file_image = static_cast<uint8_t*>(std::malloc(1));
    g[1].file_image = static_cast<uint8_t*>(std::malloc(1));
    // With slots 0 and 1 holding a non-null image, the FPG goes into slot 2.
    ASSERT_EQ(load_fpg("a.fpg"), 2);
    // Expected results by case: 109 for a file outside 0..63; 110 for a code out of range (0 or
    // 2000 in file 0, 1000 or -3 in an FPG); 111 for an empty slot; 121 for a valid code with no
    // graph. max_grf becomes 2000 for file 0 and 1000 for other files, even an empty one. It is
    // left alone only when the file number itself is rejected.
    struct Case {
        int32_t file, code;
        int error;  // 0: found
        int32_t max_grf;  // -1: unchanged
    } cases[] = {
        {0, map, 0, 2000}, {2, 4, 0, 1000},
        {64, 1, 109, -1},  {-1, 1, 109, -1},  {1 << 30, 1, 109, -1},
        {0, 0, 110, 2000}, {0, 2000, 110, 2000}, {2, 1000, 110, 1000}, {2, -3, 110, 1000},
        {5, 1, 111, 1000}, {63, 999, 111, 1000},
        {0, 1999, 121, 2000}, {0, 4, 121, 2000}, {2, 5, 121, 1000},
    };
    for (const Case& c : cases) {
        std::string what = "(" + std::to_string(c.file) + ", " + std::to_string(c.code) + ")";
        // The sentinel -7 shows whether the lookup wrote max_grf at all.
        max_grf = -7;
        ignore_errors = 1;
        uint8_t* silenced = graph_lookup(c.file, c.code);
        ignore_errors = 0;
        // graph_find must give the same pointer as a lookup with errors ignored.
        uint8_t* quiet = graph_find(c.file, c.code);
        EXPECT_EQ(silenced, quiet) << what;
        EXPECT_EQ(silenced != nullptr, c.error == 0) << what;
        EXPECT_EQ(max_grf, c.max_grf < 0 ? -7 : c.max_grf) << what;
        if (c.error) {
            v_function = 25;  // any built-in that takes a graph
            // dup2 copies the error report, printed on standard output, onto standard error, where
            // the death test matches "Error n ".
            EXPECT_EXIT(
                {
                    dup2(2, 1);
                    graph_lookup(c.file, c.code);
                    std::exit(0);
                },
                ::testing::ExitedWithCode(26), "Error " + std::to_string(c.error) + " ")
                << what;
        }
    }
}

}  // namespace
