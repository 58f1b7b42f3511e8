// sqrt, pow and near_angle.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

#include "library/builtins.h"
#include "tests/library/maths_reference.h"

using namespace qor;
using namespace qortest;

namespace {

TEST(Sqrt, ExactAtEverySquareAndOneBelow) {
    // floor(sqrt(k^2)) = k and floor(sqrt(k^2 - 1)) = k - 1, for every k
    // whose square fits; negative arguments use their magnitude.
    for (int32_t k = 1; k <= 46340; k++) {
        int32_t sq = k * k;
        ASSERT_EQ(call(bi_sqrt, {sq}), k);
        ASSERT_EQ(call(bi_sqrt, {sq - 1}), k - 1);
        ASSERT_EQ(call(bi_sqrt, {-sq}), k);
    }
    EXPECT_EQ(call(bi_sqrt, {0}), 0);
    EXPECT_EQ(call(bi_sqrt, {INT_MAX}), 46340);
    EXPECT_EQ(call(bi_sqrt, {INT_MIN}), 46340) << "sqrt(2^31) = 46340.95; |-2^31| must not stay negative";
}

// Product of e factors b with 32-bit wrap-around, one multiplication at a
// time.
int32_t slow_pow(int32_t b, int32_t e) {
    if (e < 0) return 0;
    uint32_t p = 1;
    for (int32_t i = 0; i < e; i++) p *= uint32_t(b);
    return int32_t(p);
}

TEST(Pow, SmallCasesAndWrapAround) {
    struct {
        int32_t b, e, want;
    } cases[] = {
        {2, 31, INT_MIN}, {5, 0, 1},    {5, -1, 0},       {0, 0, 1},          {7, 1, 7},
        {-3, 3, -27},     {2, 32, 0},   {10, 9, 1000000000}, {10, 10, 1410065408}, {-1, INT_MAX, -1},
        {-1, INT_MAX - 1, 1}, {3, INT_MIN, 0}, {0, 5, 0}, {1, INT_MAX, 1},  {-2, 31, INT_MIN},
    };
    for (auto c : cases) EXPECT_EQ(call(bi_pow, {c.b, c.e}), c.want) << c.b << "^" << c.e;
}

TEST(Pow, MatchesRepeatedMultiplication) {
    const int32_t bases[] = {0, 1, -1, 2, 3, -3, 7, 10, 255, -65537, 123456789, INT_MAX, INT_MIN};
    for (int32_t b : bases)
        for (int32_t e = -3; e <= 70; e++) ASSERT_EQ(call(bi_pow, {b, e}), slow_pow(b, e)) << b << "^" << e;
    EXPECT_EQ(call(bi_pow, {3, 1000003}), slow_pow(3, 1000003));
    EXPECT_EQ(call(bi_pow, {-7, 999999}), slow_pow(-7, 999999));
}

// near_angle's rule written out as its loops, in 64 bits.
int32_t near_ref(int32_t a32, int32_t t32, int32_t s32) {
    int64_t a = a32, t = t32, s = s32 < 0 ? -int64_t(s32) : s32;
    while (a < t - 180000) a += 360000;
    while (a > t + 180000) a -= 360000;
    int64_t r = a < t ? (a + s >= t ? t : a + s) : (a - s <= t ? t : a - s);
    return mathref::wrap(r);
}

TEST(NearAngle, TurnsTheShortWayByAtMostTheStep) {
    struct {
        int32_t a, t, s, want;
    } cases[] = {
        {350000, 10000, 5000, -5000},  // 350000 is -10000: the short way
        {0, 3000, 5000, 3000},         // never beyond the target
        {0, 3000, -1000, 1000},        // the step's sign does not matter
        {10000, 0, 4000, 6000},
        {10000, 10000, 0, 10000},
        {370000, 10000, 0, 10000},     // reaching t by whole turns is reaching t
        {365000, 10000, 1000, 6000},   // taken as 5000 first
        {190000, 0, 0, 190000 - 360000},
        {180000, 0, 1000, 179000},     // half a turn away counts as in range
        {-180000, 0, 1000, -179000},
        {0, 720000, 1000, 720000},        // moved up two turns, onto t
        {5, -5, INT_MIN, -5},          // |INT_MIN| is taken in full
    };
    for (auto c : cases) EXPECT_EQ(call(bi_near_angle, {c.a, c.t, c.s}), c.want) << c.a << " to " << c.t << " by " << c.s;
}

TEST(NearAngle, MatchesTheLoopsIncludingTheEndsOfTheRange) {
    std::mt19937 rng(5);
    for (int i = 0; i < 20000; i++) {
        int32_t a = int32_t(rng()) >> (i % 8 == 0 ? 0 : 9), t = int32_t(rng()) >> (i % 8 == 1 ? 0 : 11);
        int32_t s = int32_t(rng()) >> (12 + i % 19);
        ASSERT_EQ(call(bi_near_angle, {a, t, s}), near_ref(a, t, s)) << a << " " << t << " " << s;
    }
    const int32_t ends[] = {INT_MIN, INT_MIN + 1, INT_MIN + 179999, -1, 0, INT_MAX - 180000, INT_MAX};
    for (int32_t a : ends)
        for (int32_t t : ends)
            for (int32_t s : {0, 1, 90000, INT_MAX})
                EXPECT_EQ(call(bi_near_angle, {a, t, s}), near_ref(a, t, s)) << a << " " << t << " " << s;
}

}  // namespace
