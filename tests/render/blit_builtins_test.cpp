// The region table and the built-ins that draw straight into buffers.
#include <initializer_list>

#include "library/builtins.h"
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

// Built-in numbers that call stores in v_function before running the matching handler.
enum : int32_t {
    B_DEFINE_REGION = 22, B_XPUT = 23, B_PUT = 24, B_PUT_SCREEN = 25, B_MAP_XPUT = 26, B_MAP_PUT = 27,
    B_PUT_PIXEL = 28, B_GET_PIXEL = 29, B_MAP_PUT_PIXEL = 30, B_MAP_GET_PIXEL = 31, B_GET_POINT = 32,
    B_CLEAR_SCREEN = 33, B_MAP_BLOCK_COPY = 63, B_SCREEN_COPY = 111,
};

// Arguments go into pila from index 1 with sp set to 1, and the built-in's result is read back
// from pila[1] after the handler returns.
int32_t call(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    v_function = number;
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
    return pila[1];
}
// ignore_errors is set to 0 afterwards rather than restored, so each test starts with errors
// enabled.
int32_t call_silenced(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    ignore_errors = 1;
    int32_t r = call(number, handler, args);
    ignore_errors = 0;
    return r;
}

// Runs the call inside EXPECT_RUNTIME_ERROR, which checks for runtime error n.
#define EXPECT_CALL_ERROR(n, number, handler, ...) \
    EXPECT_RUNTIME_ERROR(n, call(number, handler, {__VA_ARGS__}))

// A 320x200 screen whose background and frame are both busy.
class BlitBuiltins : public RenderTest {
   protected:
    // The screen size is set before the buffers are allocated so they fit 320x200. The background
    // copia2 is then filled from a fresh Target so every test compares against known pixels.
    void SetUp() override {
        RenderTest::SetUp();
        saved_w_ = vga_an;
        saved_h_ = vga_al;
        vga_an = 320;
        vga_al = 200;
        ASSERT_TRUE(alloc_screen_buffers());
        init_regions();
        Target bg(320, 200);
        std::memcpy(copia2, bg.px.data(), bg.px.size());
    }
    // Restores the saved screen size and reallocates the buffers for it before the base fixture
    // tears down.
    void TearDown() override {
        vga_an = saved_w_;
        vga_al = saved_h_;
        alloc_screen_buffers();
        RenderTest::TearDown();
    }
    // Returns a copy, so pixels drawn after this call never change a saved expectation.
    static Target background() {
        Target t(320, 200);
        std::memcpy(t.px.data(), copia2, t.px.size());
        return t;
    }
    // Copies width times height bytes of the graph's pixels.
    static Target map_pixels(const uint8_t* r) {
        Target t(graph_width(r), graph_height(r));
        std::memcpy(t.px.data(), graph_pixels(r), t.px.size());
        return t;
    }
    int32_t saved_w_ = 0, saved_h_ = 0;
};

// Clip lists x0, y0, x1, y1, while Region lists x0, x1, y0, y1: region[7] = {150, 200, 20, 60}
// matches the clip {150, 20, 200, 60}.
constexpr Clip SCREEN = {0, 0, 320, 200};

