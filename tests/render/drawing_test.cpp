// The drawing layer: the table built-ins with their errors, the pixels of
// lines, rectangles, boxes and ellipses (against models written here from
// their definitions), the opacity levels, clipping, and coordinates near
// the ends of the 32-bit range.
#include <cstdint>
#include <random>
#include <vector>

#include "library/builtins.h"
#include "render/drawings.h"
#include "render/layers.h"
#include "tests/library/direct_call.h"
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

using qortest::call_builtin;
using qortest::call_silenced;

// Passes its arguments to bi_draw in this order: kind, colour, opacity, region, first point,
// second point. It returns the handle, or 0 when the shape is refused.
int32_t draw(int32_t kind, int32_t colour, int32_t opacity, int32_t region_n, int32_t x0, int32_t y0, int32_t x1,
             int32_t y1) {
    return call_builtin(bi_draw, {kind, colour, opacity, region_n, x0, y0, x1, y1});
}

// The drawing table is cleared before and after each test, so handles always start at 1.
class Drawings : public RenderTest {
   protected:
    void SetUp() override {
        RenderTest::SetUp();
        clear_drawing_table();
    }
    void TearDown() override {
        clear_drawing_table();
        RenderTest::TearDown();
    }
    // Draws the table into `t` with region 0 the whole target (and region
    // 1 the given clip, when set).
    void paint(Target& t, Clip c = {0, 0, -1, -1}) {
        // Regions are stored as {x0, x1, y0, y1}, unlike Clip's {x0, y0, x1, y1}. The default
        // clip, with x1 = -1, leaves region 1 as it was.
        aim_at(t, {0, 0, t.w, t.h});
        region[0] = {0, t.w, 0, t.h};
        if (c.x1 >= 0) region[1] = {c.x0, c.x1, c.y0, c.y1};
        pinta_drawings();
    }
};

// ---- Models, written from the definitions ----

// Bresenham as defined: decision value 2d - D, step the minor axis when it
// is greater than 0.
std::vector<std::pair<int64_t, int64_t>> model_line_points(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Both endpoints are included, D + 1 points in all. For (0, 0)-(2, 1): D = 2, d = 1, err = 0.
    // The first step sees err = 0, moves only x and gives (1, 0) with err = 2. The second step
    // steps y and gives (2, 1).
    std::vector<std::pair<int64_t, int64_t>> pts{{x0, y0}};
    if (x0 == x1 && y0 == y1) return pts;
    // 64-bit arithmetic keeps differences between the ends of the 32-bit range from overflowing.
    int64_t ax = std::llabs(x1 - x0), ay = std::llabs(y1 - y0);
    int64_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    bool xm = ax >= ay;
    int64_t D = xm ? ax : ay, d = xm ? ay : ax;
    int64_t err = 2 * d - D, x = x0, y = y0;
    for (int64_t k = 0; k < D; k++) {
        bool minor = err > 0;
        err += minor ? 2 * (d - D) : 2 * d;
        if (xm) {
            x += sx;
            if (minor) y += sy;
        } else {
            y += sy;
            if (minor) x += sx;
        }
        pts.push_back({x, y});
    }
    return pts;
}

// The clip is half-open on both axes; a point is written only if it is also inside the target.
void model_plot(Target& t, int64_t x, int64_t y, uint8_t c, Clip clip) {
    if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1 && t.inside(x, y)) t.at(int32_t(x), int32_t(y)) = c;
}

void model_line(Target& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t c, Clip clip) {
    for (auto [x, y] : model_line_points(x0, y0, x1, y1)) model_plot(t, x, y, c, clip);
}

// One step of the ellipse: columns L..R on row v and on its mirror row w = top + bottom - v.
struct Span {
    int64_t L, R, v, w;
};

