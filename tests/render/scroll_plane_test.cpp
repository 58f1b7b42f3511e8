// Scroll planes: the picture in the window always equals the graph at the
// plane's position (whether it got there by small moves or by a redraw),
// clamping and forced repeats, cameras with regions, speed and parallax,
// the built-ins and their errors, and the processes a stopped plane takes
// with it.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "library/builtins.h"
#include "render/plane_coords.h"
#include "render/scroll_plane.h"
#include "runtime/image_layout.h"
#include "runtime/scheduler.h"
#include "tests/render/render_fixture.h"

namespace rendertest {
namespace {

constexpr int32_t SW = 64, SH = 48;  // the screen
constexpr int32_t P = 200001, LEN = 40, PROCESSES = 6;
enum : int32_t { B_START_SCROLL = 4, B_STOP_SCROLL = 5, B_REFRESH_SCROLL = 48, B_MOVE_SCROLL = 64 };

int32_t call(int32_t number, void (*handler)(), std::initializer_list<int32_t> args) {
    v_function = number;
    int i = 1;
    for (int32_t a : args) pila[i++] = a;
    sp = 1;
    handler();
    return pila[1];
}

int32_t floor_mod(int64_t a, int64_t m) { return int32_t(((a % m) + m) % m); }

// A layer as the test sees it: its graph, whether it repeats, and where it
// should be after clamping by the rule (repeat: anywhere; else 0 .. G - w).
struct Side {
    bool wraps;
    int32_t graph, window;
    int32_t clamp(int64_t p) const {
        if (wraps) return int32_t(uint32_t(uint64_t(p)));
        if (p + window >= graph) return graph - window;
        return p < 0 ? 0 : int32_t(p);
    }
};

class ScrollPlanes : public RenderTest {
   protected:
    Target screen{SW, SH};

    void SetUp() override {
        RenderTest::SetUp();
        aim_at(screen, {0, 0, SW, SH});
        init_regions();
        saved_ = {snum, ide};
        table_.emplace(P, LEN, PROCESSES);
        std::memset(mem + G_scroll, 0, 100 * sizeof(int32_t));
        for (auto& s : iscroll) s = {};
        ide = 0;
    }
    void TearDown() override {
        for (int n = 0; n < PLANE_COUNT; n++)
            if (iscroll[n].on) call(B_STOP_SCROLL, bi_stop_scroll, {n});
        for (auto& s : iscroll) s = {};
        table_.reset();
        snum = saved_[0];
        ide = saved_[1];
        RenderTest::TearDown();
    }

    static int32_t rec(int i) { return P + i * LEN; }
    static int32_t* record(int n) { return mem + G_scroll + SCROLL_RECORD_WORDS * n; }
    static int32_t start(int32_t n, int32_t graph, int32_t back, int32_t region_n, int32_t flags) {
        return call(B_START_SCROLL, bi_start_scroll, {n, 0, graph, back, region_n, flags});
    }
    static void window(int region_n, int32_t x, int32_t y, int32_t w, int32_t h) {
        region[region_n] = {x, x + w, y, y + h};
    }
    // Composition's drawing of plane n, over a busy background.
    void draw(int n) {
        Target fresh(SW, SH);
        std::copy(fresh.px.begin(), fresh.px.end(), screen.px.begin());  // same storage: copia points at it
        snum = n;
        if (iscroll[n].on == 1)
            scroll_simple();
        else
            scroll_parallax();
    }
    // The busy background with the window showing the front graph at
    // (fx, fy) (and, through its colour 0, the back graph at (bx, by)).
    static Target expected(const ScrollRuntime& s, const Pic& front, int64_t fx, int64_t fy, const Pic* back = nullptr,
                           int64_t bx = 0, int64_t by = 0) {
        Target t(SW, SH);
        for (int k = 0; k < s.al; k++)
            for (int j = 0; j < s.an; j++) {
                uint8_t c = front.at(floor_mod(fx + j, front.w), floor_mod(fy + k, front.h));
                if (back && c == 0) c = back->at(floor_mod(bx + j, back->w), floor_mod(by + k, back->h));
                if (t.inside(s.x + j, s.y + k)) t.at(s.x + j, s.y + k) = c;
            }
        return t;
    }

