// The dirty-span table: merging rectangles into at most two spans a row,
// and restoring exactly what was recorded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "video/video.h"

namespace {

using namespace qor;

// A half-open interval. The defaulted == lets whole vectors of spans be compared in one EXPECT_EQ.
struct Interval {
    int start, end;  // [start, end)
    bool operator==(const Interval&) const = default;
};

// Row r's spans as intervals, empty ones left out.
std::vector<Interval> spans(int r) {
    std::vector<Interval> out;
    // A length of 0 marks an unused span. An empty row therefore gives an empty vector, and the
    // spans come out in A-then-B order.
    if (scan[r].a_len) out.push_back({scan[r].a_start, scan[r].a_start + scan[r].a_len});
    if (scan[r].b_len) out.push_back({scan[r].b_start, scan[r].b_start + scan[r].b_len});
    return out;
}

class Spans : public ::testing::Test {
   protected:
    // vga_an and vga_al are globals, so they are saved here and put back in TearDown. init_volcado
    // runs after each change of size so the span table starts empty.
    void SetUp() override {
        saved_w = vga_an;
        saved_h = vga_al;
        vga_an = 320;
        vga_al = 200;
        init_volcado();
    }
    void TearDown() override {
        vga_an = saved_w;
        vga_al = saved_h;
        init_volcado();
    }
    // Records [start, end) on row 7 only.
    void add(int start, int end) { volcado_parcial(start, 7, end - start, 1); }
    int32_t saved_w = 0, saved_h = 0;
};

struct MergeCase {
    const char* what;
    std::vector<Interval> before;  // recorded first, in order
    Interval added;
    std::vector<Interval> after;
};

TEST_F(Spans, MergesIntoAtMostTwoSpansPerRow) {
    // A row holds at most span A and span B, with A on the left. An interval that overlaps or
    // touches one span grows it. One that bridges or touches both merges everything into A. One
    // that is apart from both grows the nearer span. For [60, 65) the gap to A is 60-20 = 40 and
    // to B it is 100-65 = 35, so B grows. For [55, 65) both gaps are 35, and A wins the tie.
    const MergeCase cases[] = {
        {"first span", {}, {5, 9}, {{5, 9}}},
        {"overlap grows A", {{10, 20}}, {15, 30}, {{10, 30}}},
        {"meeting end to start grows A", {{40, 50}}, {50, 60}, {{40, 60}}},
        {"meeting start to end grows A", {{40, 50}}, {30, 40}, {{30, 50}}},
        {"apart on the right becomes B", {{40, 50}}, {60, 70}, {{40, 50}, {60, 70}}},
        {"apart on the left becomes A", {{40, 50}}, {10, 20}, {{10, 20}, {40, 50}}},
        {"nearer A grows A", {{10, 20}, {100, 120}}, {50, 55}, {{10, 55}, {100, 120}}},
        {"nearer B grows B", {{10, 20}, {100, 120}}, {70, 75}, {{10, 20}, {70, 120}}},
        {"40 against 35 grows B", {{10, 20}, {100, 120}}, {60, 65}, {{10, 20}, {60, 120}}},
        {"equal distances grow A", {{10, 20}, {100, 120}}, {55, 65}, {{10, 65}, {100, 120}}},
        {"bridging merges all", {{10, 20}, {100, 120}}, {15, 105}, {{10, 120}}},
        {"touching both ends merges all", {{10, 20}, {100, 120}}, {20, 100}, {{10, 120}}},
        {"left of A grows A", {{10, 20}, {100, 120}}, {0, 4}, {{0, 20}, {100, 120}}},
        {"right of B grows B", {{10, 20}, {100, 120}}, {150, 160}, {{10, 20}, {100, 160}}},
        {"touching B only grows B", {{10, 20}, {100, 120}}, {90, 100}, {{10, 20}, {90, 120}}},
        {"inside A changes nothing", {{10, 20}, {100, 120}}, {12, 14}, {{10, 20}, {100, 120}}},
    };
    for (const MergeCase& c : cases) {
        // Cleared before each case, so spans from earlier cases don't carry over.
        init_volcado();
        for (const Interval& i : c.before) add(i.start, i.end);
        add(c.added.start, c.added.end);
        EXPECT_EQ(spans(7), c.after) << c.what;
        // add writes only to row 7, so the neighbouring rows must stay empty.
        EXPECT_TRUE(spans(6).empty() && spans(8).empty()) << c.what << ": other rows untouched";
    }
}

TEST_F(Spans, RectanglesAreClippedToTheScreen) {
    struct ClipCase {
        const char* what;
        int x, y, w, h;
        bool recorded;
        Interval span;  // on every recorded row
        int first_row, last_row;
    };
    // Rectangles are clipped to [0,320) x [0,200) before they are recorded. For example, (-5, -3,
    // 10, 6) covers x from -5 to 4 and y from -3 to 2, and is recorded as [0, 5) on rows 0 to 2.
    // Anything empty after clipping records nothing.
    const ClipCase cases[] = {
        {"whole screen is recorded on every row", 0, 0, 320, 200, true, {0, 320}, 0, 199},
        {"screen size one pixel right is clipped", 1, 0, 320, 200, true, {1, 320}, 0, 199},
        {"negative x and y", -5, -3, 10, 6, true, {0, 5}, 0, 2},
        {"past the bottom right", 315, 195, 20, 20, true, {315, 320}, 195, 199},
        {"zero width", 10, 10, 0, 5, false, {}, 0, 0},
        {"zero height", 10, 10, 5, 0, false, {}, 0, 0},
        {"x at the width", 320, 10, 5, 5, false, {}, 0, 0},
        {"y at the height", 10, 200, 5, 5, false, {}, 0, 0},
        {"wholly left of the screen", -20, 10, 10, 5, false, {}, 0, 0},
        {"wholly above the screen", 10, -20, 5, 10, false, {}, 0, 0},
    };
    for (const ClipCase& c : cases) {
        init_volcado();
        volcado_parcial(c.x, c.y, c.w, c.h);
        // Every row is checked, not only the expected ones, so a stray span anywhere fails the
        // test.
        for (int r = 0; r < vga_al; r++) {
            bool in = c.recorded && r >= c.first_row && r <= c.last_row;
            if (in) {
                EXPECT_EQ(spans(r), std::vector<Interval>{c.span}) << c.what << " row " << r;
            } else {
                EXPECT_TRUE(spans(r).empty()) << c.what << " row " << r;
            }
        }
    }
}

TEST_F(Spans, RestoreCopiesExactlyTheRecordedPixels) {
    // A sprite near the right edge of the last row of a 320x240 screen.
    vga_an = 320;
    vga_al = 240;
    std::vector<uint8_t> src(320 * 240), dst(320 * 240, 0);
    for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(1 + i % 251);
    // Clipped to 320x240, the rectangle covering x 300 to 329 and y 230 to 244 records [300, 320)
    // on rows 230 to 239.
    volcado_parcial(300, 230, 30, 15);
    // restore copies the recorded spans of each row from its second buffer into its first. Every
    // other byte of dst must stay 0.
    restore(dst.data(), src.data());
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            bool inside = x >= 300 && y >= 230;
            size_t i = size_t(y) * 320 + size_t(x);
            ASSERT_EQ(dst[i], inside ? src[i] : 0) << x << "," << y;
        }
}

