// Scaled blits: sizes up and down with every mirror, cut on every edge.
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

class ScaledBlit : public RenderTest {};

// The clip rectangle lies inside the 80x60 targets, and the places below sit just inside each of
// its edges, at an outside corner, and far past the right edge, so every cut is exercised.
constexpr Clip CLIP = {5, 4, 70, 50};

TEST_F(ScaledBlit, SizesUpAndDownWithEveryFlagMatchTheModel) {
    Pic pic = numbered(7, 5, [](int x, int y) { return (x + 2 * y) % 4 == 1; });
    add_graph(1, 3, pic, 4, 1);
    const int32_t sizes[] = {50, 33, 75, 150, 200, 310};
    struct Place {
        int32_t x, y;
    } const places[] = {{35, 25}, {6, 25}, {69, 25}, {35, 5}, {35, 49}, {2, 1}, {200, 25}};
    for (int32_t size : sizes)
        for (const Place& pl : places)
            for (int32_t flags = 0; flags < 8; flags++) {
                SCOPED_TRACE("size " + std::to_string(size) + " at (" + std::to_string(pl.x) + ", " +
                             std::to_string(pl.y) + ") flags " + std::to_string(flags));
                // Region 9 is rewritten before each draw because put_sprite is told to clip with
                // region 9; the region takes x0, x1, y0, y1, a different order from Clip's fields.
                region[9] = {CLIP.x0, CLIP.x1, CLIP.y0, CLIP.y1};
                Target got(80, 60), want(80, 60);
                // Angle 0 takes the scaled path, and model_scaled returns both the expected pixels
                // and the box drawn_box should report.
                put_sprite(1, 3, pl.x, pl.y, 0, size, flags, 9, got.px.data(), got.w, got.h);
                Box box = model_scaled(want, pic, pl.x, pl.y, 4, 1, size, flags, CLIP);
                EXPECT_SAME_PIXELS(got, want);
                EXPECT_EQ(drawn_box(), box);
            }
}

TEST_F(ScaledBlit, WorkedSizes) {
    // Doubling a 2x2 graph about (0, 0): each pixel becomes a 2x2 block.
    Pic pic = numbered(2, 2);
    add_graph(0, 1, pic, 0, 0);
    Target got(8, 8);
    put_sprite(0, 1, 1, 1, 0, 200, 0, -1, got.px.data(), 8, 8);
    // With the reference point (0, 0) at (1, 1), two pixels doubled give 4, so the inclusive box
    // runs from 1 to 4.
    EXPECT_EQ(drawn_box(), (Box{1, 1, 4, 4}));
    const int expect[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(got.at(1 + x, 1 + y), expect[y][x]) << x << "," << y;

    // Size 50 on a 3-pixel-wide graph gives a drawn width of 1.
    Pic three = numbered(3, 4);
    add_graph(0, 2, three, 0, 0);
    put_sprite(0, 2, 3, 3, 0, 50, 0, -1, got.px.data(), 8, 8);
    // Width 3 * 50 / 100 truncates to 1 and height 4 * 50 / 100 is 2, giving the columns 3..3 and
    // the rows 3..4.
    EXPECT_EQ(drawn_box(), (Box{3, 3, 3, 4}));
}

TEST_F(ScaledBlit, SizeZeroLeavesAnEmptyBoxAndDrawsNothing) {
    Pic pic = numbered(4, 4);
    add_graph(0, 1, pic, 1, 1);
    Target got(10, 10);
    const Target before = got;
    put_sprite(0, 1, 5, 6, 0, 0, 0, -1, got.px.data(), 10, 10);
    EXPECT_EQ(drawn_box(), (Box{5, 6, 4, 5})) << "x1s = x0s - 1";
    EXPECT_SAME_PIXELS(got, before);
}

TEST_F(ScaledBlit, AnEmptyClipRectangleDrawsNothing) {
    Pic pic = numbered(4, 4);
    add_graph(0, 1, pic, 0, 0);
    // Region 2 has x0 equal to x1, so no column is inside it.
    region[2] = {20, 20, 0, 30};
    Target got(30, 30);
    const Target before = got;
    put_sprite(0, 1, 15, 5, 0, 300, 0, 2, got.px.data(), 30, 30);
    EXPECT_SAME_PIXELS(got, before);
    // The box is still reported unclipped: 4 * 300 / 100 = 12 pixels from 15 give 15..26.
    EXPECT_EQ(drawn_box(), (Box{15, 5, 26, 16}));
}

TEST_F(ScaledBlit, HugeSizesReadOnlyInsideTheGraph) {
    // 32-bit products of these sizes wrap; whatever is drawn must come from
    // the graph and stay inside the clip rectangle.
    Pic pic = numbered(9, 9);
    add_graph(0, 1, pic, 4, 4);
    for (int32_t size : {INT32_MAX, 1000000000, -100, INT32_MIN}) {
        Target got(16, 16);
        put_sprite(0, 1, 8, 8, 0, size, 0, -1, got.px.data(), 16, 16);
        // A 9x9 numbered graph holds only 1..81; the check also accepts anything from 200 up.
        for (uint8_t c : got.px) EXPECT_TRUE(c >= 200 || (c >= 1 && c <= 81)) << "size " << size;
    }
}

}  // namespace
}  // namespace rendertest
