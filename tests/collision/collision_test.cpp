// collision: pixel-exact hits of natural, mirrored, see-through, scaled and
// rotated graphs (against the blitter models of the render tests), the
// search through the frame in slot order, the mouse, sleeping and frozen
// processes, scroll planes, the bounding circle of far reference points,
// and bad callers.
#include <random>

#include "tests/collision/collision_fixture.h"

namespace collisiontest {
namespace {

class Collision : public ProcessTable {};

TEST_F(Collision, TenByTenGraphsTouchingByOneColumnCollide) {
    add_graph(0, 1, solid(10, 10), 0, 0);
    // Column 0 transparent, the rest opaque.
    add_graph(0, 2, numbered(10, 10, [](int x, int) { return x == 0; }), 0, 0);
    int32_t me = spawn({1, 1, 100, 100});     // covers 100..109
    int32_t other = spawn({2, 1, 109, 100});  // shares column 109
    EXPECT_EQ(collision(me, 2), other);
    set(other, {2, 1, 110, 100});  // boxes apart
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
    // The boxes share column 109, where the other graph is transparent.
    set(other, {2, 2, 109, 100});
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0) << "a transparent column between the opaque parts";
    set(other, {2, 2, 108, 100});
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), other);
    // A shared row counts like a shared column.
    set(other, {2, 1, 100, 109});
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), other);
}

TEST_F(Collision, SuccessiveCallsReturnEachHitInSlotOrderThenZero) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    int32_t me = spawn({1, 1, 50, 50});
    int32_t a = spawn({2, 1, 52, 52});
    spawn({3, 1, 52, 52});  // another type
    int32_t b = spawn({2, 1, 45, 45});
    spawn({2, 1, 200, 200});  // apart
    int32_t c = spawn({2, 1, 57, 50});
    EXPECT_EQ(collision(me, 2), a);
    EXPECT_EQ(collision(me, 2), b);
    EXPECT_EQ(collision(me, 2), c);
    EXPECT_EQ(collision(me, 2), 0);
    EXPECT_EQ(collision(me, 2), 0) << "the search stays over for this frame";
    // Asking for another type starts a new search.
    EXPECT_EQ(collision(me, 3), a + REC);
    // The frame statement clears the cursor: the search begins again.
    mem[me + L_search_cursor] = mem[me + L_search_type] = 0;
    EXPECT_EQ(collision(me, 2), a);
}

TEST_F(Collision, EachCallSeesTheCallersGraphAsItIsNow) {
    // Successive calls in one frame, with the caller's pixels, scale or
    // rotation changed in between: every call tests what the caller shows.
    uint8_t* r = add_graph(0, 1, solid(8, 8), 0, 0);
    add_graph(0, 2, solid(2, 2), 0, 0);
    Proc me_p{1, 1, 50, 50};
    me_p.scale = 200;  // 16 x 16: 50..65
    int32_t me = spawn(me_p);
    int32_t a = spawn({2, 2, 62, 62});
    int32_t b = spawn({2, 2, 62, 50});
    EXPECT_EQ(collision(me, 2), a);
    // Pixel (6, 0) of the graph covers 62..63 x 50..51 at this scale.
    graph_pixels(r)[6] = 0;
    EXPECT_EQ(collision(me, 2), 0) << "b sits on the pixel made transparent";
    mem[me + L_search_cursor] = 0;
    graph_pixels(r)[6] = 9;
    mem[me + L_scale] = 100;  // 50..57: neither
    EXPECT_EQ(collision(me, 2), 0);
    mem[me + L_search_cursor] = 0;
    mem[me + L_scale] = 200;
    EXPECT_EQ(collision(me, 2), a);
    mem[me + L_rotation] = 180000;  // turned about (50, 50): now 35..50
    EXPECT_EQ(collision(me, 2), 0);
    (void)b;
}