// The ellipse's spans, truncating as defined (the boxes given here have
// non-negative coordinates).
std::vector<Span> model_ellipse_spans(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Box 0,0-9,9: rx = 4.5, cx = 5, mid = 5, ry = 5. At m = 0.5, t = 0.9 and sqrt(0.19) * 4.5 + 5
    // = 6.96, so R = 6 and L = 3. At m = 3.5, R = 9.29 truncates to 9, so L = 0. These match the
    // rows worked in the filled-ellipse test.
    std::vector<Span> e;
    int64_t H = bottom - top + 1;
    double rx = double(right - left) / 2, cx = left + rx + 0.5, mid = double(top + bottom + 1) / 2, ry = mid - top;
    // The walk always pushes at least one span and stops after the first m at or past the middle
    // row.
    for (double m = top + 0.5;; m += 1) {
        double t = 1 - (m - top) / ry;
        int64_t R = int64_t(std::cos(std::asin(t)) * rx + cx);
        int64_t v = int64_t(m);
        e.push_back({left + right - R, R, v, top + bottom - v});
        if (m >= mid) break;
    }
    // With an even row count the last step crosses the middle and mirrors the previous span. In
    // box 0,0-9,9 that last span has w = 4, equal to the previous v, so it is dropped.
    if (e.size() >= 2 && e.back().w == e[e.size() - 2].v) e.pop_back();
    // When the first two spans start at the same column and the first is wider than two pixels,
    // the top and bottom rows are narrowed by one column on each side of the second span.
    if (H > 2 && right - left > 1 && e.size() >= 2 && e[0].L == e[1].L && e[0].L + 1 < e[0].R)
        e[0] = {e[0].L + 1, e[1].R - 1, e[0].v, e[0].w};
    // A box two rows high has its one span stretched to the full box width on both rows.
    if (H == 2)
        for (Span& s : e) s.L = left, s.R = right;
    return e;
}

// Filled shapes draw every span on both of its rows. Outlines walk from the middle span outward:
// where a span reaches more than one column past the next-outer span, both edge runs are drawn;
// otherwise only its end pixels. The top and bottom spans are drawn in full.
void model_ellipse(Target& t, int64_t l, int64_t tp, int64_t r, int64_t b, bool filled, uint8_t c, Clip clip) {
    std::vector<Span> e = model_ellipse_spans(l, tp, r, b);
    auto row = [&](int64_t a, int64_t z, int64_t y) { model_line(t, a, y, z, y, c, clip); };
    if (filled) {
        for (const Span& s : e) {
            row(s.L, s.R, s.v);
            row(s.L, s.R, s.w);
        }
        return;
    }
    // k stops at 1, so the unsigned index never wraps; e is never empty.
    for (size_t k = e.size() - 1; k >= 1; k--) {
        for (int64_t y : {e[k].v, e[k].w}) {
            if (e[k - 1].R + 1 < e[k].R) {
                row(e[k].L, e[k - 1].L, y);
                row(e[k - 1].R + 1, e[k].R, y);
            } else {
                model_plot(t, e[k].L, y, c, clip);
                model_plot(t, e[k].R, y, c, clip);
            }
        }
    }
    row(e[0].L, e[0].R, e[0].v);
    row(e[0].L, e[0].R, e[0].w);
}

// Wide enough that only the target's own bounds cut a model shape.
constexpr Clip ALL{-1000000, -1000000, 1000000, 1000000};

// ---- The table ----

TEST_F(Drawings, HandlesAreOddAndTheFirstFreeEntryIsReused) {
    // Handles are 2 * index + 1, so these three shapes fill entries 0 to 2.
    EXPECT_EQ(draw(1, 15, 15, 0, 0, 0, 10, 3), 1);
    EXPECT_EQ(draw(3, 15, 15, 0, 0, 0, 10, 3), 3);
    EXPECT_EQ(draw(5, 15, 15, 0, 0, 0, 10, 3), 5);
    EXPECT_EQ(call_builtin(bi_delete_draw, {3}), 3) << "delete_draw leaves its argument";
    EXPECT_EQ(draw(2, 15, 15, 0, 0, 0, 10, 3), 3) << "entry 1 is free again";
    EXPECT_EQ(drawing[1].kind, DRAW_RECTANGLE);
    EXPECT_EQ(call_builtin(bi_delete_draw, {-1}), -1);
    EXPECT_FALSE(drawings_in_use());
    // After delete_draw(-1) the table is empty, so the first entry and handle 1 come back.
    EXPECT_EQ(draw(4, 15, 15, 0, 0, 0, 10, 3), 1);
}