TEST_F(BlitBuiltins, DefineRegionCutsToTheScreenAndRefusesWhatLiesOutside) {
    struct Case {
        int32_t n, x, y, w, h, result;
        Region stored;
    } const cases[] = {
        {1, -10, -10, 50, 50, 1, {0, 40, 0, 40}},
        {2, 300, 190, 50, 50, 1, {300, 320, 190, 200}},
        {3, 320, 0, 10, 10, 1, {320, 320, 0, 10}},  // width 0: an empty region
        {31, 5, 6, 7, 8, 1, {5, 12, 6, 14}},
    };
    // Regions are cut to the screen: -10 with width 50 keeps 0 to 40. Region 3 starts at x 320, so
    // its width is 0 but it is still accepted.
    for (const Case& c : cases) {
        EXPECT_EQ(call(B_DEFINE_REGION, bi_define_region, {c.n, c.x, c.y, c.w, c.h}), c.result);
        EXPECT_EQ(region[c.n].x0, c.stored.x0);
        EXPECT_EQ(region[c.n].x1, c.stored.x1);
        EXPECT_EQ(region[c.n].y0, c.stored.y0);
        EXPECT_EQ(region[c.n].y1, c.stored.y1);
    }
    // A region entirely past the screen gives error 120. With number 40 and y 400 it is still 120,
    // so the place is checked before the number.
    EXPECT_CALL_ERROR(120, B_DEFINE_REGION, bi_define_region, 1, 400, 0, 10, 10);
    EXPECT_CALL_ERROR(120, B_DEFINE_REGION, bi_define_region, 40, 0, 400, 10, 10);  // before 108
    EXPECT_CALL_ERROR(108, B_DEFINE_REGION, bi_define_region, 32, 0, 0, 10, 10);
    EXPECT_CALL_ERROR(108, B_DEFINE_REGION, bi_define_region, -1, 0, 0, 10, 10);
    // When errors are ignored, define_region returns n after error 120 and 0 after 108, without
    // changing the stored region.
    const Region kept = region[1];
    EXPECT_EQ(call_silenced(B_DEFINE_REGION, bi_define_region, {1, 400, 0, 10, 10}), 1) << "n after 120";
    EXPECT_EQ(call_silenced(B_DEFINE_REGION, bi_define_region, {32, 0, 0, 10, 10}), 0) << "0 after 108";
    EXPECT_EQ(region[1].x1, kept.x1) << "nothing stored";
}

TEST_F(BlitBuiltins, GraphsDrawnWithAnEmptyRegionShowNothing) {
    add_graph(0, 1, numbered(8, 8), 0, 0);
    // Region 2 is empty, so an 8x8 graph at x 316 would reach the screen but must draw nothing,
    // whether rotated (45000) or scaled (250).
    call(B_DEFINE_REGION, bi_define_region, {2, 320, 0, 10, 10});
    const Target before = background();
    for (int32_t angle : {0, 45000})
        for (int32_t size : {100, 250}) call(B_XPUT, bi_xput, {0, 1, 316, 2, angle, size, 0, 2});
    EXPECT_SAME_PIXELS(background(), before);
}

TEST_F(BlitBuiltins, PutAndXputDrawOnTheBackground) {
    Pic pic = numbered(9, 7, [](int x, int y) { return x == y; });
    add_graph(4, 20, pic, 2, 3);
    Target want = background();
    // put returns the file number; the graph's control point (2, 3) is placed at (100, 50).
    EXPECT_EQ(call(B_PUT, bi_put, {4, 20, 100, 50}), 4);
    model_natural(want, pic, 100, 50, 2, 3, 0, SCREEN);
    EXPECT_SAME_PIXELS(background(), want);

    region[7] = {150, 200, 20, 60};
    // xput arguments: file, graph, x, y, angle, size, flags and region; here region 7 clips a
    // graph scaled to 180.
    EXPECT_EQ(call(B_XPUT, bi_xput, {4, 20, 152, 22, 0, 180, 7, 7}), 4);
    model_scaled(want, pic, 152, 22, 2, 3, 180, 7, {150, 20, 200, 60});
    EXPECT_SAME_PIXELS(background(), want);

    // With region -1 the rotated draw is expected to clip to the whole screen.
    EXPECT_EQ(call(B_XPUT, bi_xput, {4, 20, 250, 100, 70000, 120, 1, -1}), 4);
    model_rotated(want, pic, 250, 100, 2, 3, 70000, 120, 1, SCREEN);
    EXPECT_SAME_PIXELS(background(), want);

    // put clips to region 0.
    region[0] = {0, 102, 0, 200};
    // put takes no region argument and clips to region 0, which now ends at x 102.
    call(B_PUT, bi_put, {4, 20, 100, 150});
    model_natural(want, pic, 100, 150, 2, 3, 0, {0, 0, 102, 200});
    EXPECT_SAME_PIXELS(background(), want);

    // File 64 gives error 109; graph 21 is not loaded in file 4 and gives 121.
    EXPECT_CALL_ERROR(109, B_PUT, bi_put, 64, 1, 0, 0);
    EXPECT_CALL_ERROR(121, B_XPUT, bi_xput, 4, 21, 0, 0, 0, 100, 0, 0);
}

