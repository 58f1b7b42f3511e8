// get_distx, get_disty, fget_dist, fget_angle and the process-relative
// get_dist, get_angle, advance and x_advance.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "library/builtins.h"
#include "library/maths.h"
#include "runtime/image_layout.h"
#include "runtime/opcodes.h"
#include "runtime/scheduler.h"
#include "tests/library/maths_reference.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

// Angles are in thousandths of a degree, and y is negated, so 90000 at distance 100 gives y =
// -100. At 45000 and distance 1000, 707.1 truncates to 707. Each row checks both the C++ functions
// and the built-ins called through the value stack.
TEST(Components, AlongTheAxes) {
    struct {
        int32_t a, d, x, y;
    } cases[] = {
        {0, 100, 100, 0},        {90000, 100, 0, -100},   {180000, 100, -100, 0},
        {270000, 100, 0, 100},   {-90000, 100, 0, 100},   {45000, 1000, 707, -707},
        {0, -100, -100, 0},      {90000, 0, 0, 0},        {360000, 100, 100, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(get_distx(c.a, c.d), c.x) << c.a << ", " << c.d;
        EXPECT_EQ(get_disty(c.a, c.d), c.y) << c.a << ", " << c.d;
        EXPECT_EQ(call(bi_get_distx, {c.a, c.d}), c.x);
        EXPECT_EQ(call(bi_get_disty, {c.a, c.d}), c.y);
    }
}

TEST(Components, MatchTheReferenceForManyAnglesAndDistances) {
    // 16777217 is 2^24 + 1, the first integer a float cannot hold, so it rounds to 2^24 just as
    // mathref's single(d) does. INT_MIN and INT_MAX test the saturating ends.
    const int32_t dists[] = {1, 7, 100, 1000, 12345, 16777217, 100000000, -250, INT_MAX, INT_MIN};
    int bad = 0;
    for (int32_t d : dists)
        for (int64_t a = -400000; a <= 400000; a += 37) {
            int32_t x = get_distx(int32_t(a), d), y = get_disty(int32_t(a), d);
            int32_t wx = mathref::distx(int32_t(a), d), wy = mathref::disty(int32_t(a), d);
            // bad counts every mismatch, but only the first eight are reported, so a systematic
            // error does not flood the output.
            if ((x != wx || y != wy) && ++bad <= 8)
                ADD_FAILURE() << "(" << a << ", " << d << ") gives " << x << ", " << y << "; expected " << wx << ", " << wy;
        }
    EXPECT_EQ(bad, 0);
}

// A component of 2^31 or more cannot be represented: it saturates with
// its sign instead of flipping to the other end of the range.
TEST(Components, HugeDistancesSaturate) {
    // INT_MAX rounds to 2^31 as a float, and cos 0 times 2^31 saturates to INT_MAX. At 180000 the
    // product is -2^31, which is exactly INT_MIN.
    EXPECT_EQ(get_distx(0, INT_MAX), INT_MAX);
    EXPECT_EQ(get_distx(180000, INT_MAX), INT_MIN);
    EXPECT_EQ(get_disty(270000, INT_MAX), INT_MAX) << "down, 2^31 after rounding to single";
    EXPECT_EQ(get_disty(90000, INT_MAX), INT_MIN);
    EXPECT_EQ(get_distx(0, INT_MIN), INT_MIN);
    EXPECT_EQ(get_disty(270000, INT_MIN), INT_MIN);
}

// While |dx| + |dy| exceeds 45999, both components are halved (truncating toward zero) and a
// factor doubles. That keeps dx*dx + dy*dy at or below 45999^2 = 2115908001, under 2^31. For
// INT_MAX, sixteen halvings leave 32767 with a factor of 65536.
TEST(PointDistance, HalvingRuleAndKnownValues) {
    struct {
        int32_t x0, y0, x1, y1, want;
    } cases[] = {
        {0, 0, 30000, 40000, 50000},  // halved once: 2 * 25000
        {0, 0, 3, 4, 5},
        {10, 10, 10, 10, 0},
        {5, 5, 2, 1, 5},
        {0, 0, 45999, 0, 45999},      // the largest vector taken as it is
        {0, 0, 46000, 0, 46000},      // halved to 23000, times 2
        {0, 0, 46001, 0, 46000},      // the halving drops the odd unit
        {0, 0, -46001, 0, 46000},     // halving truncates toward zero
        {0, 0, 0, 1000001, 1000000},  // 1000001 -> 31250 after 5 halvings, times 32
        {0, 0, INT_MAX, 0, 2147418112},  // 32767 * 65536
    };
    for (auto c : cases)
        EXPECT_EQ(call(bi_fget_dist, {c.x0, c.y0, c.x1, c.y1}), c.want)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
}

// Points so far apart that |dx| + |dy| no longer fits in 32 bits.
TEST(PointDistance, FarApartPointsStillHalve) {
    // 1.2e9 each way: about 1697056274.
    int32_t d = call(bi_fget_dist, {0, 0, 1200000000, 1200000000});
    EXPECT_EQ(d, mathref::dist(1200000000, 1200000000));
    EXPECT_GT(d, 1690000000);
    EXPECT_LT(d, 1700000000);
    // The true distance, about 2.83e9, is above INT_MAX.
    EXPECT_EQ(call(bi_fget_dist, {0, 0, 2000000000, 2000000000}), INT_MAX) << "beyond the range: saturates";
    // 2^31 halves to 32768 with a factor of 65536, giving 2^31 again, which saturates.
    EXPECT_EQ(call(bi_fget_dist, {0, 0, INT_MIN, 0}), INT_MAX) << "|-2^31| is 2^31";
    // dx itself wraps: INT_MAX - INT_MIN is -1 in 32 bits.
    EXPECT_EQ(call(bi_fget_dist, {INT_MIN, 0, INT_MAX, 0}), 1);
}

TEST(PointDistance, MatchesTheReferenceOnRandomPoints) {
    std::mt19937 rng(7);
    int bad = 0;
    for (int i = 0; i < 60000; i++) {
        // Arithmetic shifts keep the sign and scale coordinates from full 32-bit size down to 0 or
        // -1 as i cycles.
        int shift = i % 31;  // magnitudes from tiny to the full range
        auto coord = [&] { return int32_t(rng()) >> shift; };
        int32_t x0 = coord(), y0 = coord(), x1 = coord(), y1 = coord();
        int32_t got = call(bi_fget_dist, {x0, y0, x1, y1});
        // The reference receives the differences wrapped to 32 bits, since the built-in subtracts
        // in 32 bits.
        int32_t want = mathref::dist(mathref::wrap(int64_t(x1) - x0), mathref::wrap(int64_t(y1) - y0));
        if (got != want && ++bad <= 8) ADD_FAILURE() << x0 << "," << y0 << " to " << x1 << "," << y1 << ": " << got << " vs " << want;
    }
    EXPECT_EQ(bad, 0);
}

// The screen's y grows downward, so dy is y0 - y1. For 100,100 to 90,110, dx = -10 and dy = -10,
// which is -135 degrees. Identical points give 0 rather than atan2's value.
TEST(PointAngle, DirectionsOnScreen) {
    struct {
        int32_t x0, y0, x1, y1, want;
    } cases[] = {
        {0, 0, 10, 0, 0},          {0, 0, 0, -10, 90000},   // up is a smaller y
        {0, 0, -10, 0, 180000},    {0, 0, 0, 10, -90000},
        {5, 5, 5, 5, 0},           {0, 0, 10, -10, 45000},
        {100, 100, 90, 110, -135000},
    };
    for (auto c : cases)
        EXPECT_EQ(call(bi_fget_angle, {c.x0, c.y0, c.x1, c.y1}), c.want)
            << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    std::mt19937 rng(11);
    int bad = 0;
    for (int i = 0; i < 60000; i++) {
        int shift = i % 31;
        auto coord = [&] { return int32_t(rng()) >> shift; };
        int32_t x0 = coord(), y0 = coord(), x1 = coord(), y1 = coord();
        int32_t got = call(bi_fget_angle, {x0, y0, x1, y1});
        int32_t want = mathref::angle(mathref::wrap(int64_t(x1) - x0), mathref::wrap(int64_t(y0) - y1));
        if (got != want && ++bad <= 8) ADD_FAILURE() << x0 << "," << y0 << " to " << x1 << "," << y1 << ": " << got << " vs " << want;
        // Beyond matching the reference, every result must stay within half a turn either way.
        if (got < -180000 || got > 180000) ADD_FAILURE() << "out of range: " << got;
    }
    EXPECT_EQ(bad, 0);
}

// A machine with main and two children; the tests then call the built-ins
// as main.
class ProcessGeometry : public ::testing::Test {
   protected:
    // Main starts two children and one frame runs, so records exist for main at id_start and for
    // each child one iloc_len further on. The assertion checks that the second child's record
    // begins with its own id before any test uses it.
    void SetUp() override {
        Code c;
        c.entry("main", 1, 0).op_to(OP_CALLP, "child").op(OP_POP).op_to(OP_CALLP, "child").op(OP_POP);
        c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
        c.entry("child", 2, 0).label("cl").op(OP_FRAME).op_to(OP_JMP, "cl");
        load_machine(c);
        run_frames(1);
        self = id_start;
        kid = id_start + iloc_len;
        kid2 = kid + iloc_len;
        ASSERT_EQ(mem[kid2], kid2);
        id = self;
    }
    // Writes the position words of the record at p directly, bypassing any built-in.
    void place(int32_t p, int32_t x, int32_t y) {
        mem[p + L_pos_x] = x;
        mem[p + L_pos_y] = y;
    }
    int32_t self = 0, kid = 0, kid2 = 0;
};

// Rows place main and the first child. 100,100 to 100,50 is 50 units up, angle 90000. In the third
// row, dy = 0 - (-40000) = 40000.
TEST_F(ProcessGeometry, AngleAndDistanceToAnotherProcess) {
    struct {
        int32_t sx, sy, tx, ty, angle, dist;
    } cases[] = {
        {100, 100, 100, 50, 90000, 50},    // straight above
        {100, 100, 100, 100, 0, 0},        // same place
        {0, 0, 30000, -40000, mathref::angle(30000, 40000), 50000},
        {-5, 7, -10, 7, 180000, 5},
        {0, 0, 3, 4, mathref::angle(3, -4), 5},
    };
    for (auto c : cases) {
        place(self, c.sx, c.sy);
        place(kid, c.tx, c.ty);
        EXPECT_EQ(call(bi_get_angle, {kid}), c.angle) << c.tx << "," << c.ty;
        EXPECT_EQ(call(bi_get_dist, {kid}), c.dist) << c.tx << "," << c.ty;
    }
    // Uses the second child, with a different shift per coordinate so dx and dy differ widely in
    // size. ASSERT stops at the first mismatch.
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; i++) {
        int32_t sx = int32_t(rng()) >> (i % 31), sy = int32_t(rng()) >> (i % 29);
        int32_t tx = int32_t(rng()) >> (i % 23), ty = int32_t(rng()) >> (i % 19);
        place(self, sx, sy);
        place(kid2, tx, ty);
        int32_t dx = mathref::wrap(int64_t(tx) - sx), dy = mathref::wrap(int64_t(sy) - ty);
        ASSERT_EQ(call(bi_get_angle, {kid2}), mathref::angle(dx, dy)) << sx << "," << sy << " " << tx << "," << ty;
        ASSERT_EQ(call(bi_get_dist, {kid2}), mathref::dist(dx, dy)) << sx << "," << sy << " " << tx << "," << ty;
    }
}

