// Mode-7 planes: the floor against a pixel-by-pixel model of its rule, the
// worked example of the projection, processes standing on the floor seen
// from four directions, distance order, angle tables, and the built-ins
// with their errors.
#include <cmath>
#include <initializer_list>
#include <optional>

#include "library/builtins.h"
#include "library/maths.h"
#include "render/mode7.h"
#include "runtime/image_layout.h"
#include "runtime/scheduler.h"
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

constexpr int32_t SW = 320, SH = 200;
constexpr int32_t P = 200001, LEN = 40, PROCESSES = 5;
constexpr int32_t TABLE = 210000;
enum : int32_t { B_START_MODE7 = 54, B_STOP_MODE7 = 55 };

int32_t call(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    v_function = number;
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
    return pila[1];
}

// Colours that tell map positions apart (0 included: the floor writes it).
uint8_t map_colour(int x, int y) { return uint8_t((x * 7 + y * 13) % 251); }
uint8_t pattern_colour(int x, int y) { return uint8_t(251 + (x + y) % 5); }
Pic painted(int32_t w, int32_t h, uint8_t (*colour)(int, int)) {
    Pic p = numbered(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p.px[size_t(y) * w + x] = colour(x, y);
    return p;
}

class Mode7 : public RenderTest {
   protected:
    Target screen{SW, SH};
    const int32_t cam = P;

    void SetUp() override {
        RenderTest::SetUp();
        init_sin_cos();
        aim_at(screen, {0, 0, SW, SH});
        init_regions();
        table_.emplace(P, LEN, PROCESSES);
        for (int i = 0; i < PROCESSES; i++) mem[rec(i) + L_scale] = 100;
        mem[cam + L_status] = ST_ALIVE;
        std::memset(mem + G_m7, 0, 70 * sizeof(int32_t));
        for (auto& m : im7) m = {};
        for (auto& m : m7_plane) m = {};
    }
    void TearDown() override {
        for (auto& m : im7) m = {};
        for (auto& m : m7_plane) m = {};
        table_.reset();
        RenderTest::TearDown();
    }
    static int32_t rec(int i) { return P + i * LEN; }
    static int32_t* record(int n) { return mem + G_m7 + M7_RECORD_WORDS * n; }
    static int32_t start(int32_t n, int32_t map, int32_t pattern, int32_t region_n, int32_t horizon) {
        return call(B_START_MODE7, bi_start_mode7, {n, 0, map, pattern, region_n, horizon});
    }
    // Plane n follows the camera process with these settings.
    void camera(int n, int32_t height, int32_t distance, int32_t focus, int32_t x, int32_t y, int32_t rotation) {
        record(n)[1] = cam;
        record(n)[2] = height;
        record(n)[3] = distance;
        record(n)[5] = focus;
        mem[cam + L_pos_x] = x;
        mem[cam + L_pos_y] = y;
        mem[cam + L_rotation] = rotation;
    }
    // A process of plane n standing at (x, y) on the map.
    static void stander(int i, int32_t graph, int32_t x, int32_t y) {
        int32_t p = rec(i);
        mem[p + L_status] = ST_ALIVE;
        mem[p + L_coord_space] = 2;
        mem[p + L_graphic] = graph;
        mem[p + L_pos_x] = x;
        mem[p + L_pos_y] = y;
    }

   private:
    std::optional<BlankProcessTable> table_;
};

// ---- The floor ----

// The rule, one pixel at a time, in 32-bit wrapping arithmetic.
void model_floor(Target& t, const Pic& map, const Pic* pattern, uint8_t backdrop, const Mode7Runtime& win,
                 int32_t horizon, int32_t focus, int32_t mx, int32_t h, int32_t my, int32_t ai) {
    if (h == 0) return;
    uint32_t W = uint32_t(win.an), K = uint32_t(int32_t(uint32_t(focus) * W) / 320), half = W / 2;
    for (int32_t r = 0; r < win.al; r++) {
        int32_t tt = int32_t(uint32_t(horizon) - uint32_t(r) - 1u);
        if (!(h > 0 ? tt < 0 : tt > 0)) continue;
        int64_t dist64 = -int64_t(h) / tt;
        int32_t dist = int32_t(uint32_t(uint64_t(dist64)));
        uint32_t ux = uint32_t(uint64_t(int64_t(seno[ai]) * dist >> 24));
        uint32_t uy = uint32_t(uint64_t(int64_t(coseno[ai]) * dist >> 24));
        uint32_t X = uint32_t(mx) + K * uy - half * ux, Y = uint32_t(my) - K * ux - half * uy;
        for (int32_t i = 0; i < win.an; i++, X += ux, Y += uy) {
            int32_t px = int32_t(X) >> 16, py = int32_t(Y) >> 16;
            uint8_t c = backdrop;
            if (px >= 0 && px < map.w && py >= 0 && py < map.h)
                c = map.at(px, py);
            else if (pattern)
                c = pattern->at(px & (pattern->w - 1), py & (pattern->h - 1));
            if (t.inside(int64_t(win.x) + i, int64_t(win.y) + r)) t.at(win.x + i, win.y + r) = c;
        }
    }
}

struct Rng {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u, s >> 8; }
    int32_t in(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

class FloorMatchesTheRule : public Mode7, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(FloorMatchesTheRule, ForRandomCamerasWindowsAndMaps) {
    Rng r{GetParam()};
    Pic map = painted(r.in(1, 90), r.in(1, 90), map_colour);
    Pic pattern = painted(1 << r.in(0, 4), 1 << r.in(0, 4), pattern_colour);
    add_graph(0, 1, map);
    add_graph(0, 2, pattern);
    const bool with_pattern = r.in(0, 1) == 1;
    int32_t w = r.in(1, 200), h = r.in(1, 150);
    int32_t x0 = r.in(-40, SW - 1), y0 = r.in(-40, SH - 1);  // windows may reach past the screen
    region[2] = {x0, x0 + w, y0, y0 + h};
    ASSERT_EQ(start(0, 1, with_pattern ? 2 : 0, 2, r.in(-20, h + 20)), 0);
    record(0)[5] = r.in(0, 1) ? r.in(1, 600) : r.in(-100000, 100000);
    record(0)[6] = r.in(0, 255);
    for (int view = 0; view < 20; view++) {
        int32_t mx = r.in(0, 3) ? r.in(-100, 200) * 65536 + r.in(0, 65535) : int32_t(r.next() << 8);
        int32_t my = r.in(0, 3) ? r.in(-100, 200) * 65536 + r.in(0, 65535) : int32_t(r.next() << 8);
        // camera_height * 16384, wrapping for the tallest cameras as the runtime's product does
        int32_t camera_height = (r.in(0, 1) ? 1 : -1) * (r.in(0, 3) ? r.in(1, 200) : r.in(1, 300000));
        int32_t height = int32_t(uint32_t(camera_height) * 16384u);
        int32_t ai = r.in(0, 4096);
        Target want(SW, SH);
        std::copy(want.px.begin(), want.px.end(), screen.px.begin());
        model_floor(want, map, with_pattern ? &pattern : nullptr, uint8_t(record(0)[6]), im7[0], record(0)[4],
                    record(0)[5], mx, height, my, ai);
        pinta_modo7(0, mx, height, my, ai);
        ASSERT_EQ(first_difference(screen, want), "")
            << "view " << view << " at " << mx << ", " << my << " height " << height << " angle " << ai;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FloorMatchesTheRule, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u));

TEST_F(Mode7, TheWorkedExampleOfTheProjection) {
    // Height 32, focus 256, a 320-pixel window, horizon 100, the camera at
    // (100, 100) facing +x (its right hand is +y).
    Pic map = painted(256, 256, map_colour), pattern = painted(16, 16, pattern_colour);
    add_graph(0, 1, map);
    add_graph(0, 2, pattern);
    ASSERT_EQ(start(0, 1, 2, 0, 100), 0);
    camera(0, 32, 0, 256, 100, 100, 0);
    Target before = screen;
    pinta_m7(0);
    for (int x = 0; x < SW; x++) {
        // Row 100 (t = -1): 2048 pixels ahead, one step of 8 map pixels
        // per column, far off the map: the pattern.
        EXPECT_EQ(screen.at(x, 100), pattern.at((100 + 2048) & 15, (100 - 1280 + 8 * x) & 15)) << x;
        // Row 131 (t = -32): 64 ahead, 40 to either side, 4 columns per
        // map pixel.
        EXPECT_EQ(screen.at(x, 131), map.at(164, 60 + x / 4)) << x;
        // Rows above the horizon keep what lay behind the plane.
        for (int y = 0; y < 100; y++) ASSERT_EQ(screen.at(x, y), before.at(x, y));
    }
}

// A process standing on a marked pixel is drawn with its foot on that
// pixel of the floor, from whichever side the camera looks: the floor is
// walked from the camera's own position.
TEST_F(Mode7, AProcessStandsOnItsPixelOfTheFloorFromEveryDirection) {
    constexpr int32_t MARK = 240, MX = 120, MY = 130;
    Pic map = painted(256, 256, [](int, int) { return uint8_t(3); });
    for (int y = MY - 1; y <= MY + 1; y++)
        for (int x = MX - 1; x <= MX + 1; x++) map.px[size_t(y) * 256 + x] = MARK;
    add_graph(0, 1, map);
    Pic clear = numbered(4, 4, [](int, int) { return true; });  // draws nothing, stands on (2, 3)
    add_graph(0, 2, clear);
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    struct Look {
        int32_t rotation, fx, fy;  // facing, and the map step ahead
    } looks[] = {{0, 1, 0}, {90000, 0, -1}, {180000, -1, 0}, {270000, 0, 1}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.rotation);
        // The camera process stands 20 behind the mark, the camera 20 more.
        camera(0, 32, 20, 256, MX - 20 * l.fx, MY - 20 * l.fy, l.rotation);
        stander(1, 2, MX, MY);
        x1s = -1;
        pinta_m7(0);
        EXPECT_NEAR(mem[rec(1) + L_view_depth], 40 * 16, 1);
        EXPECT_NEAR(mem[rec(1) + L_view_side], 0, 1);
        ASSERT_NE(x1s, -1) << "the process was drawn";
        // Its foot: the window's centre column, and the row horizon + D
        // with W' = 256 * 320 / 20 = 4096 and A = 32.
        int32_t u = mem[rec(1) + L_view_depth];
        int32_t foot_x = 160, foot_y = 100 + (32 - (u - 4096) * 32 / u) / 4;
        EXPECT_EQ(x0s + 3, foot_x) << "the reference point (2, 3) at 160 %";
        EXPECT_EQ(y0s + 4, foot_y);
        EXPECT_EQ(screen.at(foot_x, foot_y), MARK) << "foot at " << foot_x << ", " << foot_y;
    }
}

TEST_F(Mode7, PositionDivisorsDivideTheCameraAndTheProcesses) {
    // The same scene as positions divided by 3 (camera) and 5 (process):
    // the same floor, the same process box.
    Pic map = painted(256, 256, map_colour);
    add_graph(0, 1, map);
    add_graph(0, 2, numbered(4, 4));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    camera(0, 32, 20, 256, 60, 90, 30000);
    stander(1, 2, 110, 70);
    pinta_m7(0);
    const Target plain = screen;
    const int32_t side = mem[rec(1) + L_view_side], depth = mem[rec(1) + L_view_depth];
    camera(0, 32, 20, 256, 180, 270, 30000);
    mem[cam + L_coord_denominator] = 3;
    stander(1, 2, 550, 350);
    mem[rec(1) + L_coord_denominator] = 5;
    pinta_m7(0);
    EXPECT_EQ(first_difference(screen, plain), "");
    EXPECT_EQ(mem[rec(1) + L_view_side], side);
    EXPECT_EQ(mem[rec(1) + L_view_depth], depth);
}

TEST_F(Mode7, ViewSideIsPositiveToTheCamerasRight) {
    add_graph(0, 1, painted(64, 64, map_colour));
    add_graph(0, 2, numbered(1, 1));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    camera(0, 32, 0, 256, 0, 0, 0);  // facing +x: its right hand is +y
    for (int32_t y : {10, -10}) {
        stander(1, 2, 40, y);
        pinta_m7(0);
        // 10 pixels aside at 40 ahead: 160 sixteenths, K * 10 / 40 = 64 columns.
        EXPECT_NEAR(mem[rec(1) + L_view_side], 16 * y, 1);
        EXPECT_NEAR(x0s, 160 + 64 * y / 10, 1);
    }
}

TEST_F(Mode7, TheCameraRotationIsNormalisedInPlace) {
    add_graph(0, 1, painted(8, 8, map_colour));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    struct Case {
        int32_t given, kept;
    } cases[] = {{450000, 90000}, {-90000, 270000}, {360000, 360000}, {720000, 360000}, {-360000, 0},
                 {INT32_MAX, INT32_MAX % 360000}, {INT32_MIN, INT32_MIN % 360000 + 360000}};
    for (const Case& c : cases) {
        camera(0, 32, 0, 256, 4, 4, c.given);
        pinta_m7(0);
        EXPECT_EQ(mem[cam + L_rotation], c.kept) << c.given;
    }
}

TEST_F(Mode7, ViewDepthSaysWhatIsShown) {
    add_graph(0, 1, painted(64, 64, map_colour));
    add_graph(0, 2, numbered(4, 4));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    camera(0, 32, 0, 256, 1000, 1000, 0);  // facing +x
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t depth_lo, depth_hi;  // view_depth expected within
        bool drawn;
    } cases[] = {
        {"at the camera", 1000, 1000, 0, 0, false},
        {"more than 2800 away in the sum of the axes", 1000 + 1401, 1000 - 1400, 0, 0, false},
        {"2800 away in the sum", 1000 + 1400, 1000 - 1400, 1400 * 16 - 1, 1400 * 16, true},
        {"behind", 1000 - 50, 1000, -800, -799, false},
        {"1 pixel ahead: 16 sixteenths", 1001, 1000, 16, 16, false},
        {"2 pixels ahead", 1002, 1000, 32, 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stander(1, 2, c.x, c.y);
        x1s = -1;
        pinta_m7(0);
        EXPECT_GE(mem[rec(1) + L_view_depth], c.depth_lo);
        EXPECT_LE(mem[rec(1) + L_view_depth], c.depth_hi);
        EXPECT_EQ(x1s != -1, c.drawn);
    }
    // Asleep, or in another plane: not shown.
    mem[rec(1) + L_status] = ST_ASLEEP;
    pinta_m7(0);
    EXPECT_EQ(mem[rec(1) + L_view_depth], 0);
    mem[rec(1) + L_status] = ST_ALIVE;
    mem[rec(1) + L_plane_mask] = 0b10;
    pinta_m7(0);
    EXPECT_EQ(mem[rec(1) + L_view_depth], 0);
}

TEST_F(Mode7, FarthestFirstThenDeeperThenRecordOrder) {
    add_graph(0, 1, painted(64, 64, map_colour));
    Pic a = numbered(6, 6), b = numbered(6, 6);
    for (auto& c : a.px) c = 100;
    for (auto& c : b.px) c = 101;
    add_graph(0, 2, a);
    add_graph(0, 3, b);
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    camera(0, 32, 0, 256, 0, 0, 0);
    // Two at the same spot: the deeper one goes behind, whatever the record order.
    for (int32_t deeper : {1, 2}) {
        stander(1, 2, 40, 0);
        stander(2, 3, 40, 0);
        mem[rec(deeper) + L_depth] = 5;
        mem[rec(3 - deeper) + L_depth] = 0;
        pinta_m7(0);
        EXPECT_EQ(screen.at(x0s + 1, y0s + 1), deeper == 1 ? 101 : 100);
    }
    // Equal in both: the later record goes on top.
    mem[rec(1) + L_depth] = mem[rec(2) + L_depth] = 0;
    pinta_m7(0);
    EXPECT_EQ(screen.at(x0s + 1, y0s + 1), 101);
    // The nearer one is drawn last, in front, even when it is deeper.
    stander(2, 3, 60, 0);
    mem[rec(2) + L_depth] = -5;
    mem[rec(1) + L_depth] = 50;
    pinta_m7(0);
    int32_t near_x = x0s + 1, near_y = y0s + 1;
    EXPECT_EQ(screen.at(near_x, near_y), 100);
    EXPECT_EQ(mem[rec(1) + L_plane_drawn], 1);
    EXPECT_EQ(mem[rec(2) + L_plane_drawn], 1);
}

TEST_F(Mode7, AngleTablesPickTheGraphByTheAngleToTheCamera) {
    add_graph(0, 1, painted(64, 64, map_colour));
    for (int code = 2; code <= 5; code++) add_graph(0, code, numbered(2, 2));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    camera(0, 32, 0, 256, 0, 0, 0);
    mem[TABLE] = 4;
    for (int i = 0; i < 4; i++) mem[TABLE + 1 + i] = 2 + i;
    mem[TABLE + 3] = -4;  // mirrored
    struct Case {
        int32_t rotation, graph, flags;
    } cases[] = {{0, 3, 0}, {180000, 5, 0}, {90000, 4, 1}, {270000, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        stander(1, 0, 40, 0);
        mem[rec(1) + L_angle_table] = TABLE;
        mem[rec(1) + L_rotation] = c.rotation;
        mem[rec(1) + L_draw_flags] = 1;  // cleared unless the code is negative
        pinta_m7(0);
        EXPECT_EQ(mem[rec(1) + L_graphic], c.graph);
        EXPECT_EQ(mem[rec(1) + L_draw_flags], c.flags);
    }
}

TEST_F(Mode7, StraightAheadIsTheWindowsCentreColumn) {
    add_graph(0, 1, painted(64, 64, map_colour));
    add_graph(0, 2, numbered(1, 1));
    region[3] = {30, 130, 20, 120};
    ASSERT_EQ(start(0, 1, 0, 3, 50), 0);
    camera(0, 32, 0, 256, 0, 0, 90000);  // facing -y
    stander(1, 2, 0, -40);
    pinta_m7(0);
    EXPECT_EQ(x0s, 30 + 50);
    // Foot row: window y + horizon + D, with W' = 256 * 100 / 20 = 1280,
    // u = 640: D = (32 - (640 - 1280) * 32 / 640) / 4 = 16.
    EXPECT_EQ(y0s, 20 + 50 + 16);
}

TEST_F(Mode7, APatternWhoseSidesAreNotPowersOfTwoGivesWayToTheBackdrop) {
    Pic map = painted(1, 1, map_colour);  // a map of one pixel
    add_graph(0, 1, map);
    add_graph(0, 2, painted(12, 16, pattern_colour));
    ASSERT_EQ(start(0, 1, 2, 0, 100), 0);
    record(0)[6] = 0x1F7;  // its low byte
    camera(0, 32, 0, 256, 0, 0, 0);
    pinta_m7(0);
    EXPECT_EQ(screen.at(0, 199), 0xF7);
    EXPECT_EQ(screen.at(319, 101), 0xF7);
}

TEST_F(Mode7, WithoutAValidCameraOrHeightNothingIsDrawn) {
    add_graph(0, 1, painted(64, 64, map_colour));
    add_graph(0, 2, numbered(4, 4));
    ASSERT_EQ(start(0, 1, 0, 0, 100), 0);
    stander(1, 2, 40, 0);
    const Target before = screen;
    struct Case {
        const char* what;
        int32_t camera_id, height;
    } cases[] = {{"no camera", 0, 32}, {"not a record", cam + 1, 32}, {"past the last record", rec(PROCESSES), 32},
                 {"height 0", cam, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera(0, c.height, 0, 256, 0, 0, 0);
        record(0)[1] = c.camera_id;
        pinta_m7(0);
        EXPECT_EQ(first_difference(screen, before), "");
    }
}

#define EXPECT_CALL_ERROR(n, number, handler, ...) EXPECT_RUNTIME_ERROR(n, call(number, handler, {__VA_ARGS__}))

TEST_F(Mode7, BadArgumentsRaiseTheirErrors) {
    add_graph(0, 1, painted(8, 8, map_colour));
    region[4] = {10, 10, 0, 50};
    EXPECT_CALL_ERROR(131, B_START_MODE7, bi_start_mode7, 10, 0, 1, 0, 0, 100);
    EXPECT_CALL_ERROR(131, B_STOP_MODE7, bi_stop_mode7, -1);
    EXPECT_CALL_ERROR(108, B_START_MODE7, bi_start_mode7, 0, 0, 1, 0, 32, 100);
    EXPECT_CALL_ERROR(146, B_START_MODE7, bi_start_mode7, 0, 0, 1, 0, 4, 100);
    EXPECT_CALL_ERROR(109, B_START_MODE7, bi_start_mode7, 0, -1, 1, 0, 0, 100);
    EXPECT_CALL_ERROR(110, B_START_MODE7, bi_start_mode7, 0, 0, 1, 2000, 0, 100);
    EXPECT_CALL_ERROR(111, B_START_MODE7, bi_start_mode7, 0, 9, 1, 0, 0, 100);
    EXPECT_CALL_ERROR(132, B_START_MODE7, bi_start_mode7, 0, 0, 0, 5, 0, 100);
}

TEST_F(Mode7, StartingAnActivePlaneStopsItFirst) {
    add_graph(0, 1, painted(8, 8, map_colour));
    EXPECT_EQ(start(3, 1, 0, 0, 77), 0);
    EXPECT_EQ(record(3)[4], 77);
    stander(1, 1, 3, 3);
    mem[rec(1) + L_plane_mask] = 0b1000;
    stander(2, 1, 3, 3);
    mem[rec(2) + L_plane_mask] = 0b10000;
    EXPECT_EQ(start(4, 1, 0, 0, 10), 0);
    EXPECT_EQ(start(3, 0, 1, 0, 60), 3) << "the pattern alone becomes the map";
    EXPECT_EQ(im7[3].on, 1);
    EXPECT_EQ(record(3)[4], 60);
    EXPECT_EQ(mem[rec(1) + L_status], ST_FREE) << "while plane 3 was off no plane showed it";
    EXPECT_EQ(mem[rec(2) + L_status], ST_ALIVE) << "plane 4 shows it";
    ignore_errors = 1;
    EXPECT_EQ(start(4, 1, 0, 40, 60), 4);
    ignore_errors = 0;
    EXPECT_EQ(im7[4].on, 0) << "an error leaves the plane off";
    EXPECT_EQ(mem[rec(2) + L_status], ST_FREE);
    pinta_m7(3);  // off: nothing
    call(B_STOP_MODE7, bi_stop_mode7, {3});
}

}  // namespace
}  // namespace rendertest
