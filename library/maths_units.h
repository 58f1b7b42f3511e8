// Conversions shared by the maths built-ins. Games depend on their results
// to the unit, so every rounding step below is deliberate: a value is
// rounded to single precision exactly where the original arithmetic did,
// and everything else is done in double.
#pragma once

#include <cfloat>
#include <cstdint>

namespace qor {

// Single-precision expressions must be evaluated in single precision. On
// x86-64 g++ uses SSE2 scalar instructions, so there is no x87 excess
// precision; a target that widens intermediates (32-bit x87) would change
// results and is refused here. Fused multiply-add is kept out by
// -ffp-contract=off (top CMakeLists.txt): g++ only fuses when the target
// has FMA (-march=haswell and later), but the flag makes sure of it.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use excess precision");

// Thousandths of a degree per radian.
constexpr double K = 57295.77951;

// An angle in thousandths of a degree as radians: the quotient is taken in
// double and then rounded to single precision.
inline double rad(int32_t a) { return double(float(double(float(a)) / K)); }

// Truncation toward zero to a 32-bit integer. Values beyond the range
// saturate (and NaN gives 0): the bare conversion is undefined in C++ and
// gives -2147483648 on x86, which would turn a huge positive distance into
// a huge negative one.
inline int32_t truncate_i32(double x) {
    if (!(x == x)) return 0;
    if (x >= 2147483648.0) return INT32_MAX;
    if (x <= -2147483649.0) return INT32_MIN;
    return int32_t(x);
}

}  // namespace qor