// Only our process records are read. A dead process keeps its last
// position; an id that is no record gives 0 for both.
TEST_F(ProcessGeometry, TargetsThatAreNoRecordGiveZero) {
    place(self, 0, 0);
    place(kid, 300, -400);
    mem[kid + L_status] = ST_KILLED;
    EXPECT_EQ(call(bi_get_dist, {kid}), 500) << "a killed process is still measured";
    place(id_init, 0, 10);
    EXPECT_EQ(call(bi_get_dist, {id_init}), 10) << "the init process is a record too";
    // Each id here is expected to give 0 for both distance and angle: offsets inside a record, one
    // stride past the second child, one before init, and values far outside the process area.
    const int32_t bad[] = {0, -1, kid + 1, kid + 2, kid2 + iloc_len, id_init - iloc_len, 1, 1001, INT_MAX, INT_MIN, INT_MAX - 1};
    for (int32_t t : bad) {
        EXPECT_EQ(call(bi_get_dist, {t}), 0) << t;
        EXPECT_EQ(call(bi_get_angle, {t}), 0) << t;
    }
}

TEST_F(ProcessGeometry, AdvanceMovesAlongRotationAndXAdvanceAlongItsAngle) {
    struct {
        int32_t angle, d;
    } moves[] = {{0, 10}, {90000, 10}, {45000, 100}, {-30000, 77}, {123456, 1000}, {90000, -5}, {359999, 3}};
    // x and y accumulate the expected position from mathref's components, so each step also checks
    // that no rounding error builds up.
    int32_t x = 1000, y = 2000;
    place(self, x, y);
    for (auto m : moves) {
        mem[self + L_rotation] = m.angle;
        EXPECT_EQ(call(bi_advance, {m.d}), 0);
        x += mathref::distx(m.angle, m.d);
        y += mathref::disty(m.angle, m.d);
        ASSERT_EQ(mem[self + L_pos_x], x) << "advance " << m.angle << ", " << m.d;
        ASSERT_EQ(mem[self + L_pos_y], y) << "advance " << m.angle << ", " << m.d;
    }
    mem[self + L_rotation] = 0;
    for (auto m : moves) {
        EXPECT_EQ(call(bi_x_advance, {m.angle, m.d}), 0);
        x += mathref::distx(m.angle, m.d);
        y += mathref::disty(m.angle, m.d);
        ASSERT_EQ(mem[self + L_pos_x], x) << "x_advance " << m.angle << ", " << m.d;
        ASSERT_EQ(mem[self + L_pos_y], y) << "x_advance " << m.angle << ", " << m.d;
    }
    EXPECT_EQ(mem[kid + L_pos_x], 0) << "only the running process moves";
    // Up is a smaller y.
    place(self, 0, 0);
    call(bi_x_advance, {90000, 100});
    EXPECT_EQ(mem[self + L_pos_y], -100);
    // Positions wrap like any integer.
    place(self, INT_MAX, 0);
    // INT_MAX + 1 wraps to INT_MIN.
    call(bi_x_advance, {0, 1});
    EXPECT_EQ(mem[self + L_pos_x], INT_MIN);
}

