// put_sprite: errors, regions clamped to the target, the target put back.
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

// Tests put_sprite, which draws a graph into a buffer the caller passes in, with its width and
// height, instead of the screen. The tests check the error codes for bad files and codes and the
// order they are checked in, and silenced or switched-off reporting. They also check how region
// numbers and region rectangles are clamped to the buffer, that copia, vga_an and vga_al point
// back at the screen after each call, and how the reference point is chosen. A reported error ends
// the process with exit code 26 and the text "Error N", so these cases run in death tests.
class PutSprite : public RenderTest {};

// Order of checks, as the cases show: a file outside 0..63 gives 109 whatever the code; code 0 or
// 2000 gives 110, and so does 1000 in file 2, since codes from 1000 exist only in file 0; file 5,
// with no table, gives 110 for code 0 and 111 for 999; a code missing from a loaded file gives
// 121.
TEST_F(PutSprite, ErrorsComeInTheirOrderAndLeaveTheTargetUntouched) {
    Pic pic = numbered(3, 3);
    add_graph(0, 1500, pic);
    add_graph(2, 999, pic);
    struct Case {
        int32_t file, graph, error;
    } const cases[] = {
        {-1, 1, 109}, {64, 1, 109},  {0, 0, 110},   {0, 2000, 110}, {2, 1000, 110},
        {5, 0, 110},  {5, 999, 111}, {0, 1499, 121}, {2, 998, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file " + std::to_string(c.file) + " graph " + std::to_string(c.graph));
        Target t(10, 10);
        const Target before = t;
        std::string expected = "Error " + std::to_string(c.error) + " ";
        // stdout is joined to stderr because EXPECT_EXIT matches its pattern against stderr; the
        // report must end the process with code 26.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                put_sprite(c.file, c.graph, 5, 5, 0, 100, 0, -1, t.px.data(), 10, 10);
                std::exit(0);
            },
            ::testing::ExitedWithCode(26), expected);
        // Silenced, the same call draws nothing and keeps the screen target.
        ignore_errors = 1;
        // copia is read once errors are silenced; after the failed call it must hold this value
        // again, so the error path also undoes the redirection to t.
        uint8_t* screen = copia;
        put_sprite(c.file, c.graph, 5, 5, 0, 100, 0, -1, t.px.data(), 10, 10);
        ignore_errors = 0;
        EXPECT_SAME_PIXELS(t, before);
        EXPECT_EQ(copia, screen);
    }
    // Codes 1000..1999 exist only in file 0.
    Target t(10, 10);
    // max_grf follows the file of the last call: 2000 for file 0 and 1000 for file 2.
    put_sprite(0, 1500, 5, 5, 0, 100, 0, -1, t.px.data(), 10, 10);
    EXPECT_EQ(max_grf, 2000);
    put_sprite(2, 999, 5, 5, 0, 100, 0, -1, t.px.data(), 10, 10);
    EXPECT_EQ(max_grf, 1000);
}

TEST_F(PutSprite, SilencedErrorsDrawNothingWhenTheCallerSwitchedReportingOff) {
    // The mouse pointer is drawn with reporting off: a missing graph is
    // no error then.
    v_function = -1;
    Target t(10, 10);
    const Target before = t;
    // File 7 has no graphs, which with reporting on gives error 111, as file 5 does above.
    put_sprite(7, 3, 5, 5, 0, 100, 0, -1, t.px.data(), 10, 10);
    EXPECT_SAME_PIXELS(t, before);
    v_function = 0;
}

TEST_F(PutSprite, RegionsAreClampedToTheTarget) {
    // Region 0 is the whole 320x200 screen; a 20x20 map clamps it to itself.
    Pic pic = numbered(8, 8);
    add_graph(0, 1, pic, 0, 0);
    region[0] = {0, 320, 0, 200};
    Target map(20, 20), want(20, 20);
    put_sprite(0, 1, 15, 14, 0, 100, 0, 0, map.px.data(), 20, 20);
    model_natural(want, pic, 15, 14, 0, 0, 0, {0, 0, 20, 20});
    EXPECT_SAME_PIXELS(map, want);
    // clipx1 and clipy1 are left at the map's size, so region 0 was cut from 320x200 to 20x20; the
    // graph at (15, 14) would otherwise reach (22, 21).
    EXPECT_EQ(clipx1, 20);
    EXPECT_EQ(clipy1, 20);
}