TEST_F(Drawings, RefusedShapesLeaveTheirEntryFree) {
    struct Case {
        int32_t kind, colour, opacity, region;
        const char* why;
    } cases[] = {
        {0, 15, 15, 0, "kind 0"},       {6, 15, 15, 0, "kind 6"},         {1, 256, 15, 0, "colour 256"},
        {1, -1, 15, 0, "colour -1"},    {1, 15, 16, 0, "opacity 16"},     {1, 15, -1, 0, "opacity -1"},
        {1, 15, 15, 32, "region 32"},   {1, 15, 15, -1, "region -1"},
    };
    for (const Case& c : cases) {
        // Every case is one step outside a limit; each must return 0 and leave the table empty.
        EXPECT_EQ(call_silenced(bi_draw, {c.kind, c.colour, c.opacity, c.region, 0, 0, 5, 5}), 0) << c.why;
        EXPECT_FALSE(drawings_in_use()) << c.why;
    }
    EXPECT_EQ(draw(1, 255, 0, 31, 0, 0, 5, 5), 1) << "the limits themselves are accepted";
}

TEST_F(Drawings, EachFailedCheckRaisesItsOwnError) {
    EXPECT_RUNTIME_ERROR(173, draw(7, 15, 15, 0, 0, 0, 1, 1));
    EXPECT_RUNTIME_ERROR(154, draw(1, 300, 15, 0, 0, 0, 1, 1));
    EXPECT_RUNTIME_ERROR(174, draw(1, 15, 20, 0, 0, 0, 1, 1));
    EXPECT_RUNTIME_ERROR(108, draw(1, 15, 15, 40, 0, 0, 1, 1));
    // With the kind's error ignored the colour is still checked.
    EXPECT_RUNTIME_ERROR(154, {
        omitidos[0] = 173;
        nomitidos = 1;
        draw(9, 300, 15, 0, 0, 0, 1, 1);
    });
}

TEST_F(Drawings, AFullTableRefusesTheNextShapeAndKeepsTheOthers) {
    // Each entry gets its index as x0, so the check after the refused shape can tell that no entry
    // was overwritten.
    for (int i = 0; i < DRAWING_COUNT; i++) ASSERT_EQ(draw(1, 15, 15, 0, i, 0, i, 5), 2 * i + 1);
    EXPECT_EQ(call_silenced(bi_draw, {1, 15, 15, 0, 0, 0, 1, 1}), 0);
    for (int i = 0; i < DRAWING_COUNT; i++) ASSERT_EQ(drawing[i].x0, i) << "entry " << i << " untouched";
    EXPECT_RUNTIME_ERROR(176, draw(1, 15, 15, 0, 0, 0, 1, 1));
    call_builtin(bi_delete_draw, {511});
    // The freed entry is the only free one, so the next shape takes its handle again.
    EXPECT_EQ(draw(1, 15, 15, 0, 0, 0, 1, 1), 511);
}

TEST_F(Drawings, DeleteAndMoveRefuseHandlesOfNoShape) {
    draw(1, 15, 15, 0, 0, 0, 1, 1);  // handle 1
    // Handles tried: even, past the table, zero, odd but unused, negative other than -1, and
    // INT32_MIN. -1 is left out because it deletes every shape.
    for (int32_t h : {2, 513, 0, 3, -2, 511, INT32_MIN}) {
        EXPECT_EQ(call_silenced(bi_delete_draw, {h}), 0) << h;
        EXPECT_EQ(call_silenced(bi_move_draw, {h, 1, 15, 0, 0, 1, 1}), 0) << h;
    }
    EXPECT_TRUE(drawings_in_use()) << "handle 1 survives";
    EXPECT_RUNTIME_ERROR(175, call_builtin(bi_delete_draw, {2}));
    EXPECT_RUNTIME_ERROR(175, call_builtin(bi_delete_draw, {513}));
    EXPECT_RUNTIME_ERROR(175, call_builtin(bi_move_draw, {3, 1, 15, 0, 0, 1, 1}));
}

TEST_F(Drawings, MoveDrawChangesColourOpacityAndPointsButNotKindOrRegion) {
    draw(4, 15, 15, 2, 0, 0, 1, 1);
    // The arguments are handle, colour, opacity and two points: neither kind nor region can be
    // changed.
    EXPECT_EQ(call_builtin(bi_move_draw, {1, 7, 3, 10, 11, 12, 13}), 0);
    const Drawing& d = drawing[0];
    EXPECT_EQ(d.kind, DRAW_ELLIPSE);
    EXPECT_EQ(d.region, 2);
    EXPECT_EQ(d.colour, 7);
    EXPECT_EQ(d.opacity, 3);
    EXPECT_EQ(d.x0, 10);
    EXPECT_EQ(d.y1, 13);
    // A bad colour or opacity removes the shape.
    EXPECT_EQ(call_silenced(bi_move_draw, {1, 15, 20, 0, 0, 1, 1}), 0);
    EXPECT_FALSE(drawings_in_use());
    draw(1, 15, 15, 0, 0, 0, 1, 1);
    EXPECT_EQ(call_silenced(bi_move_draw, {1, 256, 15, 0, 0, 1, 1}), 0);
    EXPECT_FALSE(drawings_in_use());
    draw(1, 15, 15, 0, 0, 0, 1, 1);
    EXPECT_RUNTIME_ERROR(174, call_builtin(bi_move_draw, {1, 15, 20, 0, 0, 1, 1}));
}

