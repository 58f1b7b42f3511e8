// 32-bit arithmetic as the blitter's formulas define it: products and sums
// wrap, and a float out of the int32 range truncates to INT32_MIN (what
// x86-64's conversion gives), never to undefined behaviour.
#pragma once

#include <cstdint>

namespace qor {

inline int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Truncating division; INT32_MIN / -1 wraps to INT32_MIN. b must not be 0.
inline int32_t wrap_div(int32_t a, int32_t b) { return b == -1 ? wrap_sub(0, a) : a / b; }

inline int32_t trunc_i32(float f) {
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return INT32_MIN;
    return int32_t(f);
}

}  // namespace qor
