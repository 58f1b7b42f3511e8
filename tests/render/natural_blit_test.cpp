// Natural-size blits: every flag combination, inside the clip rectangle and
// cut on each edge, against the pixel-by-pixel model.
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

class NaturalBlit : public RenderTest {};

// Region 5 is the clip rectangle; the target is larger so that writes
// outside the rectangle would show.
constexpr Clip CLIP = {6, 4, 46, 30};

struct Place {
    const char* where;
    int32_t x, y;  // reference point position (reference point (2, 1))
};

TEST_F(NaturalBlit, EveryFlagCombinationAndEveryEdgeMatchesTheModel) {
    // Widths below, at and above one 16-pixel block, with transparent holes
    // placed asymmetrically so that every mirror shows.
    const int32_t widths[] = {5, 16, 21, 37};
    const Place places[] = {
        {"inside", 20, 12},          {"cut on the left", 7, 12},   {"cut on the right", 44, 12},
        {"cut at the top", 20, 5},   {"cut at the bottom", 20, 29}, {"cut on two sides", 5, 3},
        {"wholly outside", 100, 12}, {"just outside left", 2 - 40, 12},
    };
    for (int32_t w : widths) {
        Pic pic = numbered(w, 4, [](int x, int y) { return (x * 3 + y) % 5 == 0 || (x == 1 && y == 2); });
        add_graph(1, 7, pic, 2, 1);
        for (const Place& pl : places)
            for (int32_t flags = 0; flags < 8; flags++) {
                SCOPED_TRACE(std::string(pl.where) + ", width " + std::to_string(w) + ", flags " +
                             std::to_string(flags));
                region[5] = {CLIP.x0, CLIP.x1, CLIP.y0, CLIP.y1};
                Target got(60, 40), want(60, 40);
                put_sprite(1, 7, pl.x, pl.y, 0, 100, flags, 5, got.px.data(), got.w, got.h);
                model_natural(want, pic, pl.x, pl.y, 2, 1, flags, CLIP);
                EXPECT_SAME_PIXELS(got, want);
                int32_t cx = (flags & 1) ? w - 1 - 2 : 2, cy = (flags & 2) ? 4 - 1 - 1 : 1;
                EXPECT_EQ(drawn_box(), (Box{pl.x - cx, pl.y - cy, pl.x - cx + w - 1, pl.y - cy + 3}))
                    << "the drawn box is the whole graph's, even where it is cut";
            }
        clear_store();
    }
}

TEST_F(NaturalBlit, MirroringTurnsAboutTheReferencePoint) {
    // A 10x10 graph with reference point (0, 0) put at (5, 5) mirrored
    // covers columns -4..5: only 0..5 are written, from the graph's right.
    Pic pic = numbered(10, 10);
    add_graph(0, 1, pic, 0, 0);
    Target got(20, 20);
    Target before = got;
    put_sprite(0, 1, 5, 5, 0, 100, 1, -1, got.px.data(), got.w, got.h);
    EXPECT_EQ(drawn_box(), (Box{-4, 5, 5, 14}));
    for (int x = 0; x <= 5; x++) EXPECT_EQ(got.at(x, 5), pic.at(9 - (x + 4), 0)) << "column " << x;
    EXPECT_EQ(got.at(5, 5), pic.at(0, 0)) << "the reference pixel stays on (5, 5)";
    EXPECT_EQ(got.at(6, 5), before.at(6, 5));
}

TEST_F(NaturalBlit, SeeThroughMixesEveryPixelIncludingColourZero) {
    Pic pic = numbered(3, 2, [](int x, int y) { return x == 1 && y == 0; });
    add_graph(0, 1, pic, 0, 0);
    Target opaque(8, 8), mixed(8, 8);
    const Target before = opaque;
    put_sprite(0, 1, 2, 3, 0, 100, 0, -1, opaque.px.data(), 8, 8);
    put_sprite(0, 1, 2, 3, 0, 100, 4, -1, mixed.px.data(), 8, 8);
    EXPECT_EQ(opaque.at(3, 3), before.at(3, 3)) << "colour 0 is transparent";
    EXPECT_EQ(mixed.at(3, 3), test_ghost(0, before.at(3, 3))) << "but mixed in see-through mode";
    EXPECT_EQ(mixed.at(2, 4), test_ghost(pic.at(0, 1), before.at(2, 4)));
    EXPECT_EQ(opaque.at(2, 4), pic.at(0, 1));
}

TEST_F(NaturalBlit, AnEmptyClipRectangleDrawsNothingWhereverTheGraphLies) {
    Pic pic = numbered(6, 6);
    add_graph(0, 1, pic, 0, 0);
    // Width 0 at x = 20: a graph straddling that edge is not drawn.
    region[2] = {20, 20, 0, 30};
    for (int32_t x : {14, 17, 20}) {
        Target got(30, 30);
        const Target before = got;
        put_sprite(0, 1, x, 5, 0, 100, 0, 2, got.px.data(), 30, 30);
        EXPECT_SAME_PIXELS(got, before);
        EXPECT_EQ(drawn_box(), (Box{x, 5, x + 5, 10})) << "the box is still the graph's";
    }
}

TEST_F(NaturalBlit, WorkersDrawStraightIntoTheTargetGlobals) {
    // sp_normal trusts the caller; sp_cortado cuts with 64-bit sums, so a
    // graph near the int32 limit does not wrap back into view.
    Pic pic = numbered(4, 3);
    Target got(12, 10);
    aim_at(got, {0, 0, 12, 10});
    sp_normal(pic.px.data(), 2, 3, 4, 3, 3);
    // Top-left (2, 3) mirrored both ways is the model's reference point
    // (0, 0) placed at (2 + 3, 3 + 2).
    Target want_mirrored(12, 10);
    model_natural(want_mirrored, pic, 2 + 3, 3 + 2, 0, 0, 3, {0, 0, 12, 10});
    EXPECT_SAME_PIXELS(got, want_mirrored);
    Target far(12, 10);
    const Target before = far;
    aim_at(far, {0, 0, 12, 10});
    sp_cortado(pic.px.data(), INT32_MAX - 2, 3, 4, 3, 0);
    sp_cortado(pic.px.data(), 3, INT32_MIN + 1, 4, 3, 0);
    EXPECT_SAME_PIXELS(far, before);
}

}  // namespace
}  // namespace rendertest