// ---- Pixels ----

TEST_F(Drawings, ADecisionValueOfZeroDoesNotStepTheMinorAxis) {
    Target t(6, 4), want(6, 4);
    draw(1, 9, 15, 0, 0, 0, 2, 1);
    // Going (2, 3) to (0, 2) also starts at err = 0, so the first step moves only x, to (1, 3).
    // The line is not simply the first one mirrored.
    draw(1, 8, 15, 0, 2, 3, 0, 2);  // the same line backwards, two rows down
    paint(t);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 1}}) want.at(x, y) = 9;
    for (auto [x, y] : {std::pair{2, 3}, {1, 3}, {0, 2}}) want.at(x, y) = 8;
    EXPECT_SAME_PIXELS(t, want);
}

TEST_F(Drawings, LinesMatchTheModelAlsoWhenClipped) {
    // A fixed seed makes the 200 lines the same on every run; the loop stops at the first failure
    // to keep the output short.
    std::mt19937 rng(7);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 200; i++) {
        clear_drawing_table();
        Target t(40, 30), want(40, 30);
        Clip clip = {coord(0, 15), coord(0, 12), coord(15, 40), coord(12, 30)};
        // Endpoints range well beyond the 40x30 target, so many lines enter or leave it, or miss
        // it entirely.
        int x0 = coord(-30, 70), y0 = coord(-30, 60), x1 = coord(-30, 70), y1 = coord(-30, 60);
        draw(1, 77, 15, 1, x0, y0, x1, y1);
        paint(t, clip);
        model_line(want, x0, y0, x1, y1, 77, clip);
        EXPECT_SAME_PIXELS(t, want) << "line (" << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ")";
        if (HasFailure()) break;
    }
}

TEST_F(Drawings, LinesBetweenTheEndsOfTheRangeAreCutNotWalked) {
    Target t(20, 10), want(20, 10);
    // The main diagonal of the whole 32-bit plane crosses the screen at
    // (k, k); a horizontal line across it fills row 8.
    draw(1, 5, 15, 0, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    // Walked point by point, these lines would take about 2^32 steps. Only their on-screen parts
    // can be checked in a test.
    draw(1, 6, 15, 0, INT32_MAX, 8, INT32_MIN, 8);
    paint(t);
    for (int k = 0; k < 10; k++) want.at(k, k) = 5;
    for (int x = 0; x < 20; x++) want.at(x, 8) = 6;
    EXPECT_SAME_PIXELS(t, want);

    // A long line far from the axes, against the model.
    clear_drawing_table();
    Target u(20, 10), model(20, 10);
    // Here D = 310000 points, few enough for the model to walk them all.
    draw(1, 4, 15, 0, -150000, -40000, 160000, 42000);
    paint(u);
    model_line(model, -150000, -40000, 160000, 42000, 4, ALL);
    EXPECT_SAME_PIXELS(u, model);
}

TEST_F(Drawings, RectanglesAndBoxes) {
    Target t(30, 20), want(30, 20);
    // Outline corners are inclusive: the edges run x 2..12 and y 1..8, whichever corner comes
    // first.
    draw(2, 3, 15, 0, 12, 8, 2, 1);  // corners in any order
    draw(3, 4, 15, 0, 20, 2, 25, 5);
    draw(2, 6, 15, 0, 5, 15, 5, 18);  // one column wide
    paint(t);
    for (int x = 2; x <= 12; x++) want.at(x, 1) = want.at(x, 8) = 3;
    for (int y = 2; y <= 7; y++) want.at(2, y) = want.at(12, y) = 3;
    for (int y = 2; y <= 5; y++)
        for (int x = 20; x <= 25; x++) want.at(x, y) = 4;
    for (int y = 15; y <= 18; y++) want.at(5, y) = 6;
    EXPECT_SAME_PIXELS(t, want);
}

TEST_F(Drawings, FilledEllipsesAreSymmetricAndMatchTheModel) {
    Target t(12, 12);
    draw(5, 9, 15, 0, 0, 0, 9, 9);
    paint(t);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            EXPECT_EQ(t.at(x, y) == 9, t.at(9 - x, y) == 9) << x << ", " << y;
            EXPECT_EQ(t.at(x, y) == 9, t.at(x, 9 - y) == 9) << x << ", " << y;
        }
    // Worked from the definition: the top row spans columns 3..6, rows 1
    // and 2 columns 1..8, rows 3 to 6 the whole width.
    EXPECT_NE(t.at(2, 0), 9);
    EXPECT_EQ(t.at(3, 0), 9);
    EXPECT_NE(t.at(0, 2), 9);
    EXPECT_EQ(t.at(1, 2), 9);
    EXPECT_EQ(t.at(0, 3), 9);

    // The boxes include odd and even sizes, 2x2, 1x1, two rows high, tall and narrow, and boxes
    // reaching the target's edges.
    const int boxes[][4] = {{0, 0, 9, 9}, {3, 2, 30, 7},  {1, 1, 2, 2},  {4, 4, 4, 4},   {0, 5, 33, 6},
                            {2, 0, 5, 22}, {6, 3, 19, 16}, {0, 0, 38, 25}, {10, 10, 11, 24}};
    for (auto& b : boxes)
        for (bool filled : {true, false}) {
            clear_drawing_table();
            Target got(40, 28), model(40, 28);
            draw(filled ? 5 : 4, 11, 15, 0, b[0], b[1], b[2], b[3]);
            paint(got);
            model_ellipse(model, b[0], b[1], b[2], b[3], filled, 11, ALL);
            EXPECT_SAME_PIXELS(got, model) << (filled ? "filled" : "outline") << " box " << b[0] << "," << b[1]
                                           << "-" << b[2] << "," << b[3];
        }
}