TEST_F(PutSprite, RegionNumbersOutsideTheTableClipToTheWholeTarget) {
    Pic pic = numbered(6, 6);
    add_graph(0, 1, pic, 0, 0);
    // Region 0 is made small so that a fallback to it would show as missing pixels.
    region[0] = {2, 4, 2, 4};
    for (int32_t n : {-1, 32, 1000, INT32_MIN}) {
        Target got(12, 12), want(12, 12);
        put_sprite(0, 1, 8, 8, 0, 100, 0, n, got.px.data(), 12, 12);
        model_natural(want, pic, 8, 8, 0, 0, 0, {0, 0, 12, 12});
        EXPECT_SAME_PIXELS(got, want) << "region " << n;
    }
}

TEST_F(PutSprite, ARegionBesideTheTargetIsNoErrorAndKeepsTheDrawnBox) {
    Pic pic = numbered(4, 4);
    add_graph(0, 1, pic, 0, 0);
    region[3] = {30, 40, 0, 10};  // right of a 20-wide map
    region[4] = {0, 10, -20, -5};  // above it
    Target map(20, 20);
    const Target before = map;
    // Preset to values no drawing here would produce, so any write to the drawn box is seen.
    x0s = 111, y0s = 112, x1s = 113, y1s = 114;
    put_sprite(0, 1, 1, 1, 0, 100, 0, 3, map.px.data(), 20, 20);
    put_sprite(0, 1, 1, 1, 0, 100, 0, 4, map.px.data(), 20, 20);
    EXPECT_SAME_PIXELS(map, before);
    EXPECT_EQ(drawn_box(), (Box{111, 112, 113, 114}));
    // Even a missing graph is not reported then: the region is looked at first.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            put_sprite(0, 77, 1, 1, 0, 100, 0, 3, map.px.data(), 20, 20);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PutSprite, TheTargetIsRedirectedForOneCallOnly) {
    Pic pic = numbered(2, 2);
    add_graph(0, 1, pic, 0, 0);
    Target screen(30, 20), map(5, 5);
    aim_at(screen, {0, 0, 30, 20});
    const Target before = screen;
    put_sprite(0, 1, 1, 1, 0, 100, 0, -1, map.px.data(), 5, 5);
    // After drawing into the 5x5 map, copia, vga_an and vga_al point back at the 30x20 screen.
    EXPECT_EQ(copia, screen.px.data());
    EXPECT_EQ(vga_an, 30);
    EXPECT_EQ(vga_al, 20);
    EXPECT_SAME_PIXELS(screen, before);
    // Reference point (0, 0) lands at (1, 1): map (1, 1) gets colour 1 and (2, 2) gets 1 + (1 + 1
    // * 2) = 4.
    EXPECT_EQ(map.at(1, 1), 1);
    EXPECT_EQ(map.at(2, 2), 4);
}

TEST_F(PutSprite, TheReferencePointIsControlPointZeroOrTheCentre) {
    Pic pic = numbered(5, 4);
    add_graph(0, 1, pic, 3, 1);
    add_graph(0, 2, pic);          // no control points: centre (2, 2)
    add_graph(0, 3, pic, 65535, 1);  // point 0 undefined: centre too
    Target t(20, 20);
    put_sprite(0, 1, 10, 10, 0, 100, 0, -1, t.px.data(), 20, 20);
    // Worked: a 5x4 graph with point (3, 1) at (10, 10) spans (7, 9) to (11, 12); without a point,
    // the centre (5 / 2, 4 / 2) = (2, 2) gives (8, 8) to (12, 11).
    EXPECT_EQ(drawn_box(), (Box{7, 9, 11, 12}));
    put_sprite(0, 2, 10, 10, 0, 100, 0, -1, t.px.data(), 20, 20);
    EXPECT_EQ(drawn_box(), (Box{8, 8, 12, 11}));
    put_sprite(0, 3, 10, 10, 0, 100, 0, -1, t.px.data(), 20, 20);
    EXPECT_EQ(drawn_box(), (Box{8, 8, 12, 11}));
}

}  // namespace
}  // namespace rendertest