TEST_F(BlitBuiltins, PutScreenFillsTheBackgroundFromItsTopLeft) {
    Pic full = numbered(320, 200);
    add_graph(0, 1000, full, 100, 50);
    add_graph(0, 1001, full);
    for (int32_t code : {1000, 1001}) {
        // Setting the background to 77 first makes any pixel put_screen leaves unwritten show up.
        std::memset(copia2, 77, 320 * 200);
        // Graph 1000's control point (100, 50) does not move the picture: both graphs fill the
        // screen from its top left.
        EXPECT_EQ(call(B_PUT_SCREEN, bi_put_screen, {0, code}), 0);
        Target want(320, 200);
        want.px = full.px;
        EXPECT_SAME_PIXELS(background(), want) << "graph " << code;
    }
    // A small graph leaves colour 0 around it.
    Pic small = numbered(3, 2, [](int x, int y) { return x == 1 && y == 1; });
    // The small graph's control point (2, 1) is placed at (2, 1), so its top-left lands at (0, 0)
    // and the rest of the screen is expected at colour 0.
    add_graph(0, 1002, small, 2, 1);
    call(B_PUT_SCREEN, bi_put_screen, {0, 1002});
    Target want(320, 200);
    std::fill(want.px.begin(), want.px.end(), 0);
    model_natural(want, small, 2, 1, 2, 1, 0, SCREEN);
    EXPECT_SAME_PIXELS(background(), want);
}

TEST_F(BlitBuiltins, PutScreenChecksTheGraphBeforeClearing) {
    const Target before = background();
    struct Case {
        int32_t file, graph, error;
    } const cases[] = {{-3, 1, 109}, {0, 2000, 110}, {9, 1, 111}, {0, 1500, 121}};
    for (const Case& c : cases) {
        std::string line = "Error " + std::to_string(c.error) + " \\(put_screen\\)";
        // dup2 sends the error message from stdout to stderr, where EXPECT_EXIT matches it; each
        // error ends the process with code 26.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                call(B_PUT_SCREEN, bi_put_screen, {c.file, c.graph});
                std::exit(0);
            },
            ::testing::ExitedWithCode(26), line);
        // With errors ignored the bad graph must leave the background as it was, which shows the
        // graph is checked before anything is cleared.
        call_silenced(B_PUT_SCREEN, bi_put_screen, {c.file, c.graph});
        EXPECT_SAME_PIXELS(background(), before);
    }
    EXPECT_EQ(call(B_CLEAR_SCREEN, bi_clear_screen, {}), 0);
    for (uint8_t c : background().px) ASSERT_EQ(c, 0);
}

TEST_F(BlitBuiltins, MapPutDrawsIntoAnotherGraphClippedToIt) {
    Pic pic = numbered(6, 5, [](int x, int) { return x == 2; });
    Pic canvas = numbered(12, 10);
    // Adding 100 keeps the canvas colours apart from the picture drawn onto it.
    for (uint8_t& c : canvas.px) c = uint8_t(c + 100);
    add_graph(2, 5, pic, 1, 1);
    uint8_t* dest = add_graph(2, 6, canvas);
    Target want = map_pixels(dest);
    // map_put arguments: file, destination graph, source graph, x, y; it returns the file and
    // clips to the destination graph's 12x10.
    EXPECT_EQ(call(B_MAP_PUT, bi_map_put, {2, 6, 5, 9, 7}), 2);
    model_natural(want, pic, 9, 7, 1, 1, 0, {0, 0, 12, 10});
    EXPECT_SAME_PIXELS(map_pixels(dest), want);
    EXPECT_EQ(call(B_MAP_XPUT, bi_map_xput, {2, 6, 5, 0, 0, 0, 150, 3}), 2);
    model_scaled(want, pic, 0, 0, 1, 1, 150, 3, {0, 0, 12, 10});
    EXPECT_SAME_PIXELS(map_pixels(dest), want);
    EXPECT_EQ(call(B_MAP_XPUT, bi_map_xput, {2, 6, 5, 6, 5, -30000, 100, 4}), 2);
    model_rotated(want, pic, 6, 5, 1, 1, -30000, 100, 4, {0, 0, 12, 10});
    EXPECT_SAME_PIXELS(map_pixels(dest), want);

    // The destination is checked first, then the graph.
    EXPECT_CALL_ERROR(121, B_MAP_PUT, bi_map_put, 2, 7, 5, 0, 0);
    EXPECT_CALL_ERROR(110, B_MAP_PUT, bi_map_put, 2, 1000, 5, 0, 0);
    // Source graph 8 is missing: error 121. File 3 gives 111.
    EXPECT_CALL_ERROR(121, B_MAP_XPUT, bi_map_xput, 2, 6, 8, 0, 0, 0, 100, 0);
    EXPECT_CALL_ERROR(111, B_MAP_PUT, bi_map_put, 3, 6, 5, 0, 0);
}