TEST_F(Spans, RandomRectanglesKeepTheRowInvariantsAndCoverWhatWasDrawn) {
    // A fixed seed makes the 200 rounds the same on every run.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; round++) {
        init_volcado();
        // Which pixels the rectangles cover, worked out directly.
        std::vector<uint8_t> drawn(size_t(vga_an) * size_t(vga_al), 0);
        int n = 1 + int(rng() % 6);
        for (int k = 0; k < n; k++) {
            // x runs from -40 to 359 and y from -30 to 229, with w up to 89 and h up to 39. This
            // mixes rectangles that are partly off screen, wholly off screen and empty.
            int x = int(rng() % 400) - 40, y = int(rng() % 260) - 30;
            int w = int(rng() % 90), h = int(rng() % 40);
            volcado_parcial(x, y, w, h);
            for (int yy = std::max(y, 0); yy < std::min(y + h, int(vga_al)); yy++)
                for (int xx = std::max(x, 0); xx < std::min(x + w, int(vga_an)); xx++)
                    drawn[size_t(yy) * size_t(vga_an) + size_t(xx)] = 1;
        }
        // After restore, every drawn pixel must be 7. Pixels that were not drawn are left
        // unchecked, because merging can cover the gaps between rectangles.
        std::vector<uint8_t> src(drawn.size(), 7), dst(drawn.size(), 0);
        restore(dst.data(), src.data());
        for (int r = 0; r < vga_al; r++) {
            const ScanRow& s = scan[r];
            // The row rules: lengths are never negative, B is never used without A, both spans lie
            // inside the row, and B starts strictly right of A's end, since touching spans would
            // have merged.
            ASSERT_TRUE(s.a_len >= 0 && s.b_len >= 0);
            if (s.a_len == 0) {
                ASSERT_EQ(s.b_len, 0) << "B without A, row " << r;
            } else {
                ASSERT_TRUE(s.a_start >= 0 && s.a_start + s.a_len <= vga_an) << "row " << r;
            }
            if (s.b_len) {
                ASSERT_TRUE(s.b_start >= 0 && s.b_start + s.b_len <= vga_an) << "row " << r;
                ASSERT_GT(s.b_start, s.a_start + s.a_len) << "A left of B, not touching, row " << r;
            }
            for (int x = 0; x < vga_an; x++) {
                size_t i = size_t(r) * size_t(vga_an) + size_t(x);
                if (drawn[i]) {
                    ASSERT_EQ(dst[i], 7) << "drawn pixel " << x << "," << r << " not restored";
                }
            }
        }
    }
}

TEST_F(Spans, SpansOfAWiderOldScreenAreNotCopiedIntoANarrowerOne) {
    vga_an = 640;
    vga_al = 4;
    // Spans are recorded on a 640-wide screen. The span [500, 600) lies wholly past a 320-pixel
    // row.
    volcado_parcial(500, 0, 100, 4);
    // The width is narrowed without calling init_volcado. restore must then copy nothing that lies
    // past the new row end.
    vga_an = 320;
    std::vector<uint8_t> src(320 * 4, 9), dst(320 * 4, 0);
    restore(dst.data(), src.data());  // under ASan, a copy past the row would be caught too
    for (uint8_t b : dst) ASSERT_EQ(b, 0);
}

}  // namespace
