// sin, cos, tan, asin, acos, atan, atan2: anchors known by hand, then
// sweeps over many inputs against the reference computation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/opcodes.h"
#include "tests/library/maths_reference.h"
#include "tests/runtime/machine.h"

using namespace qor;
using namespace qortest;

namespace {

constexpr int B_SIN = 141, B_ASIN = 144, B_ACOS = 145, B_IGNORE = 139;

// Compares fn(a) with ref(a) for every input; reports the first few
// differences only, so a systematic fault does not flood the log.
void sweep(const char* what, void (*fn)(), int32_t (*ref)(int32_t), const std::vector<int32_t>& inputs) {
    int bad = 0;
    for (int32_t a : inputs) {
        int32_t got = call(fn, {a}), want = ref(a);
        if (got != want && ++bad <= 8) ADD_FAILURE() << what << "(" << a << ") = " << got << ", expected " << want;
    }
    EXPECT_EQ(bad, 0) << what << ": inputs that differ";
}

std::vector<int32_t> range(int64_t from, int64_t to, int64_t step = 1) {
    std::vector<int32_t> v;
    for (int64_t a = from; a <= to; a += step) v.push_back(int32_t(a));
    return v;
}

// Angles far from the first turn, where the single-precision rounding of
// the angle itself decides the result.
std::vector<int32_t> far_angles() {
    std::vector<int32_t> v = range(INT_MIN, INT_MAX, 65521);
    for (int64_t k = -5965; k <= 5965; k += 13)
        for (int32_t d : {-1, 0, 1}) v.push_back(int32_t(k * 360000 + 90000 + d));
    v.insert(v.end(), {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 16777216, 16777217, -16777217});
    return v;
}

struct Anchor {
    int32_t angle, sin, cos;
};

// Values a reader can check on paper: the axes and the 30/45/60 degree
// points (their single-precision sines land just either side of the
// exact values, which the truncation then shows).
const Anchor kAnchors[] = {
    {0, 0, 1000},          {90000, 1000, 0},       {180000, 0, -1000}, {270000, -1000, 0},
    {360000, 0, 1000},     {-90000, -1000, 0},     {450000, 1000, 0},  {1, 0, 1000},
    {-1, 0, 1000},         {45000, 707, 707},      {135000, 707, -707}, {-45000, -707, 707},
    {30000, 500, 866},     {60000, 866, 499},
};

TEST(Trig, SinAndCosAtTheAxesAndFamiliarAngles) {
    for (const Anchor& c : kAnchors) {
        EXPECT_EQ(call(bi_sin, {c.angle}), c.sin) << "sin " << c.angle;
        EXPECT_EQ(call(bi_cos, {c.angle}), c.cos) << "cos " << c.angle;
    }
}

TEST(Trig, SinAndCosMatchTheReferenceOverTwoTurnsAndFarAngles) {
    std::vector<int32_t> turn = range(-360000, 360000);
    sweep("sin", bi_sin, mathref::sin_, turn);
    sweep("cos", bi_cos, mathref::cos_, turn);
    std::vector<int32_t> far = far_angles();
    sweep("sin", bi_sin, mathref::sin_, far);
    sweep("cos", bi_cos, mathref::cos_, far);
}

TEST(Trig, TanAtTheQuarterTurnsIsTheExtremeInteger) {
    struct {
        int32_t a, want;
    } cases[] = {
        {90000, INT_MAX},   {450000, INT_MAX},  {-270000, INT_MAX}, {90000 + 360000 * 5000, INT_MAX},
        {-90000, INT_MIN},  {270000, INT_MIN},  {-450000, INT_MIN}, {0, 0},
        {180000, 0},        {-180000, 0},       {540000, 0},        {45000, 1000},
        {-45000, -1000},    {135000, -1000},
    };
    for (auto c : cases) EXPECT_EQ(call(bi_tan, {c.a}), c.want) << "tan " << c.a;
}

TEST(Trig, TanMatchesTheReferenceNearTheQuarterTurnsAndEverywhere) {
    std::vector<int32_t> in;
    for (int32_t centre : {90000, -90000, 270000, 450000, -270000, 180000, -180000, 0})
        for (int32_t d = -3000; d <= 3000; d++) in.push_back(centre + d);
    for (int32_t a : range(-720000, 720000, 7)) in.push_back(a);
    for (int32_t a : far_angles()) in.push_back(a);
    sweep("tan", bi_tan, mathref::tan_, in);
    // Next to the pole the value is large but finite and of the right sign.
    EXPECT_GT(call(bi_tan, {89999}), 50000000);
    EXPECT_LT(call(bi_tan, {90001}), -50000000);
}

TEST(Trig, InverseFunctionsMatchTheReference) {
    EXPECT_EQ(call(bi_asin, {1000}), 90000);
    EXPECT_EQ(call(bi_asin, {-1000}), -90000);
    EXPECT_EQ(call(bi_acos, {1000}), 0);
    EXPECT_EQ(call(bi_acos, {-1000}), 180000);
    EXPECT_EQ(call(bi_atan, {1000}), 45000);
    EXPECT_EQ(call(bi_asin, {0}), 0);
    std::vector<int32_t> unit = range(-1000, 1000);
    sweep("asin", bi_asin, mathref::asin_, unit);
    sweep("acos", bi_acos, mathref::acos_, unit);
    std::vector<int32_t> wide = range(-200000, 200000);
    for (int32_t v : range(INT_MIN, INT_MAX, 104729)) wide.push_back(v);
    wide.insert(wide.end(), {INT_MIN, INT_MAX, 16777217, -16777217});
    sweep("atan", bi_atan, mathref::atan_, wide);
}

TEST(Trig, Atan2CoversEveryQuadrantAndTheAxes) {
    struct {
        int32_t y, x, want;
    } hand[] = {
        {0, 0, 0},        {0, 1, 0},        {1, 0, 90000},   {0, -1, 180000},
        {-1, 0, -90000},  {1, 1, 45000},    {-1, -1, -135000}, {5, -5, 135000},
    };
    for (auto c : hand) EXPECT_EQ(call(bi_atan2, {c.y, c.x}), c.want) << "atan2 " << c.y << "," << c.x;
    const int32_t vals[] = {0, 1, -1, 2, 3, -7, 100, -100, 999, 1000, 4095, -30001, 65536, 1000000,
                            -16777217, 16777217, 123456789, INT_MAX, INT_MIN, INT_MIN + 1};
    int bad = 0;
    for (int32_t y : vals)
        for (int32_t x : vals) {
            int32_t got = call(bi_atan2, {y, x}), want = mathref::atan2_(y, x);
            if (got != want && ++bad <= 8) ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << got << ", expected " << want;
        }
    // Large pairs: the arguments' rounding to single changes about one
    // result in a thousand (the first two pairs are such cases).
    std::vector<std::pair<int32_t, int32_t>> pairs = {{817490312, 608783827}, {-108421031, -111192406}};
    std::mt19937 rng(13);
    for (int i = 0; i < 30000; i++) pairs.emplace_back(int32_t(rng()) >> (i % 9), int32_t(rng()) >> (i % 7));
    for (auto [y, x] : pairs) {
        int32_t got = call(bi_atan2, {y, x}), want = mathref::atan2_(y, x);
        if (got != want && ++bad <= 8) ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << got << ", expected " << want;
    }
    for (int32_t y = -300; y <= 300; y += 3)
        for (int32_t x = -300; x <= 300; x += 7) {
            int32_t got = call(bi_atan2, {y, x}), want = mathref::atan2_(y, x);
            if (got != want && ++bad <= 8) ADD_FAILURE() << "atan2(" << y << ", " << x << ") = " << got << ", expected " << want;
        }
    EXPECT_EQ(bad, 0);
}

// asin and acos outside -1000..1000: error 171; when the game ignores it
// the built-in gives 0. (Start-up prints progress lines of its own, so the
// error line is looked for anywhere in the output.)
TEST(Trig, ArgumentsOutsideTheUnitRangeRaise171) {
    EXPECT_EXIT(
        {
            dup2(2, 1);
            eval({OP_PUSH, 1001, OP_CALLB, B_ASIN});
        },
        ::testing::ExitedWithCode(26), "Error 171 \\(asin\\) ");
    EXPECT_EXIT(
        {
            dup2(2, 1);
            eval({OP_PUSH, -1001, OP_CALLB, B_ACOS});
        },
        ::testing::ExitedWithCode(26), "Error 171 \\(acos\\) ");
}

TEST(Trig, IgnoredError171GivesZero) {
    constexpr int32_t OUT = 1610;
    const int32_t bad_args[] = {1001, -1001, INT_MAX, INT_MIN};
    Code c;
    c.entry("main", 1, 0).op(OP_PUSH, {171}).op(OP_CALLBD, {B_IGNORE});
    int slot = 0;
    for (int b : {B_ASIN, B_ACOS})
        for (int32_t v : bad_args) c.op(OP_PUSH2, {OUT + slot++, v}).op(OP_CALLB, {b}).op(OP_ASSIGNPOP);
    // The error leaves the game running: the next call works normally.
    c.op(OP_PUSH2, {OUT + slot, 1000}).op(OP_CALLB, {B_ASIN}).op(OP_ASSIGNPOP).op(OP_RET);
    load_machine(c);
    for (int i = 0; i <= slot; i++) mem[OUT + i] = 77;
    run_frames(1);
    for (int i = 0; i < slot; i++) EXPECT_EQ(mem[OUT + i], 0) << "case " << i;
    EXPECT_EQ(mem[OUT + slot], 90000);
}

TEST(Trig, BuiltInsAreReachedThroughTheDispatcher) {
    EXPECT_EQ(eval({OP_PUSH, 90000, OP_CALLB, B_SIN}), 1000);
    EXPECT_EQ(eval({OP_PUSH2, 1, 1, OP_CALLB, 147}), 45000);
}

}  // namespace
