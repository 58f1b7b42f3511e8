// Rotated blits: worked quarter turns, the span rule, and every flag, size
// and clip edge against the model of the edge walk.
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

class RotatedBlit : public RenderTest {
   protected:
    // The 4x3 graph numbered 1..12 row by row, reference point (0, 0),
    // put at (10, 10) with `angle` into a 20x20 target.
    Target turn(int32_t angle, int32_t flags = 0) {
        pic_ = numbered(4, 3);
        add_graph(0, 1, pic_, 0, 0);
        Target t(20, 20);
        put_sprite(0, 1, 10, 10, angle, 100, flags, -1, t.px.data(), 20, 20);
        return t;
    }
    // Expects the rows of `t` from `top`, columns from `left`: 0 means the
    // background, n graph pixel n (1..12).
    void expect_picture(const Target& t, int left, int top, std::vector<std::vector<int>> rows) {
        const Target bg(20, 20);
        for (size_t j = 0; j < rows.size(); j++)
            for (size_t i = 0; i < rows[j].size(); i++) {
                int x = left + int(i), y = top + int(j);
                int want = rows[j][i] == 0 ? bg.px[size_t(y) * 20 + x] : rows[j][i];
                EXPECT_EQ(t.px[size_t(y) * 20 + x], want) << "at (" << x << ", " << y << ")";
            }
    }
    Pic pic_;
};

// The graph:   1  2  3  4
//              5  6  7  8
//              9 10 11 12
TEST_F(RotatedBlit, QuarterTurnCounterClockwise) {
    Target t = turn(90000);
    EXPECT_EQ(drawn_box(), (Box{10, 7, 12, 10})) << "the wide graph stands up";
    expect_picture(t, 9, 6,
                   {{0, 0, 0, 0, 0},  //
                    {0, 4, 8, 12, 0},
                    {0, 3, 7, 11, 0},
                    {0, 2, 6, 10, 0},
                    {0, 1, 5, 9, 0},
                    {0, 0, 0, 0, 0}});
}

TEST_F(RotatedBlit, HalfTurn) {
    Target t = turn(180000);
    EXPECT_EQ(drawn_box(), (Box{7, 8, 10, 10}));
    expect_picture(t, 6, 7,
                   {{0, 0, 0, 0, 0, 0},  //
                    {0, 12, 11, 10, 9, 0},
                    {0, 8, 7, 6, 5, 0},
                    {0, 4, 3, 2, 1, 0},
                    {0, 0, 0, 0, 0, 0}});
}

TEST_F(RotatedBlit, ThreeQuarterTurnShowsTheTruncatedCorner) {
    // Corner 2 comes out at (8, 12) rather than (8, 13): single-precision
    // sine and cosine of 3/2 pi give -2.0000002 and 2.9999998. Row 13 holds
    // corner 1 alone, a one-pixel span, which is not drawn.
    Target t = turn(270000);
    EXPECT_EQ(drawn_box(), (Box{8, 10, 10, 13}));
    expect_picture(t, 7, 9,
                   {{0, 0, 0, 0, 0},  //
                    {0, 9, 5, 1, 0},
                    {0, 11, 6, 2, 0},
                    {0, 12, 8, 3, 0},
                    {0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0}});
}

TEST_F(RotatedBlit, AFullTurnStillTakesTheRotatedPath) {
    // 360000 is not reduced to 0: corner 2 truncates to row 11, so the
    // bottom row is corner 3 alone and stays empty, unlike a natural blit.
    Target t = turn(360000);
    EXPECT_EQ(drawn_box(), (Box{10, 10, 13, 12}));
    expect_picture(t, 10, 12, {{0, 0, 0, 0}});
    EXPECT_EQ(t.at(10, 10), 1);
}