TEST_F(ProcessGeometry, CoordinateSpace3DoesNotMove) {
    place(self, 5, 6);
    mem[self + L_coord_space] = 3;
    mem[self + L_rotation] = 0;
    EXPECT_EQ(call(bi_advance, {100}), 0);
    EXPECT_EQ(call(bi_x_advance, {90000, 100}), 0);
    EXPECT_EQ(mem[self + L_pos_x], 5);
    EXPECT_EQ(mem[self + L_pos_y], 6);
    // Coordinate space 2 moves normally: rotation 0 and 100 add 100 to x.
    mem[self + L_coord_space] = 2;
    call(bi_advance, {100});
    EXPECT_EQ(mem[self + L_pos_x], 105);
}

// Through bytecode: the running process moves and the arities are wired.
TEST(ProcessGeometryBytecode, AdvanceAndDistanceFromAGame) {
    // Built-in numbers as the dispatcher indexes them.
    constexpr int B_ADVANCE = 56, B_X_ADVANCE = 82, B_GET_DIST = 13, B_GET_ANGLE = 12;
    constexpr int32_t OUT = 1610;
    Code c;
    c.entry("main", 1, 0).op_to(OP_CALLP, "child").op(OP_POP);
    // x_advance 90000 by 10 moves main to y = -10; advance 30 at rotation 0 then moves it to x =
    // 30.
    c.op(OP_PUSH, {90000}).op(OP_PUSH, {10}).op(OP_CALLBD, {B_X_ADVANCE});  // up 10
    c.op(OP_PUSH, {30}).op(OP_CALLBD, {B_ADVANCE});                          // rotation 0: right 30
    // OP_PUSHG reads the child's id from OUT+2, which is set before the frame runs. Each result is
    // assigned to OUT or OUT+1.
    c.op(OP_PUSH, {OUT}).op(OP_PUSHG, {OUT + 2}).op(OP_CALLB, {B_GET_DIST}).op(OP_ASSIGNPOP);
    c.op(OP_PUSH, {OUT + 1}).op(OP_PUSHG, {OUT + 2}).op(OP_CALLB, {B_GET_ANGLE}).op(OP_ASSIGNPOP);
    c.label("loop").op(OP_FRAME).op_to(OP_JMP, "loop");
    c.entry("child", 2, 0).label("cl").op(OP_FRAME).op_to(OP_JMP, "cl");
    load_machine(c);
    mem[OUT + 2] = id_start + iloc_len;  // the child's id, the first record after main
    run_frames(1);
    EXPECT_EQ(mem[id_start + L_pos_x], 30);
    EXPECT_EQ(mem[id_start + L_pos_y], -10);
    // The child sits at 0,0: 10 below and 30 left of main.
    EXPECT_EQ(mem[OUT], 31);  // sqrt(1000) = 31.6
    EXPECT_EQ(mem[OUT + 1], mathref::angle(-30, -10));
}

}  // namespace
