// Reference computations for the maths tests, written apart from the
// runtime's code and by a different route: libm's long-double functions
// rounded to double stand for the double-precision ones, and every
// single-precision operation is done exactly in double and rounded to
// single once. (A product or quotient of two singles rounded through
// double equals the single-precision operation: double has more than
// twice single's precision plus two bits, so the double rounding is
// harmless.) Integer parts are done in 64 bits with explicit wrapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "runtime/interpreter.h"

namespace mathref {

constexpr double K = 57295.77951;

inline float single(double x) { return static_cast<float>(x); }

// Truncation toward zero; out-of-range values saturate.
inline int32_t trunc32(long double x) {
    long double t = std::trunc(x);
    if (t >= 2147483647.0L) return INT32_MAX;
    if (t <= -2147483648.0L) return INT32_MIN;
    return static_cast<int32_t>(static_cast<int64_t>(t));
}

inline int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// libm in double, computed in long double and rounded once to double.
inline double sin_d(double x) { return static_cast<double>(sinl(x)); }
inline double cos_d(double x) { return static_cast<double>(cosl(x)); }
inline double tan_d(double x) { return static_cast<double>(tanl(x)); }
inline double asin_d(double x) { return static_cast<double>(asinl(x)); }
inline double acos_d(double x) { return static_cast<double>(acosl(x)); }
inline double atan_d(double x) { return static_cast<double>(atanl(x)); }
inline double atan2_d(double y, double x) { return static_cast<double>(atan2l(y, x)); }

// Angle in radians: (single)a widened, divided by K in double, rounded to
// single and widened back.
inline double rad(int32_t a) { return static_cast<double>(single(static_cast<double>(single(a)) / K)); }

// A single-precision ratio times 1000, the product in single.
inline int32_t times_1000(double ratio) { return trunc32(single(static_cast<double>(single(ratio)) * 1000.0)); }

// A radian result rounded to single, times K in double.
inline int32_t angle_of(double radians) { return trunc32(static_cast<double>(single(radians)) * K); }

inline int32_t sin_(int32_t a) { return times_1000(sin_d(rad(a))); }
inline int32_t cos_(int32_t a) { return times_1000(cos_d(rad(a))); }

inline int32_t tan_(int32_t a) {
    while (a > 179999) a -= 360000;
    while (a < -179999) a += 360000;
    if (a == 90000) return INT32_MAX;
    if (a == -90000) return INT32_MIN;
    return times_1000(tan_d(rad(a)));
}

inline double quot_1000(int32_t v) { return static_cast<double>(single(static_cast<double>(single(v)) / 1000.0)); }
inline int32_t asin_(int32_t v) { return angle_of(asin_d(quot_1000(v))); }
inline int32_t acos_(int32_t v) { return angle_of(acos_d(quot_1000(v))); }
inline int32_t atan_(int32_t v) { return angle_of(atan_d(quot_1000(v))); }
inline int32_t atan2_(int32_t y, int32_t x) {
    return angle_of(atan2_d(static_cast<double>(single(y)), static_cast<double>(single(x))));
}

// Components along an angle: single(libm) * single(d) in single.
inline int32_t distx(int32_t a, int32_t d) {
    return trunc32(single(static_cast<double>(single(cos_d(rad(a)))) * static_cast<double>(single(d))));
}
inline int32_t disty(int32_t a, int32_t d) {
    return trunc32(-static_cast<long double>(
        single(static_cast<double>(single(sin_d(rad(a)))) * static_cast<double>(single(d)))));
}

// Distance with the halving rule, all in 64 bits.
inline int32_t dist(int32_t dx32, int32_t dy32) {
    int64_t dx = dx32, dy = dy32, f = 1;
    while ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > 45999) {
        dx /= 2;
        dy /= 2;
        f *= 2;
    }
    // IEEE square root is correctly rounded, so the hardware's is the reference.
    return trunc32(static_cast<long double>(f) * std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

inline int32_t angle(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return 0;
    return angle_of(atan2_d(dy, dx));
}

}  // namespace mathref

namespace qortest {

// Calls built-in `fn` directly with `args` in pila[1..n]; returns its result.
inline int32_t call(void (*fn)(), std::initializer_list<int32_t> args) {
    int i = 1;
    for (int32_t a : args) qor::pila[i++] = a;
    qor::sp = 1;
    fn();
    return qor::pila[1];
}

}  // namespace qortest