TEST_F(Collision, SleepingProcessesNeverCollideFrozenOnesDo) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    int32_t me = spawn({1, 1, 50, 50});
    Proc p{2, 1, 52, 52};
    p.status = ST_ASLEEP;
    int32_t asleep = spawn(p);
    EXPECT_EQ(collision(me, 2), 0);
    mem[me + L_search_cursor] = 0;
    mem[asleep + L_status] = ST_FROZEN;
    EXPECT_EQ(collision(me, 2), asleep);
    mem[me + L_search_cursor] = 0;
    mem[asleep + L_status] = ST_KILLED;
    EXPECT_EQ(collision(me, 2), 0);
    mem[me + L_search_cursor] = 0;
    mem[asleep + L_status] = ST_ALIVE;
    mem[asleep + L_coord_space] = 2;  // mode-7 processes take no part
    EXPECT_EQ(collision(me, 2), 0);
}

TEST_F(Collision, TheMouseHitsOnlyOpaquePixels) {
    // A 6x6 graph with a transparent centre 2x2, reference point (0, 0).
    add_graph(0, 1, numbered(6, 6, [](int x, int y) { return x >= 2 && x <= 3 && y >= 2 && y <= 3; }), 0, 0);
    int32_t me = spawn({1, 1, 30, 40});
    struct Case {
        int32_t mx, my, want_me;
    } cases[] = {{30, 40, 1}, {35, 45, 1}, {32, 42, 0}, {33, 43, 0}, {36, 40, 0}, {29, 40, 0}, {31, 42, 1}};
    for (const Case& c : cases) {
        mem[G_mouse + 0] = c.mx;
        mem[G_mouse + 1] = c.my;
        EXPECT_EQ(collision(me, 0), c.want_me ? me : 0) << c.mx << ", " << c.my;
    }
    // Mirrored, the caller's mask mirrors too: (30 + 5, 40) stays opaque,
    // and a see-through caller whose colour mixes with 0 into 0 has a hole.
    mem[me + L_draw_flags] = 4;
    Pic one = solid(1, 1, 109);  // test_ghost(109, 0) = 768 = 0 (mod 256)
    ASSERT_EQ(test_ghost(109, 0), 0);
    add_graph(0, 2, one, 0, 0);
    mem[me + L_graphic] = 2;
    mem[G_mouse + 0] = 30;
    mem[G_mouse + 1] = 40;
    EXPECT_EQ(collision(me, 0), 0) << "the see-through mask has a hole there";
    mem[me + L_draw_flags] = 0;
    EXPECT_EQ(collision(me, 0), me);
}

TEST_F(Collision, ProcessesInScrollPlanesMeetOnTheScreen) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    // Plane 2: window at (40, 30), showing plane position (100, 0) at its top-left.
    iscroll[2] = {1, 0, 40, 30, 200, 100, 100, 0};
    int32_t me = spawn({1, 1, 60, 40});  // screen
    Proc in_plane{2, 1, 120, 10};        // screen (60, 40)
    in_plane.space = 1;
    in_plane.plane_mask = 1 << 2;
    int32_t other = spawn(in_plane);
    EXPECT_EQ(collision(me, 2), other);
    // Plane 2 off: the candidate is shown nowhere.
    iscroll[2].on = 0;
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
    iscroll[2].on = 1;
    // A scroll caller in plane 2 meets a scroll candidate of plane 2 at the
    // same plane position, and not one of another plane only.
    mem[me + L_coord_space] = 1;
    mem[me + L_plane_mask] = 1 << 2;
    mem[me + L_pos_x] = 121;
    mem[me + L_pos_y] = 12;
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), other);
    mem[other + L_plane_mask] = 1 << 3;
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
}

// The caller drawn as put_collision draws it and the candidate as the
// blitter draws it, both by the independent models of the render tests,
// into one canvas each: a hit is a pixel opaque in both.
struct Sprite {
    Pic pic;
    int32_t cx, cy, x, y, flags, scale, rotation;
};