TEST_F(Drawings, AnEllipseHasOneShapeWhereverItStands) {
    // The same box placed 30 pixels further up and left, across the top
    // left corner: its visible part is the original moved.
    for (bool filled : {true, false})
        for (auto [w, h] : {std::pair{19, 13}, {10, 10}, {7, 22}}) {
            clear_drawing_table();
            Target whole(80, 60), cut(80, 60);
            draw(filled ? 5 : 4, 9, 15, 0, 30, 30, 30 + w, 30 + h);
            paint(whole);
            clear_drawing_table();
            draw(filled ? 5 : 4, 9, 15, 0, -5, -7, -5 + w, -7 + h);
            paint(cut);
            for (int y = 0; y < 60; y++)
                for (int x = 0; x < 80; x++) {
                    // The whole box starts at (30, 30) and the cut one at (-5, -7), so cut pixel
                    // (x, y) matches whole pixel (x + 35, y + 37).
                    int sx = x + 35, sy = y + 37;
                    bool want = sx < 80 && sy < 60 && whole.at(sx, sy) == 9;
                    ASSERT_EQ(cut.at(x, y) == 9, want)
                        << (filled ? "filled " : "outline ") << w << "x" << h << " at (" << x << ", " << y << ")";
                }
        }
}

TEST_F(Drawings, EllipsesTallerThan1024RowsDrawNothing) {
    Target t(20, 20), want(20, 20);
    // Rows -1000 to 24 inclusive make 1025.
    draw(5, 9, 15, 0, 0, -1000, 19, 24);  // 1025 rows
    draw(5, 9, 15, 0, 0, INT32_MIN, 19, INT32_MAX);
    paint(t);
    EXPECT_SAME_PIXELS(t, want);
    clear_drawing_table();
    draw(5, 9, 15, 0, 0, -1000, 19, 23);  // 1024 rows: drawn
    paint(t);
    EXPECT_EQ(t.at(10, 10), 9);
}

TEST_F(Drawings, ShapesAreCutToTheirRegionAndSkippedOutsideIt) {
    Target t(30, 20), want(30, 20);
    draw(3, 5, 15, 1, 0, 0, 29, 19);
    draw(3, 6, 15, 1, 25, 0, 29, 3);  // wholly outside region 1
    // Region 1 becomes columns 10..19 and rows 5..11, with right and bottom exclusive. The second
    // box lies at columns 25..29, outside it.
    paint(t, {10, 5, 20, 12});
    for (int y = 5; y < 12; y++)
        for (int x = 10; x < 20; x++) want.at(x, y) = 5;
    EXPECT_SAME_PIXELS(t, want);
}