TEST_F(RotatedBlit, DegenerateShapesDrawNothingButKeepTheirBox) {
    // Height 1 turned half way: all four corners on one row.
    Pic flat = numbered(5, 1);
    add_graph(0, 1, flat, 2, 0);
    Target t(20, 20);
    const Target before = t;
    put_sprite(0, 1, 10, 10, 180000, 100, 0, -1, t.px.data(), 20, 20);
    EXPECT_EQ(drawn_box(), (Box{8, 10, 12, 10}));
    EXPECT_SAME_PIXELS(t, before);
    // Size 0 at any angle: a one-pixel box at the position, nothing drawn.
    put_sprite(0, 1, 4, 6, 12345, 0, 0, -1, t.px.data(), 20, 20);
    EXPECT_EQ(drawn_box(), (Box{4, 6, 4, 6}));
    EXPECT_SAME_PIXELS(t, before);
}

TEST_F(RotatedBlit, OnePixelWideGraphsFallOnOnePixelSpans) {
    // Corners 0 and 1 coincide, and so do 2 and 3: both edges of every row
    // meet in one pixel, and one-pixel spans are not drawn.
    Pic line = numbered(1, 9);
    add_graph(0, 1, line, 0, 4);
    for (int32_t angle : {10000, 45000, 90000, 200000}) {
        Target t(20, 20);
        const Target before = t;
        put_sprite(0, 1, 10, 10, angle, 150, 0, -1, t.px.data(), 20, 20);
        EXPECT_SAME_PIXELS(t, before) << "angle " << angle;
        Box b = drawn_box();
        EXPECT_GE((b.x1 - b.x0) + (b.y1 - b.y0), 11) << "yet the box spans the turned line";
    }
    // Two pixels wide, the same line is drawn where its rows are wider.
    Pic wide = numbered(2, 9);
    add_graph(0, 2, wide, 0, 4);
    Target t(20, 20), want(20, 20);
    put_sprite(0, 2, 10, 10, 10000, 150, 0, -1, t.px.data(), 20, 20);
    model_rotated(want, wide, 10, 10, 0, 4, 10000, 150, 0, {0, 0, 20, 20});
    EXPECT_SAME_PIXELS(t, want);
    EXPECT_NE(first_difference(t, Target(20, 20)), "");
}

TEST_F(RotatedBlit, EveryAngleFlagSizeAndEdgeMatchesTheModel) {
    Pic pic = numbered(9, 6, [](int x, int y) { return (x * y) % 7 == 3; });
    add_graph(2, 40, pic, 3, 2);
    const int32_t angles[] = {90000, 180000, 270000, 33333, -45000, 123456, 359999};
    const int32_t sizes[] = {100, 60, 170};
    const Clip clip = {5, 4, 60, 45};
    struct Place {
        int32_t x, y;
    } const places[] = {{30, 22}, {6, 22}, {58, 22}, {30, 5}, {30, 44}, {3, 2}};
    for (int32_t angle : angles)
        for (int32_t size : sizes)
            for (const Place& pl : places)
                for (int32_t flags = 0; flags < 8; flags++) {
                    SCOPED_TRACE("angle " + std::to_string(angle) + " size " + std::to_string(size) + " at (" +
                                 std::to_string(pl.x) + ", " + std::to_string(pl.y) + ") flags " +
                                 std::to_string(flags));
                    region[4] = {clip.x0, clip.x1, clip.y0, clip.y1};
                    Target got(64, 50), want(64, 50);
                    put_sprite(2, 40, pl.x, pl.y, angle, size, flags, 4, got.px.data(), got.w, got.h);
                    Box box = model_rotated(want, pic, pl.x, pl.y, 3, 2, angle, size, flags, clip);
                    EXPECT_SAME_PIXELS(got, want);
                    EXPECT_EQ(drawn_box(), box);
                }
}