void model_draw(Target& t, const Sprite& s, int32_t flags) {
    Clip all{0, 0, t.w, t.h};
    if (s.rotation != 0)
        model_rotated(t, s.pic, s.x, s.y, s.cx, s.cy, s.rotation, s.scale, flags & 3, all);
    else if (s.scale != 100)
        model_scaled(t, s.pic, s.x, s.y, s.cx, s.cy, s.scale, flags, all);
    else
        model_natural(t, s.pic, s.x, s.y, s.cx, s.cy, flags, all);
}

bool model_hit(const Sprite& caller, const Sprite& other) {
    Target a(500, 500), b(500, 500);
    std::fill(a.px.begin(), a.px.end(), 0);
    std::fill(b.px.begin(), b.px.end(), 0);
    model_draw(a, caller, caller.flags);
    model_draw(b, other, other.flags & 3);
    for (size_t i = 0; i < a.px.size(); i++)
        if (a.px[i] && b.px[i]) return true;
    return false;
}

TEST_F(Collision, HitsAreExactlyWhereTheBlittersPixelsMeet) {
    std::mt19937 rng(12345);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto sprite = [&]() {
        Sprite s;
        int w = in(1, 18), h = in(1, 18);
        int seed = in(0, 1000);
        s.pic = numbered(w, h, [seed](int x, int y) { return ((x * 7 + y * 13 + seed) % 5) == 0; });
        // Reference points on the graph, and sometimes far off it.
        bool far = in(0, 4) == 0;
        s.cx = far ? in(0, 60) : in(0, w - 1);
        s.cy = far ? in(0, 60) : in(0, h - 1);
        s.x = in(215, 245);
        s.y = in(215, 245);
        s.flags = in(0, 7);
        int kind = in(0, 2);
        s.scale = kind == 1 ? in(30, 260) : kind == 2 ? in(50, 200) : 100;
        s.rotation = kind == 2 ? in(-400000, 400000) : 0;
        return s;
    };
    int hits = 0, misses = 0;
    for (int i = 0; i < 400; i++) {
        Sprite c = sprite(), o = sprite();
        clear_store();
        add_graph(0, 1, c.pic, c.cx, c.cy);
        add_graph(0, 2, o.pic, o.cx, o.cy);
        id_end = id_start;
        Proc pc{1, 1, c.x, c.y, c.flags, c.scale, c.rotation};
        Proc po{2, 2, o.x, o.y, o.flags, o.scale, o.rotation};
        // A first candidate of the same graph, far away, so that the real
        // one is looked at through the shortcuts for a graph seen before.
        Proc decoy = po;
        decoy.x = decoy.y = 20;
        int32_t me = spawn(pc);
        spawn(decoy);
        int32_t other = spawn(po);
        bool want = model_hit(c, o);
        ASSERT_EQ(collision(me, 2), want ? other : 0)
            << "case " << i << ": caller " << c.pic.w << "x" << c.pic.h << " ref (" << c.cx << ", " << c.cy
            << ") at (" << c.x << ", " << c.y << ") flags " << c.flags << " scale " << c.scale << " rotation "
            << c.rotation << "; other " << o.pic.w << "x" << o.pic.h << " ref (" << o.cx << ", " << o.cy
            << ") at (" << o.x << ", " << o.y << ") flags " << o.flags << " scale " << o.scale << " rotation "
            << o.rotation;
        (want ? hits : misses)++;
    }
    // The cases must exercise both answers to mean anything.
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
}

TEST_F(Collision, ARotatedGraphFarFromItsReferencePointIsNotMissed) {
    // A 10x10 candidate whose reference point lies 55 pixels right of its
    // pixels, turned by one degree: its pixels cover the caller while the
    // reference point lies far outside a circle of the graph's diagonal.
    add_graph(0, 1, solid(10, 10), 0, 0);
    add_graph(0, 2, solid(10, 10), 60, 5);
    int32_t me = spawn({1, 1, 100, 100});
    Proc far{2, 2, 158, 105};
    far.rotation = 1000;
    int32_t other = spawn(far);
    EXPECT_EQ(collision(me, 2), other);
}

