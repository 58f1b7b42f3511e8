// Integer square root, integer power and turning an angle toward another.
#include <cmath>

#include "library/builtins.h"
#include "library/maths_units.h"

namespace qor {

namespace {

constexpr int64_t TURN = 360000, HALF_TURN = 180000;

// Whole turns needed to cover `gap` (> 0).
int64_t turns_for(int64_t gap) { return (gap + TURN - 1) / TURN; }

}  // namespace

// |v| is taken in 64 bits: in 32 bits |-2^31| stays negative, and the
// square root of a negative number is NaN.
void bi_sqrt() {
    int64_t v = arg(0);
    result(truncate_i32(std::sqrt(double(v < 0 ? -v : v))));
}

// The product of e factors b, wrapping in 32 bits. Squaring gives the same
// product as e - 1 multiplications (multiplication modulo 2^32 is
// associative) without a loop of up to 2^31 steps.
void bi_pow() {
    int32_t e = arg(1);
    if (e < 0) {
        result(0);
        return;
    }
    uint32_t b = uint32_t(arg(0)), p = 1;
    for (uint32_t n = uint32_t(e); n != 0; n >>= 1) {
        if (n & 1) p *= b;
        b *= b;
    }
    result(int32_t(p));
}

// Turns a toward t by at most |s|, never beyond t, going the short way
// round: a is first moved by whole turns into t - 180000 .. t + 180000.
// That move is done in 64 bits and in one step: near the ends of the
// 32-bit range the bounds themselves would wrap and a step-by-step loop
// might never stop. A result beyond the 32-bit range wraps like any other
// integer overflow.
void bi_near_angle() {
    int64_t a = arg(0), t = arg(1), s = arg(2);
    if (s < 0) s = -s;
    if (a < t - HALF_TURN) a += turns_for(t - HALF_TURN - a) * TURN;
    if (a > t + HALF_TURN) a -= turns_for(a - t - HALF_TURN) * TURN;
    int64_t r;
    if (a < t) {
        r = a + s >= t ? t : a + s;
    } else {
        r = a - s <= t ? t : a - s;
    }
    result(int32_t(uint32_t(uint64_t(r))));
}

}  // namespace qor