// ---- Opacity ----

// Which mixes each level computes and what it returns: operands are
// p (the pixel), c (the colour) and the earlier mixes l, m, o.
struct Level {
    // Each pair is two letters and a space, so step i starts at character 3i.
    const char* steps;  // pairs: "pc" is G(p, c); the last pair is the result
};
// Indexed by opacity 0 to 14. Level 15 is not in the table: model_mix returns the colour for it
// directly.
const Level levels[15] = {
    {"pc pl pm po"}, {"pc pl pm"},    {"pc pl pm om"}, {"pc pl"},       {"pc pl ml om"},
    {"pc pl ml"},    {"pc pl ml ol"}, {"pc"},          {"pc cl ml ol"}, {"pc cl ml"},
    {"pc cl ml om"}, {"pc cl"},       {"pc cl cm om"}, {"pc cl cm"},    {"pc cl cm co"},
};

// Runs the level's steps through test_ghost, storing the results as l, m and o. The result is the
// last mix, unless it equals the pixel. In that case it is the latest earlier mix that differs,
// and the colour if none does.
int model_mix(int p, int c, int level) {
    if (level == 15) return c;
    int vals[4], n = 0;
    auto val = [&](char ch) {
        switch (ch) {
            case 'p': return p;
            case 'c': return c;
            case 'l': return vals[0];
            case 'm': return vals[1];
            default: return vals[2];
        }
    };
    const char* s = levels[level].steps;
    for (size_t i = 0; i < std::strlen(s); i += 3) vals[n++] = test_ghost(val(s[i]), val(s[i + 1]));
    // Level 7 returns l itself; the others compute one more mix.
    int f = vals[n - 1];
    if (f != p) return f;
    for (int i = n - 2; i >= 0; i--)
        if (vals[i] != p) return vals[i];
    return c;
}

TEST_F(Drawings, EveryOpacityLevelMixesAsItsTableSays) {
    for (int level = 0; level <= 15; level++) {
        clear_drawing_table();
        Target t(20, 1), want(20, 1);
        // Pixel x holds x * 13 mod 256, so each of the 20 pixels starts from a different value.
        for (int x = 0; x < 20; x++) t.at(x, 0) = want.at(x, 0) = uint8_t(x * 13);
        draw(1, 200, level, 0, 0, 0, 19, 0);
        paint(t);
        for (int x = 0; x < 20; x++) want.at(x, 0) = uint8_t(model_mix(x * 13, 200, level));
        EXPECT_SAME_PIXELS(t, want) << "level " << level;
    }
}

TEST_F(Drawings, AMixThatChangesNothingFallsBackToTheColour) {
    // test_ghost(s, d) = 7s + 13d + 5 (mod 256): for c = 11 and p = 19,
    // G(p, c) = 133 + 247 + 5 = 385 = 129 (mod 256); pick p so that G(p, c)
    // = p: 7p + 13c + 5 = p (mod 256), i.e. 6p = -148 = 108 (mod 256), p = 18.
    ASSERT_EQ(test_ghost(18, 11), 18);
    // Only columns 0 and 1 are drawn; column 2 stays 0.
    Target t(3, 1);
    t.at(0, 0) = 18;
    t.at(1, 0) = 19;
    draw(1, 11, 7, 0, 0, 0, 1, 0);
    paint(t);
    EXPECT_EQ(t.at(0, 0), 11) << "the half mix equals the pixel: the colour is drawn";
    EXPECT_EQ(t.at(1, 0), test_ghost(19, 11));
}

TEST_F(Drawings, ARectangleOneRowHighMixesItsRowTwice) {
    Target t(5, 1);
    for (int x = 0; x < 5; x++) t.at(x, 0) = 40;
    draw(2, 100, 7, 0, 1, 0, 3, 0);
    paint(t);
    // A one-row rectangle's top and bottom edges are the same row, so each of columns 1..3 is
    // mixed twice. Columns 0 and 4 stay 40.
    uint8_t once = test_ghost(40, 100), twice = test_ghost(once, 100);
    EXPECT_EQ(t.at(0, 0), 40);
    EXPECT_EQ(t.at(2, 0), twice);
}

}  // namespace
}  // namespace rendertest
