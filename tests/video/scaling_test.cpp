// Window scaling without SDL: the window planned for a screen and a
// desktop, the mapping between window and game pixels, and the scaler
// against a plain reference for every surface depth.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "video/scaling.h"

namespace {

using namespace qor;

struct PlanCase {
    const char* what;
    int32_t game_w, game_h;
    ScaleRequest request;
    int32_t factor, picture_w, picture_h, window_w, window_h, left, top;
};

ScaleRequest req(int32_t fixed, bool aspect, bool full, int32_t dw, int32_t dh, bool dummy = false) {
    ScaleRequest r;
    r.fixed_factor = fixed;
    r.aspect = aspect;
    r.full_screen = full;
    r.desktop_w = dw;
    r.desktop_h = dh;
    r.dummy_driver = dummy;
    return r;
}

const PlanCase kPlans[] = {
    // 90 % of 1920x1080 is 1728x972: 4 times 320x200 fits, 5 is too tall.
    {"1080p desktop", 320, 200, req(0, false, false, 1920, 1080), 4, 1280, 800, 1280, 800, 0, 0},
    {"1024x768 desktop", 320, 200, req(0, false, false, 1024, 768), 2, 640, 400, 640, 400, 0, 0},
    {"4K desktop", 320, 200, req(0, false, false, 3840, 2160), 9, 2880, 1800, 2880, 1800, 0, 0},
    {"640x480 on 1080p", 640, 480, req(0, false, false, 1920, 1080), 2, 1280, 960, 1280, 960, 0, 0},
    {"desktop smaller than the game", 320, 200, req(0, false, false, 300, 180), 1, 320, 200, 320, 200, 0, 0},
    {"desktop unknown", 320, 200, req(0, false, false, 0, 0), 1, 320, 200, 320, 200, 0, 0},
    {"dummy driver", 320, 200, req(0, false, false, 1920, 1080, true), 1, 320, 200, 320, 200, 0, 0},
    {"fixed factor on the dummy driver", 320, 200, req(3, false, false, 0, 0, true), 3, 960, 600, 960, 600, 0, 0},
    {"fixed factor over the desktop", 320, 200, req(2, false, false, 3840, 2160), 2, 640, 400, 640, 400, 0, 0},
    // Rows 6/5: 320x200 becomes 240 rows a factor; 4 x 240 = 960 <= 972.
    {"aspect on 1080p", 320, 200, req(0, true, false, 1920, 1080), 4, 1280, 960, 1280, 960, 0, 0},
    {"aspect at factor 1", 320, 200, req(1, true, false, 0, 0), 1, 320, 240, 320, 240, 0, 0},
    {"aspect 640x400", 640, 400, req(1, true, false, 0, 0), 1, 640, 480, 640, 480, 0, 0},
    {"no aspect for 320x240", 320, 240, req(2, true, false, 0, 0), 2, 640, 480, 640, 480, 0, 0},
    // Full screen: the whole desktop, the largest factor, centred.
    {"full screen 1080p", 320, 200, req(0, false, true, 1920, 1080), 5, 1600, 1000, 1920, 1080, 160, 40},
    {"full screen aspect", 320, 200, req(0, true, true, 1920, 1080), 4, 1280, 960, 1920, 1080, 320, 60},
    {"full screen ignores a window factor", 320, 200, req(2, false, true, 1920, 1080), 5, 1600, 1000, 1920, 1080, 160,
     40},
    {"full screen at factor 1 keeps the game's size", 320, 200, req(1, false, true, 1920, 1080), 1, 320, 200, 320, 200,
     0, 0},
    {"full screen, desktop unknown", 320, 200, req(2, false, true, 0, 0, true), 2, 640, 400, 640, 400, 0, 0},
    {"full screen, game larger than the desktop", 1024, 768, req(0, false, true, 800, 600), 1, 1024, 768, 1024, 768, 0,
     0},
    // No surface wider or taller than SDL can address.
    {"factor capped", 376, 282, req(64, false, false, 0, 0), 43, 16168, 12126, 16168, 12126, 0, 0},
};

TEST(WindowPlan, FactorSizeAndPlace) {
    for (const PlanCase& c : kPlans) {
        WindowPlan p = plan_window(c.game_w, c.game_h, c.request);
        EXPECT_EQ(p.factor, c.factor) << c.what;
        EXPECT_EQ(p.picture_w, c.picture_w) << c.what;
        EXPECT_EQ(p.picture_h, c.picture_h) << c.what;
        EXPECT_EQ(p.window_w, c.window_w) << c.what;
        EXPECT_EQ(p.window_h, c.window_h) << c.what;
        EXPECT_EQ(p.left, c.left) << c.what;
        EXPECT_EQ(p.top, c.top) << c.what;
        EXPECT_EQ(p.direct(), c.factor == 1 && c.window_w == c.game_w && c.window_h == c.game_h) << c.what;
    }
}

// Every game pixel's block of window pixels maps back to it, and the block
// is where game_to_window says it starts.
TEST(WindowPlan, WindowPixelsMapBackToTheGamePixelTheyShow) {
    for (const PlanCase& c : kPlans) {
        WindowPlan p = plan_window(c.game_w, c.game_h, c.request);
        if (p.picture_w > 2000) continue;  // the capped case: same arithmetic, too many pixels
        std::vector<int32_t> row_of(size_t(p.picture_h)), col_of(size_t(p.picture_w));
        for (int32_t wy = 0; wy < p.picture_h; wy++) {
            int32_t gx, gy;
            window_to_game(p, p.left, p.top + wy, gx, gy);
            row_of[size_t(wy)] = gy;
            ASSERT_EQ(gx, 0) << c.what;
        }
        for (int32_t wx = 0; wx < p.picture_w; wx++) {
            int32_t gx, gy;
            window_to_game(p, p.left + wx, p.top, gx, gy);
            col_of[size_t(wx)] = gx;
            ASSERT_EQ(gx, wx / p.factor) << c.what;
        }
        // Rows: every game row shows, in order, none skipped.
        for (int32_t wy = 1; wy < p.picture_h; wy++)
            ASSERT_TRUE(row_of[size_t(wy)] == row_of[size_t(wy - 1)] || row_of[size_t(wy)] == row_of[size_t(wy - 1)] + 1)
                << c.what << " row " << wy;
        ASSERT_EQ(row_of.front(), 0) << c.what;
        ASSERT_EQ(row_of.back(), c.game_h - 1) << c.what;
        for (int32_t gy = 0; gy < c.game_h; gy++) {
            int32_t wx, wy;
            game_to_window(p, 7 % c.game_w, gy, wx, wy);
            ASSERT_EQ(wx, p.left + (7 % c.game_w) * p.factor) << c.what;
            ASSERT_TRUE(wy - p.top == 0 || row_of[size_t(wy - p.top - 1)] == gy - 1) << c.what << " game row " << gy;
            ASSERT_EQ(row_of[size_t(wy - p.top)], gy) << c.what << " game row " << gy;
        }
        // The borders of a full screen lie outside the game's screen.
        if (p.left > 0) {
            int32_t gx, gy;
            window_to_game(p, p.left - 1, p.top - 1, gx, gy);
            EXPECT_LT(gx, 0) << c.what;
            EXPECT_LT(gy, 0) << c.what;
            window_to_game(p, p.left + p.picture_w, p.top + p.picture_h, gx, gy);
            EXPECT_GE(gx, c.game_w) << c.what;
            EXPECT_GE(gy, c.game_h) << c.what;
        }
    }
}

// Aspect correction repeats each row 6 times out of 5 (times the factor),
// spread evenly: nearest neighbour, no row more than once extra.
TEST(WindowPlan, AspectCorrectionShowsSixRowsForFive) {
    for (int32_t f : {1, 2, 3}) {
        WindowPlan p = plan_window(320, 200, req(f, true, false, 0, 0));
        std::vector<int> shown(200);
        for (int32_t wy = 0; wy < p.picture_h; wy++) {
            int32_t gx, gy;
            window_to_game(p, 0, wy, gx, gy);
            shown[size_t(gy)]++;
        }
        for (int32_t g = 0; g < 200; g += 5) {
            int group = 0;
            for (int k = 0; k < 5; k++) {
                group += shown[size_t(g + k)];
                EXPECT_TRUE(shown[size_t(g + k)] == f || shown[size_t(g + k)] == f + 1) << "factor " << f << " row " << g + k;
            }
            EXPECT_EQ(group, 6 * f) << "factor " << f << " rows " << g << "..";
        }
    }
}

// The scaler against a plain reference: each window pixel inside the
// picture holds the value of the game pixel it maps back to, every other
// byte of the surface is left alone.
TEST(ScalePicture, MatchesTheMappingAtEveryDepthAndLeavesTheRestAlone) {
    struct Shape {
        int32_t w, h;
        ScaleRequest request;
    };
    const Shape shapes[] = {
        {13, 7, req(1, false, false, 0, 0)},   {13, 7, req(2, false, false, 0, 0)},
        {13, 7, req(3, false, false, 0, 0)},   {13, 7, req(6, false, false, 0, 0)},
        {13, 7, req(7, false, false, 0, 0)},   {320, 200, req(2, true, false, 0, 0)},
        {320, 200, req(0, true, true, 900, 700)},  // factor 2, centred with borders
        {11, 5, req(0, false, true, 60, 40)},
    };
    uint32_t lut[256];
    for (uint32_t i = 0; i < 256; i++) lut[i] = 0x01000000u * (i ^ 0x5A) + 0x10203u * i + 7;
    for (const Shape& s : shapes) {
        WindowPlan p = plan_window(s.w, s.h, s.request);
        // A source with a pitch wider than its rows.
        int32_t src_pitch = s.w + 3;
        std::vector<uint8_t> src(size_t(src_pitch) * size_t(s.h));
        for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(i * 37 + i / 5);
        for (int32_t bpp = 1; bpp <= 4; bpp++) {
            uint32_t table[256];
            for (uint32_t i = 0; i < 256; i++) table[i] = bpp == 1 ? i : lut[i];
            int32_t pitch = p.window_w * bpp + 8;
            std::vector<uint8_t> dst(size_t(pitch) * size_t(p.window_h), 0xEE);
            scale_picture(p, src.data(), src_pitch, table, dst.data(), pitch, bpp);
            for (int32_t y = 0; y < p.window_h; y++)
                for (int32_t x = 0; x < pitch; x++) {
                    const uint8_t* got = &dst[size_t(y) * size_t(pitch) + size_t(x)];
                    int32_t px = x / bpp, byte = x % bpp;
                    bool inside = x < p.window_w * bpp && px >= p.left && px < p.left + p.picture_w && y >= p.top &&
                                  y < p.top + p.picture_h;
                    uint8_t want = 0xEE;
                    if (inside) {
                        int32_t gx, gy;
                        window_to_game(p, px, y, gx, gy);
                        uint32_t v = table[src[size_t(gy) * size_t(src_pitch) + size_t(gx)]];
                        want = uint8_t(v >> (8 * byte));
                    }
                    ASSERT_EQ(*got, want) << s.w << "x" << s.h << " factor " << p.factor << ", " << bpp
                                          << " bytes a pixel, at " << px << "," << y << " byte " << byte;
                }
        }
    }
}

}  // namespace