TEST_F(BlitBuiltins, MapBlockCopyCopiesOnlyWhatExistsAndKeepsColourZeroTransparent) {
    Pic src = numbered(8, 6, [](int x, int y) { return x == 3 && y == 2; });
    Pic canvas = numbered(10, 9);
    for (uint8_t& c : canvas.px) c = uint8_t(c + 100);
    add_graph(1, 1, src);
    uint8_t* dest = add_graph(1, 2, canvas);
    struct Case {
        int32_t x, y, x0, y0, w, h;
    } const cases[] = {
        {1, 1, 2, 1, 4, 3},    // a block inside both
        {5, 4, 4, 2, 10, 10},  // reaching past the source and the destination
        {-2, -1, 0, 0, 5, 5},  // starting outside the destination
        {3, 3, -2, -2, 4, 4},  // starting outside the source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " from " + std::to_string(c.x0) + "," +
                     std::to_string(c.y0) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        Target want = map_pixels(dest);
        // Arguments: file, destination graph, x, y, source graph, x0, y0, w, h; the file number is
        // returned.
        EXPECT_EQ(call(B_MAP_BLOCK_COPY, bi_map_block_copy, {1, 2, c.x, c.y, 1, c.x0, c.y0, c.w, c.h}), 1);
        for (int j = 0; j < c.h; j++)
            for (int i = 0; i < c.w; i++) {
                int dx = c.x + i, dy = c.y + j, sx = c.x0 + i, sy = c.y0 + j;
                // The expected copy skips pixels outside either graph and keeps the canvas
                // wherever the source pixel is colour 0.
                if (!want.inside(dx, dy) || sx < 0 || sy < 0 || sx >= src.w || sy >= src.h) continue;
                if (src.at(sx, sy)) want.at(dx, dy) = src.at(sx, sy);
            }
        EXPECT_SAME_PIXELS(map_pixels(dest), want);
    }
    // File 64 gives 109, source 1000 gives 110, file 5 gives 111, and a missing source (3) or
    // destination (3) gives 121.
    EXPECT_CALL_ERROR(109, B_MAP_BLOCK_COPY, bi_map_block_copy, 64, 2, 0, 0, 1, 0, 0, 1, 1);
    EXPECT_CALL_ERROR(110, B_MAP_BLOCK_COPY, bi_map_block_copy, 1, 2, 0, 0, 1000, 0, 0, 1, 1);
    EXPECT_CALL_ERROR(111, B_MAP_BLOCK_COPY, bi_map_block_copy, 5, 2, 0, 0, 1, 0, 0, 1, 1);
    EXPECT_CALL_ERROR(121, B_MAP_BLOCK_COPY, bi_map_block_copy, 1, 2, 0, 0, 3, 0, 0, 1, 1);
    EXPECT_CALL_ERROR(121, B_MAP_BLOCK_COPY, bi_map_block_copy, 1, 3, 0, 0, 1, 0, 0, 1, 1);
}