TEST_F(RotatedBlit, MirrorsReflectTheTurnedGraph) {
    // Mirrored horizontally, the quarter turn's columns swap sides about
    // the reference point: (10 + j, 10 - i) becomes (10 - j, 10 - i).
    Target t = turn(90000, 1);
    EXPECT_EQ(drawn_box(), (Box{8, 7, 10, 10}));
    EXPECT_EQ(t.at(10, 10), 1);
    EXPECT_EQ(t.at(8, 10), 9);
    EXPECT_EQ(t.at(8, 7), 12);
    EXPECT_EQ(t.at(10, 7), 4);
}

TEST_F(RotatedBlit, AnEmptyClipRectangleDrawsNothing) {
    Pic pic = numbered(6, 6);
    add_graph(0, 1, pic, 0, 0);
    region[2] = {20, 20, 0, 30};
    Target got(30, 30);
    const Target before = got;
    put_sprite(0, 1, 17, 10, 30000, 150, 0, 2, got.px.data(), 30, 30);
    EXPECT_SAME_PIXELS(got, before);
}

TEST_F(RotatedBlit, FarAwayOrHugeGraphsStayInsideTheTarget) {
    // Corners far beyond the 16-bit range would wrap into view in 32-bit
    // edge arithmetic; nothing may be drawn from them, and every row above
    // the clip rectangle is skipped without being walked one by one.
    Pic pic = numbered(8, 8);
    add_graph(0, 1, pic, 4, 4);
    Target t(32, 32);
    const Target before = t;
    put_sprite(0, 1, 70000, 10, 45000, 100, 0, -1, t.px.data(), 32, 32);
    put_sprite(0, 1, 10, -2000000000, 45000, 100, 0, -1, t.px.data(), 32, 32);
    EXPECT_SAME_PIXELS(t, before);
    // Grown far past the target: the target is covered from inside the graph.
    put_sprite(0, 1, 16, 16, 1000, 2000000, 0, -1, t.px.data(), 32, 32);
    for (uint8_t c : t.px) EXPECT_TRUE(c >= 1 && c <= 64);
}

TEST(SpanRoutines, StepTextureCoordinatesAcrossTheSpan) {
    // A 4x2 texture; the span walks row 1 from column 3 back to column 0.
    const uint8_t tex[8] = {1, 2, 3, 4, 5, 0, 7, 8};
    uint8_t dst[6] = {50, 50, 50, 50, 50, 50};
    const int32_t ua = 3 * 65536 + 65535, va = 65536 + 10, ub = 0, vb = 65536 + 10;
    sp_scan(dst, 3, tex, 4, ua, va, ub, vb);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6), (std::vector<uint8_t>{8, 7, 50, 5, 50, 50}))
        << "len + 1 pixels, colour 0 skipped";
    uint8_t cut[4] = {50, 50, 50, 50};
    sp_scanc(cut, 3, 1, 2, tex, 4, ua, va, ub, vb);
    EXPECT_EQ(std::vector<uint8_t>(cut, cut + 4), (std::vector<uint8_t>{50, 5, 50, 50}))
        << "two steps skipped, count + 1 pixels: columns 1 and 0";

    std::vector<uint8_t> table(65536);
    for (int s = 0; s < 256; s++)
        for (int d = 0; d < 256; d++) table[size_t(s) * 256 + d] = test_ghost(s, d);
    uint8_t* saved = ghost;
    ghost = table.data();
    uint8_t mixed[4] = {50, 50, 50, 50};
    sp_scang(mixed, 3, tex, 4, ua, va, ub, vb);
    EXPECT_EQ(std::vector<uint8_t>(mixed, mixed + 4),
              (std::vector<uint8_t>{test_ghost(8, 50), test_ghost(7, 50), test_ghost(0, 50), test_ghost(5, 50)}));
    uint8_t mixed_cut[2] = {50, 50};
    sp_scancg(mixed_cut, 3, 0, 1, tex, 4, ua, va, ub, vb);
    EXPECT_EQ(mixed_cut[0], test_ghost(7, 50));
    EXPECT_EQ(mixed_cut[1], 50);
    ghost = saved;
}

}  // namespace
}  // namespace rendertest