   private:
    std::array<int32_t, 2> saved_{};
    std::optional<BlankProcessTable> table_;
};

// ---- The invariant: incremental moves give the picture a redraw gives ----

struct Rng {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u, s >> 8; }
    int32_t in(int32_t lo, int32_t hi) { return lo + int32_t(next() % uint32_t(hi - lo + 1)); }
};

// A graph size for a window side: narrower (forced to repeat), exactly as
// wide, a little wider, or much wider.
int32_t graph_side(Rng& r, int32_t window) {
    switch (r.in(0, 3)) {
        case 0: return r.in(1, window - 1);
        case 1: return window;
        case 2: return window + r.in(1, 5);
        default: return window * r.in(2, 4) + r.in(0, 7);
    }
}

// The next position in one direction: small steps, exactly half the
// window, one more than half, far jumps, and positions near the ends of 32
// bits (on repeating layers they cross them).
int64_t next_position(Rng& r, int64_t p, int32_t window) {
    int32_t sign = r.in(0, 1) ? 1 : -1;
    switch (r.in(0, 9)) {
        case 0: case 1: case 2: return p + sign * r.in(1, 3);
        case 3: return p + sign * (window / 2);
        case 4: return p + sign * (window / 2 + 1);
        case 5: return p + sign * r.in(window, 5 * window);
        case 6: return r.in(0, 1) ? INT32_MAX - r.in(0, 2) : INT32_MIN + r.in(0, 2);
        default: return p;
    }
}

class IncrementalEqualsRedrawn : public ScrollPlanes, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(IncrementalEqualsRedrawn, AtEveryStepOfARandomWalk) {
    Rng r{GetParam()};
    const int32_t w = r.in(4, 40), h = r.in(3, 30);
    window(1, r.in(0, SW - w), r.in(0, SH - h), w, h);
    const bool two = r.in(0, 1) == 1;
    const int32_t flags = r.in(0, 15);
    const uint32_t salt = GetParam();
    Pic front = numbered(graph_side(r, w), graph_side(r, h),
                         [salt, two](int x, int y) { return two && (x * 7 + y * 3 + int(salt)) % 5 < 2; });
    Pic back = numbered(graph_side(r, w), graph_side(r, h));
    for (auto& c : back.px) c = uint8_t(c % 120 + 130);  // told apart from the front's colours
    const int32_t cx = r.in(0, 1) ? r.in(0, front.w) : -1, cy = r.in(0, front.h);
    add_graph(0, 1, front, cx, cy);
    if (two) add_graph(0, 2, back);
    ASSERT_EQ(start(3, 1, two ? 2 : 0, 1, flags), 0);
    ASSERT_EQ(iscroll[3].on, two ? 2 : 1);
    const ScrollRuntime& s = iscroll[3];
    Side fxs{(flags & 1) != 0 || w > front.w, front.w, w}, fys{(flags & 2) != 0 || h > front.h, front.h, h};
    Side bxs{(flags & 4) != 0 || w > back.w, back.w, w}, bys{(flags & 8) != 0 || h > back.h, back.h, h};