TEST_F(BlitBuiltins, ScreenCopyScalesARegionOfTheFrameIntoAMap) {
    Target frame(320, 200);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) frame.at(x, y) = uint8_t((x * 7 + y * 3) & 255);
    std::memcpy(copia, frame.px.data(), frame.px.size());
    uint8_t* half = add_graph(0, 1000, numbered(160, 100));
    uint8_t* twice = add_graph(0, 1001, numbered(640, 400));
    // screen_copy arguments: region, file, graph, x, y, w, h. Region 0 covers the 320x200 frame in
    // copia, so a 160x100 block takes every second pixel and a 640x400 block repeats each pixel
    // 2x2.
    EXPECT_EQ(call(B_SCREEN_COPY, bi_screen_copy, {0, 0, 1000, 0, 0, 160, 100}), 0);
    EXPECT_EQ(call(B_SCREEN_COPY, bi_screen_copy, {0, 0, 1001, 0, 0, 640, 400}), 0);
    bool every_second = true, blocks = true;
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 160; x++) every_second &= graph_pixels(half)[y * 160 + x] == frame.at(2 * x, 2 * y);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++) blocks &= graph_pixels(twice)[y * 640 + x] == frame.at(x / 2, y / 2);
    EXPECT_TRUE(every_second) << "every second pixel of every second row";
    EXPECT_TRUE(blocks) << "each screen pixel a 2x2 block";

    // A region of 30x20 into a block at a negative place of a small map:
    // moved to (0, 0), cut to the map, colour 0 copied too.
    region[4] = {100, 130, 50, 70};
    // Zeroing 30 pixels of row 60 inside region 4 checks that colour 0 is copied rather than
    // skipped.
    std::memset(copia + 60 * 320 + 100, 0, 30);
    Pic small = numbered(12, 8);
    uint8_t* m = add_graph(0, 1002, small);
    // The 15x10 block at (-5, -3) is moved to (0, 0) and cut to the 12x8 map, and the 30x20 region
    // is spread over that cut size. The call returns the region number, 4.
    EXPECT_EQ(call(B_SCREEN_COPY, bi_screen_copy, {4, 0, 1002, -5, -3, 15, 10}), 4);
    Target want(12, 8);
    want.px = small.px;
    frame = Target(320, 200);
    std::memcpy(frame.px.data(), copia, frame.px.size());
    // Steps in 1/256 pixel: xs and ys are both 640, so column 11 samples 100 + (11 * 640 >> 8) =
    // 127 and row 7 samples 50 + 17 = 67.
    int32_t xs = int32_t(float(30 * 256) / float(12)), ys = int32_t(float(20 * 256) / float(8));
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 12; i++) want.at(i, j) = frame.at(100 + ((i * xs) >> 8), 50 + ((j * ys) >> 8));
    EXPECT_SAME_PIXELS(map_pixels(m), want);

    // Region 32 gives 108; missing graph 1003 gives 121.
    EXPECT_CALL_ERROR(108, B_SCREEN_COPY, bi_screen_copy, 32, 0, 1002, 0, 0, 1, 1);
    EXPECT_CALL_ERROR(121, B_SCREEN_COPY, bi_screen_copy, 0, 0, 1003, 0, 0, 1, 1);
}

TEST_F(BlitBuiltins, ScreenCopyOfNothingCopiesNothing) {
    Pic small = numbered(6, 6);
    uint8_t* m = add_graph(0, 1000, small);
    Target want(6, 6);
    want.px = small.px;
    // Each call has nothing to copy: a region with no width, a block starting at the map's right
    // edge, and a block of width 0.
    region[5] = {10, 10, 0, 10};  // no width
    call(B_SCREEN_COPY, bi_screen_copy, {5, 0, 1000, 0, 0, 6, 6});
    call(B_SCREEN_COPY, bi_screen_copy, {0, 0, 1000, 6, 0, 6, 6});   // no room left at x = 6
    call(B_SCREEN_COPY, bi_screen_copy, {0, 0, 1000, 0, 0, 0, 6});
    EXPECT_SAME_PIXELS(map_pixels(m), want);
}