TEST_F(Collision, AngleTablesChooseTheGraphAndItsMirror) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    add_graph(0, 5, numbered(8, 1), 7, 0);  // one row, reference at its right end
    // Table of count 2 at word 1700: sector 0 graph 5, sector 1 graph -5.
    mem[1700] = 2;
    mem[1701] = 5;
    mem[1702] = -5;
    int32_t me = spawn({1, 1, 100, 100});
    Proc t{2, 5, 99, 103};
    t.angle_table = 1700;
    t.rotation = 180000;  // sector 1: mirrored, so it extends right of x
    int32_t other = spawn(t);
    EXPECT_EQ(collision(me, 2), other);
    EXPECT_EQ(mem[other + L_draw_flags] & 1, 1) << "the mirror is written back";
    EXPECT_EQ(mem[other + L_rotation], 180000) << "the rotation is not";
    mem[other + L_rotation] = 0;  // sector 0: extends left, 92..99
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
    mem[1700] = 0;  // a bad count skips the candidate
    mem[me + L_search_cursor] = 0;
    mem[other + L_rotation] = 180000;
    EXPECT_EQ(collision(me, 2), 0);
}

TEST_F(Collision, BadCallersGetTheirErrorsAndNeverTouchMemoryOutside) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    int32_t me = spawn({1, 1, 100, 100});
    spawn({2, 1, 100, 100});
    mem[me + L_graphic] = 7;  // not in the file
    EXPECT_EQ(collision_silenced(me, 2), 0);
    EXPECT_RUNTIME_ERROR(121, collision(me, 2));
    mem[me + L_graphic] = 0;
    EXPECT_RUNTIME_ERROR(110, collision(me, 2));
    mem[me + L_graphic] = 1;
    mem[me + L_coord_space] = 2;
    EXPECT_RUNTIME_ERROR(139, collision(me, 2));
    mem[me + L_coord_space] = 0;
    // A huge scale asks for a mask past the cap: error 100, no hit.
    mem[me + L_scale] = 100000000;
    EXPECT_EQ(collision_silenced(me, 2), 0);
    EXPECT_RUNTIME_ERROR(100, collision(me, 2));
    mem[me + L_rotation] = 45000;
    EXPECT_RUNTIME_ERROR(100, collision(me, 2));
    // The largest mask under the cap works: 4000 x 4000 pixels.
    mem[me + L_rotation] = 0;
    mem[me + L_scale] = 50000;
    mem[me + L_search_cursor] = 0;
    EXPECT_NE(collision(me, 2), 0);
    // A graph without pixels touches nothing.
    uint8_t* empty = alloc_map_record(0, 0, 0);
    g[0].code_table[3] = empty;
    mem[me + L_graphic] = 3;
    mem[me + L_scale] = 100;
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
    g[0].code_table[3] = nullptr;
    free_map_record(empty);
}

TEST_F(Collision, CandidatesNearTheEndsOfTheRangeAreSafe) {
    add_graph(0, 1, solid(8, 8), 0, 0);
    int32_t me = spawn({1, 1, 100, 100});
    for (int32_t v : {INT32_MIN, INT32_MAX, INT32_MIN + 3, INT32_MAX - 3}) {
        Proc p{2, 1, v, v};
        p.rotation = 1;
        spawn(p);
        p.rotation = 0;
        p.scale = 300;
        spawn(p);
        p.scale = 100;
        p.flags = 3;
        spawn(p);
    }
    EXPECT_EQ(collision(me, 2), 0);
    // And a caller out there finds nothing either.
    mem[me + L_pos_x] = INT32_MAX;
    mem[me + L_pos_y] = INT32_MIN;
    mem[me + L_search_cursor] = 0;
    EXPECT_EQ(collision(me, 2), 0);
}

}  // namespace
}  // namespace collisiontest