    int64_t fx = record(3)[6], fy = record(3)[7], bx = record(3)[8], by = record(3)[9];
    for (int step = 0; step < 60; step++) {
        fx = fxs.clamp(next_position(r, fx, w));
        fy = fys.clamp(next_position(r, fy, h));
        record(3)[6] = int32_t(fx);
        record(3)[7] = int32_t(fy);
        if (two) {
            bx = bxs.clamp(next_position(r, bx, w));
            by = bys.clamp(next_position(r, by, h));
            record(3)[8] = int32_t(bx);
            record(3)[9] = int32_t(by);
        }
        draw(3);
        SCOPED_TRACE("step " + std::to_string(step) + " front at " + std::to_string(fx) + ", " +
                     std::to_string(fy) + " back at " + std::to_string(bx) + ", " + std::to_string(by));
        ASSERT_EQ(first_difference(screen, expected(s, front, fx, fy, two ? &back : nullptr, bx, by)), "");
        ASSERT_EQ(record(3)[6], fx);
        ASSERT_EQ(record(3)[7], fy);
        ASSERT_EQ(s.front_x, fx);
        ASSERT_EQ(s.front_y, fy);
        // The same position drawn from scratch.
        Target incremental = screen;
        call(B_REFRESH_SCROLL, bi_refresh_scroll, {3});
        draw(3);
        ASSERT_EQ(first_difference(screen, incremental), "") << "redrawn from scratch";
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalEqualsRedrawn,
                         ::testing::Values(1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u, 144u, 233u, 377u, 610u,
                                           987u, 1597u));

// Changing the graph's pixels without refresh_scroll shows which pixels a
// move wrote: up to half the window only those that came into view, one
// pixel more the whole window.
TEST_F(ScrollPlanes, MovesOfUpToHalfTheWindowWriteOnlyWhatComesIntoView) {
    struct Case {
        int dx, dy;
        bool whole;
    } cases[] = {{8, 0, false}, {-8, 0, false}, {0, 5, false}, {0, -5, false}, {9, 0, true}, {0, -6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        window(1, 4, 4, 16, 10);
        Pic pic = numbered(100, 80);
        uint8_t* r = add_graph(0, 1, pic, 40, 30);
        ASSERT_EQ(start(0, 1, 0, 1, 0), 0);
        std::memset(graph_pixels(r), 0, size_t(pic.w) * pic.h);  // the graph changes behind the plane's back
        record(0)[6] = 40 + c.dx;
        record(0)[7] = 30 + c.dy;
        draw(0);
        Target want = expected(iscroll[0], pic, 40 + c.dx, 30 + c.dy);
        for (int k = 0; k < 10; k++)
            for (int j = 0; j < 16; j++) {
                bool came_into_view = j - (16 - c.dx) >= 0 || j < -c.dx || k - (10 - c.dy) >= 0 || k < -c.dy;
                if (c.whole || came_into_view) want.at(4 + j, 4 + k) = 0;
            }
        EXPECT_EQ(first_difference(screen, want), "");
        call(B_STOP_SCROLL, bi_stop_scroll, {0});
        clear_store();
    }
}

// ---- Clamping and repeating ----

TEST_F(ScrollPlanes, PositionsAreClampedUnlessTheLayerRepeats) {
    struct Case {
        const char* what;
        int32_t graph_w, flags, written, shown;
    } cases[] = {
        {"beyond the right end", 100, 0, 90, 68},
        {"left of 0", 100, 0, -5, 0},
        {"the last position", 100, 0, 68, 68},
        {"exactly as wide as the window", 32, 0, 7, 0},
        {"narrower repeats although flags are 0", 20, 0, 7, 7},
        {"repeating: -1 shows the last column first", 100, 1, -1, -1},
        {"repeating: far out", 100, 1, 100007, 100007},
        {"vertical flag only", 100, 2, 200, 68},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window(2, 10, 10, 32, 12);
        Pic pic = numbered(c.graph_w, 12);
        add_graph(0, 1, pic, 0, 0);
        ASSERT_EQ(start(0, 1, 0, 2, c.flags), 0);
        record(0)[6] = c.written;
        draw(0);
        EXPECT_EQ(record(0)[6], c.shown) << "the record shows the clamped position after drawing";
        EXPECT_EQ(first_difference(screen, expected(iscroll[0], pic, c.shown, 0)), "");
        call(B_STOP_SCROLL, bi_stop_scroll, {0});
        clear_store();
    }
}

TEST_F(ScrollPlanes, StartsAtControlPointZeroOrTheOrigin) {
    window(1, 0, 0, 16, 8);
    Pic pic = numbered(50, 40);
    add_graph(0, 1, pic, 12, 9);
    add_graph(0, 2, numbered(60, 30));  // no control point: (0, 0)
    EXPECT_EQ(start(0, 1, 2, 1, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(record(0) + 6, record(0) + 10), (std::vector<int32_t>{12, 9, 0, 0}));
    draw(0);
    // The background shows where the foreground is transparent: nowhere
    // in a numbered graph, so this is the foreground alone.
    EXPECT_EQ(first_difference(screen, expected(iscroll[0], pic, 12, 9)), "");
}

// ---- Cameras ----

class ScrollCameras : public ScrollPlanes {
   protected:
    const int32_t cam = rec(0);
    void SetUp() override {
        ScrollPlanes::SetUp();
        mem[cam + L_status] = ST_ALIVE;
        window(1, 8, 4, 40, 30);  // w/2 = 20, h/2 = 15
        front_ = numbered(400, 300);
        back_ = numbered(200, 150);
        add_graph(0, 1, front_, 0, 0);
        add_graph(0, 2, back_, 0, 0);
    }
    void follow(int32_t inner, int32_t outer, int32_t speed, bool two = false, int32_t ratio = 0) {
        ASSERT_EQ(start(0, 1, two ? 2 : 0, 1, 0), 0);
        record(0)[1] = cam;
        record(0)[2] = ratio;
        record(0)[3] = speed;
        record(0)[4] = inner;
        record(0)[5] = outer;
    }
    void camera_at(int32_t x, int32_t y) {
        mem[cam + L_pos_x] = x;
        mem[cam + L_pos_y] = y;
    }
    std::pair<int32_t, int32_t> front() const { return {record(0)[6], record(0)[7]}; }
    std::pair<int32_t, int32_t> back() const { return {record(0)[8], record(0)[9]}; }
    Pic front_, back_;
};

TEST_F(ScrollCameras, WithoutRegionsTheCameraIsCentredAndTheCentreIsClamped) {
    follow(-1, -1, 0);
    camera_at(100, 80);
    draw(0);
    EXPECT_EQ(front(), std::make_pair(80, 65));
    EXPECT_EQ(first_difference(screen, expected(iscroll[0], front_, 80, 65)), "");
    camera_at(5, 299);
    draw(0);
    EXPECT_EQ(front(), std::make_pair(0, 270));
    // A negative divisor divides the camera's position (the blitter would
    // draw it undivided).
    mem[cam + L_coord_denominator] = -2;
    camera_at(-200, -160);
    draw(0);
    EXPECT_EQ(front(), std::make_pair(80, 65));
}

TEST_F(ScrollCameras, TheInnerRegionIsADeadZone) {
    window(5, 20, 10, 16, 12);  // screen x 20..35, y 10..21
    follow(5, -1, 0);
    camera_at(20, 10);  // screen (28, 14): inside
    draw(0);
    EXPECT_EQ(front(), std::make_pair(0, 0));
    camera_at(30, 25);  // screen (38, 29): 3 right of x1 - 1 = 35, 8 below y1 - 1 = 21
    draw(0);
    EXPECT_EQ(front(), std::make_pair(3, 8));
    camera_at(11, 8);  // screen (16, 4): 4 left of x0, 6 above y0; x clamps at 0
    draw(0);
    EXPECT_EQ(front(), std::make_pair(0, 2));
}

TEST_F(ScrollCameras, InsideTheOuterRegionTheSpeedLimitsLeavingItDragsAtOnce) {
    window(5, 8, 4, 40, 30);  // the whole window: the camera may go anywhere in it
    window(6, 26, 17, 4, 4);  // the inner region around the centre
    follow(6, 5, 4);
    camera_at(19, 14);  // screen (27, 18): inside the inner region
    draw(0);
    EXPECT_EQ(front(), std::make_pair(0, 0));
    camera_at(19 + 15, 14);  // screen x 42: 13 right of the inner region, inside the outer
    for (int32_t want : {4, 8, 12, 13, 13}) {
        draw(0);
        EXPECT_EQ(front().first, want);
    }
    // Jump out of the outer region: the plane follows at once, up to its edge.
    camera_at(34 + 50, 14);  // screen x 8 + 84 - 13 = 79, 32 beyond x1 - 1 = 47
    draw(0);
    EXPECT_EQ(front().first, 13 + 32);
}

TEST_F(ScrollCameras, TheBackgroundMovesByTheParallaxRatioTruncatedPerFrame) {
    follow(-1, -1, 0, true, 200);
    camera_at(20, 15);  // centred at (0, 0): nothing moves
    draw(0);
    EXPECT_EQ(front(), std::make_pair(0, 0));
    EXPECT_EQ(back(), std::make_pair(0, 0));
    camera_at(21, 15);  // a step of 1: the background moves 1 * 100 / 200 = 0
    draw(0);
    EXPECT_EQ(front(), std::make_pair(1, 0));
    EXPECT_EQ(back(), std::make_pair(0, 0));
    camera_at(26, 22);  // steps of 5 and 7: 2 and 3
    draw(0);
    EXPECT_EQ(front(), std::make_pair(6, 7));
    EXPECT_EQ(back(), std::make_pair(2, 3));
    Pic holes = front_;
    EXPECT_EQ(first_difference(screen, expected(iscroll[0], holes, 6, 7, &back_, 2, 3)), "");
    record(0)[2] = -100;  // a negative ratio moves the background the other way, faster
    camera_at(36, 22);
    draw(0);
    EXPECT_EQ(front(), std::make_pair(16, 7));
    EXPECT_EQ(back(), std::make_pair(0, 3)) << "2 - 10 clamps to 0";
}

TEST_F(ScrollCameras, ACameraThatIsNotALiveProcessFreezesThePlane) {
    follow(-1, -1, 0);
    camera_at(100, 80);
    draw(0);
    ASSERT_EQ(front(), std::make_pair(80, 65));
    camera_at(200, 200);
    for (int32_t id : {cam + 1, rec(PROCESSES) + LEN, P - LEN}) {
        record(0)[1] = id;
        record(0)[6] = 7;  // ignored while a camera is named
        draw(0);
        EXPECT_EQ(iscroll[0].front_x, 80);
    }
    mem[cam] = 0;  // a freed record
    record(0)[1] = cam;
    draw(0);
    EXPECT_EQ(iscroll[0].front_x, 80);
    // move_scroll brings the plane up to date at once.
    mem[cam] = cam;
    call(B_MOVE_SCROLL, bi_move_scroll, {0});
    EXPECT_EQ(front(), std::make_pair(180, 185));
}

TEST_F(ScrollCameras, HugeCameraPositionsOnARepeatingPlaneStayInsideTheBuffers) {
    ASSERT_EQ(start(0, 1, 2, 1, 15), 0);
    record(0)[1] = cam;
    record(0)[2] = 1;  // the background moves 100 times as far
    record(0)[4] = record(0)[5] = -1;
    for (int32_t x : {INT32_MAX, INT32_MIN, INT32_MAX - 3, 0, INT32_MIN + 1}) {
        camera_at(x, int32_t(0u - uint32_t(x)));
        draw(0);
        int32_t fx = record(0)[6], fy = record(0)[7];
        EXPECT_EQ(fx, int32_t(uint32_t(x) - 20u));
        EXPECT_EQ(first_difference(screen, expected(iscroll[0], front_, fx, fy, &back_, record(0)[8], record(0)[9])),
                  "");
    }
}

// ---- The built-ins ----

class ScrollBuiltins : public ScrollPlanes {
   protected:
    void SetUp() override {
        ScrollPlanes::SetUp();
        window(1, 0, 0, 16, 8);
        add_graph(0, 1, numbered(40, 30));
        add_graph(0, 2, numbered(40, 30));
    }
};

#define EXPECT_CALL_ERROR(n, number, handler, ...) EXPECT_RUNTIME_ERROR(n, call(number, handler, {__VA_ARGS__}))

TEST_F(ScrollBuiltins, BadArgumentsRaiseTheirErrors) {
    window(3, 5, 5, 0, 10);
    window(4, 5, 5, 10, 0);
    EXPECT_CALL_ERROR(107, B_START_SCROLL, bi_start_scroll, 10, 0, 1, 0, 1, 0);
    EXPECT_CALL_ERROR(107, B_START_SCROLL, bi_start_scroll, -1, 0, 1, 0, 1, 0);
    EXPECT_CALL_ERROR(107, B_STOP_SCROLL, bi_stop_scroll, 10);
    EXPECT_CALL_ERROR(107, B_MOVE_SCROLL, bi_move_scroll, -1);
    EXPECT_CALL_ERROR(108, B_START_SCROLL, bi_start_scroll, 0, 0, 1, 0, 32, 0);
    EXPECT_CALL_ERROR(146, B_START_SCROLL, bi_start_scroll, 0, 0, 1, 0, 3, 0);
    EXPECT_CALL_ERROR(146, B_START_SCROLL, bi_start_scroll, 0, 0, 1, 0, 4, 0);
    EXPECT_CALL_ERROR(109, B_START_SCROLL, bi_start_scroll, 0, 64, 1, 0, 1, 0);
    EXPECT_CALL_ERROR(110, B_START_SCROLL, bi_start_scroll, 0, 0, 2000, 0, 1, 0);
    EXPECT_CALL_ERROR(110, B_START_SCROLL, bi_start_scroll, 0, 0, 1, -1, 1, 0);
    EXPECT_CALL_ERROR(111, B_START_SCROLL, bi_start_scroll, 0, 5, 1, 0, 1, 0);
    EXPECT_CALL_ERROR(112, B_START_SCROLL, bi_start_scroll, 0, 0, 0, 7, 1, 0);
}

TEST_F(ScrollBuiltins, AGraphWithoutPixelsCountsAsNoGraph) {
    // Sizes of 0 would leave nothing to repeat across the window.
    uint8_t* empty = alloc_map_record(0, 5, 0);
    ASSERT_NE(empty, nullptr);
    g[0].code_table[9] = empty;
    EXPECT_CALL_ERROR(112, B_START_SCROLL, bi_start_scroll, 0, 0, 9, 0, 1, 0);
    // Beside a real graph it is simply left out: one layer.
    EXPECT_EQ(start(0, 9, 2, 1, 0), 0);
    EXPECT_EQ(iscroll[0].on, 1);
    g[0].code_table[9] = nullptr;
    free_map_record(empty);
}

TEST_F(ScrollBuiltins, StartingAnActivePlaneStopsItFirstAndAnErrorLeavesItOff) {
    EXPECT_EQ(start(4, 1, 2, 1, 0), 0);
    EXPECT_EQ(iscroll[4].on, 2);
    EXPECT_EQ(start(4, 0, 1, 1, 0), 4) << "the background alone becomes a one-layer plane";
    EXPECT_EQ(iscroll[4].on, 1);
    ignore_errors = 1;
    EXPECT_EQ(start(4, 1, 0, 40, 0), 4);
    ignore_errors = 0;
    EXPECT_EQ(iscroll[4].on, 0);
    // Operations on a plane that is off, or out of range, do nothing.
    call(B_REFRESH_SCROLL, bi_refresh_scroll, {4});
    call(B_REFRESH_SCROLL, bi_refresh_scroll, {12});
    call(B_MOVE_SCROLL, bi_move_scroll, {4});
    draw(4);
    EXPECT_EQ(first_difference(screen, Target(SW, SH)), "");
}

TEST_F(ScrollBuiltins, StoppingRemovesTheProcessesNoPlaneShows) {
    ASSERT_EQ(start(1, 1, 0, 1, 0), 0);
    ASSERT_EQ(start(2, 1, 0, 1, 0), 0);
    struct Proc {
        int32_t space, mask, status;
        bool stays;
    } procs[] = {
        {1, 0, ST_ALIVE, true},          // every plane: plane 1 still shows it
        {1, 0b10, ST_ALIVE, false},       // plane 1 only
        {1, 0b100, ST_FROZEN, true},      // plane 2
        {1, 0b110, ST_ASLEEP, true},      // plane 1 or 2
        {0, 0b10, ST_ALIVE, true},        // a screen process
        {2, 0, ST_ALIVE, false},          // no mode-7 plane is on
    };
    for (int i = 0; i < PROCESSES; i++) {
        mem[rec(i) + L_coord_space] = procs[i].space;
        mem[rec(i) + L_plane_mask] = procs[i].mask;
        mem[rec(i) + L_status] = procs[i].status;
    }
    record(1)[6] = 5;
    call(B_STOP_SCROLL, bi_stop_scroll, {1});
    EXPECT_EQ(iscroll[1].on, 0);
    EXPECT_EQ(std::vector<int32_t>(record(1) + 6, record(1) + 10), (std::vector<int32_t>{0, 0, 0, 0}));
    for (int i = 0; i < PROCESSES; i++)
        EXPECT_EQ(mem[rec(i) + L_status] != ST_FREE, procs[i].stays) << "process " << i;
    // The process that stops the plane is killed, not freed under its own
    // running code; the next frame start removes it.
    ide = rec(0);
    call(B_STOP_SCROLL, bi_stop_scroll, {2});
    EXPECT_EQ(mem[rec(0) + L_status], ST_KILLED);
    EXPECT_EQ(mem[rec(2) + L_status], ST_FREE);
}

TEST_F(ScrollBuiltins, WindowsOutsideTheScreenAreCut) {
    // A region made for a larger screen.
    region[7] = {SW - 10, SW + 30, -6, 20};
    Pic pic = numbered(40, 30);
    ASSERT_EQ(start(0, 1, 0, 7, 1), 0);
    draw(0);
    EXPECT_EQ(first_difference(screen, expected(iscroll[0], pic, 0, 0)), "");
}

TEST_F(ScrollBuiltins, PlanePointsConvertToTheScreenThroughOneFunction) {
    window(2, 10, 6, 20, 10);
    ASSERT_EQ(start(5, 1, 0, 2, 0), 0);
    record(5)[6] = 7;
    record(5)[7] = 3;
    draw(5);
    int32_t x = 17, y = 3;
    EXPECT_TRUE(scroll_plane_to_screen(5, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(20, 6));
    x = y = 1;
    EXPECT_FALSE(scroll_plane_to_screen(6, x, y));
    EXPECT_FALSE(scroll_plane_to_screen(10, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(1, 1));
}

}  // namespace
}  // namespace rendertest