TEST_F(BlitBuiltins, PixelsOfTheBackgroundAndOfMaps) {
    // put_pixel returns its x and stores only the colour's low byte, 0x34.
    EXPECT_EQ(call(B_PUT_PIXEL, bi_put_pixel, {10, 20, 0x1234}), 10);
    EXPECT_EQ(copia2[20 * 320 + 10], 0x34) << "the colour's low byte";
    EXPECT_EQ(call(B_GET_PIXEL, bi_get_pixel, {10, 20}), 0x34);
    const Target before = background();
    const std::pair<int32_t, int32_t> off_screen[] = {{-1, 0}, {320, 0}, {0, 200}, {0, -1}};
    // Off-screen writes change nothing, and off-screen reads return 0.
    for (auto [x, y] : off_screen) {
        call(B_PUT_PIXEL, bi_put_pixel, {x, y, 9});
        EXPECT_EQ(call(B_GET_PIXEL, bi_get_pixel, {x, y}), 0);
    }
    EXPECT_SAME_PIXELS(background(), before);
    EXPECT_EQ(call(B_GET_PIXEL, bi_get_pixel, {319, 199}), before.at(319, 199));

    uint8_t* m = add_graph(3, 4, numbered(5, 4));
    // map_put_pixel takes file, graph, x, y, colour and returns the file; 0x2FF is stored as 0xFF.
    EXPECT_EQ(call(B_MAP_PUT_PIXEL, bi_map_put_pixel, {3, 4, 4, 3, 0x2FF}), 3);
    EXPECT_EQ(graph_pixels(m)[3 * 5 + 4], 0xFF);
    EXPECT_EQ(call(B_MAP_GET_PIXEL, bi_map_get_pixel, {3, 4, 4, 3}), 0xFF);
    EXPECT_EQ(call(B_MAP_GET_PIXEL, bi_map_get_pixel, {3, 4, 1, 2}), 12);
    Target map_before = map_pixels(m);
    const std::pair<int32_t, int32_t> off_map[] = {{5, 0}, {0, 4}, {-1, 1}};
    // Off-map writes are dropped and off-map reads give 0, both at the edges (5, 0) and (0, 4) and
    // at negative x.
    for (auto [x, y] : off_map) {
        call(B_MAP_PUT_PIXEL, bi_map_put_pixel, {3, 4, x, y, 1});
        EXPECT_EQ(call(B_MAP_GET_PIXEL, bi_map_get_pixel, {3, 4, x, y}), 0);
    }
    EXPECT_SAME_PIXELS(map_pixels(m), map_before);
    // Graph 5 is missing in file 3 and gives 121; file 6 gives 111. With errors ignored the read
    // returns 0.
    EXPECT_CALL_ERROR(121, B_MAP_GET_PIXEL, bi_map_get_pixel, 3, 5, 0, 0);
    EXPECT_CALL_ERROR(111, B_MAP_PUT_PIXEL, bi_map_put_pixel, 6, 4, 0, 0, 1);
    EXPECT_EQ(call_silenced(B_MAP_GET_PIXEL, bi_map_get_pixel, {3, 5, 0, 0}), 0);
}

TEST_F(BlitBuiltins, GetPointStoresTheControlPointAsSigned16Bit) {
    uint8_t* r = alloc_map_record(4, 4, 2);
    const uint16_t points[4] = {3, 2, 65535, 40000};
    // Point 0 is (3, 2) and point 1 is (65535, 40000); only points 0 and 1 exist in this record.
    std::memcpy(graph_points(r), points, sizeof points);
    // The record is put straight into the code table, so the entry is cleared after it is freed
    // and later lookups cannot reach freed memory.
    g[0].code_table[1000] = r;
    constexpr int32_t AX = 5000, AY = 5001;
    mem[AX] = mem[AY] = 99;
    EXPECT_EQ(call(B_GET_POINT, bi_get_point, {0, 1000, 0, AX, AY}), 0);
    EXPECT_EQ(mem[AX], 3);
    EXPECT_EQ(mem[AY], 2);
    call(B_GET_POINT, bi_get_point, {0, 1000, 1, AX, AY});
    // The values are read as signed 16-bit: 65535 becomes -1 and 40000 becomes -25536.
    EXPECT_EQ(mem[AX], -1) << "an undefined point";
    EXPECT_EQ(mem[AY], 40000 - 65536);
    mem[AX] = mem[AY] = 99;
    // Points 2 and -1 do not exist: the call returns 0 and leaves both words at 99.
    EXPECT_EQ(call(B_GET_POINT, bi_get_point, {0, 1000, 2, AX, AY}), 0);
    EXPECT_EQ(call(B_GET_POINT, bi_get_point, {0, 1000, -1, AX, AY}), 0);
    EXPECT_EQ(mem[AX], 99) << "a point the graph does not have stores nothing";
    // An address outside the game's memory is not written.
    EXPECT_EQ(call(B_GET_POINT, bi_get_point, {0, 1000, 0, -5, int32_t(mem_limit)}), 0);
    // Graph 1001 is not loaded: error 121, or 0 when errors are ignored.
    EXPECT_CALL_ERROR(121, B_GET_POINT, bi_get_point, 0, 1001, 0, AX, AY);
    EXPECT_EQ(call_silenced(B_GET_POINT, bi_get_point, {0, 1001, 0, AX, AY}), 0);
    free_map_record(r);
    g[0].code_table[1000] = nullptr;
}

}  // namespace
}  // namespace rendertest
