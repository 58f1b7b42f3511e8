// Row kernels of the natural-size blits, shared with the block copy.
// d[i] takes s[i] (or s[-i] when mirrored), i in [0, n): colour 0 leaves d
// unchanged in opaque rows; see-through rows take ghost[s * 256 + d] for
// every pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor {

// Sixteen pixels at a time with the compiler's generic vectors (SSE2 on
// x86-64): a per-pixel branch on colour 0 would mispredict on every edge
// of a sprite's shape.
typedef uint8_t pix16 __attribute__((vector_size(16)));
typedef int8_t mask16 __attribute__((vector_size(16)));

inline pix16 load16(const uint8_t* p) {
    pix16 v;
    std::memcpy(&v, p, 16);
    return v;
}
inline void store16(uint8_t* p, pix16 v) { std::memcpy(p, &v, 16); }

inline pix16 reverse16(pix16 v) {
#if defined(__SSE2__)
    // SSE2 has no byte shuffle: swap the bytes of each 16-bit word, then
    // reverse the words of each half, then swap the halves.
    __m128i x = __m128i(v);
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1B), 0x1B);
    return pix16(_mm_shuffle_epi32(x, 0x4E));
#elif defined(__clang__)
    return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
#else
    return __builtin_shuffle(v, pix16{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
#endif
}

// Source pixels for d[i .. i + 16).
template <bool MX>
inline pix16 source16(const uint8_t* s, ptrdiff_t i) {
    if constexpr (MX)
        return reverse16(load16(s - i - 15));
    else
        return load16(s + i);
}

template <bool MX>
inline void opaque16(uint8_t* d, const uint8_t* s, ptrdiff_t i) {
    pix16 sv = source16<MX>(s, i);
    pix16 dv = load16(d + i);
    pix16 keep = pix16(sv == pix16{});  // all ones where the graph is transparent
    store16(d + i, (dv & keep) | sv);
}

template <bool MX>
inline void opaque_row(uint8_t* d, const uint8_t* s, int n) {
    ptrdiff_t len = n;
    if (len >= 16) {
        ptrdiff_t i = 0;
        for (; i + 16 <= len; i += 16) opaque16<MX>(d, s, i);
        // The last, partial block overlaps the one before: writing a pixel
        // twice by the same rule gives the same result.
        if (i < len) opaque16<MX>(d, s, len - 16);
        return;
    }
    for (ptrdiff_t i = 0; i < len; i++) {
        uint8_t c = MX ? s[-i] : s[i];
        if (c != 0) d[i] = c;
    }
}

template <bool MX>
inline void ghost_row(uint8_t* d, const uint8_t* s, int n, const uint8_t* table) {
    ptrdiff_t len = n;
    for (ptrdiff_t i = 0; i < len; i++) {
        uint8_t c = MX ? s[-i] : s[i];
        d[i] = table[size_t(c) * 256 + d[i]];
    }
}

}  // namespace qor
