// Rotated (and scaled) blits: the graph's four corner pixels turn into a
// quadrilateral whose rows are filled by walking its left and right edges
// with 16.16 fixed-point screen x and texture coordinates, then stepping
// the texture across each row. One division per edge, two per row.
#include <cmath>
#include <cstddef>

#include "graphics/colour_tables.h"
#include "render/fixed_math.h"
#include "render/quad_walk.h"
#include "render/render.h"
#include "video/video.h"

namespace qor {

namespace {

using namespace quad;

template <bool GHOST>
inline void span_pixels(uint8_t* d, ptrdiff_t n, const uint8_t* pixels, int32_t w, int32_t u, int32_t v,
                        int32_t du, int32_t dv) {
    const uint8_t* table = ghost;
    for (ptrdiff_t i = 0; i < n; i++) {
        uint8_t c = pixels[ptrdiff_t(v >> 16) * w + int16_t(u >> 16)];
        if constexpr (GHOST)
            d[i] = table[size_t(c) * 256 + d[i]];
        else if (c != 0)
            d[i] = c;
        u = wrap_add(u, du);
        v = wrap_add(v, dv);
    }
}

// Step of a span of `len` pixels; a zero length has no step.
inline int32_t span_step(int32_t a, int32_t b, int32_t len) { return len == 0 ? 0 : wrap_div(wrap_sub(b, a), len); }

template <bool GHOST>
bool draw_row(const Chain& l, const Chain& r, int64_t row, const uint8_t* pixels, const Quad& q) {
    Span s;
    if (!span_of(l, r, q, clipx0, clipx1, s)) return false;
    uint8_t* d = copia + row * vga_an + s.first;
    uint8_t* const end = d + s.count;
    const ptrdiff_t w = q.w;
    const uint8_t* table = ghost;
    uint32_t u = s.u, v = s.v;
    for (; d < end; d++) {
        uint8_t c = pixels[ptrdiff_t(v >> 16) * w + (u >> 16)];
        if constexpr (GHOST)
            *d = table[size_t(c) * 256 + *d];
        else if (c != 0)
            *d = c;
        u += s.du;
        v += s.dv;
    }
    return false;
}

}  // namespace

void sp_rotado(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
               int32_t angle, int32_t size, int32_t flags) {
    Quad q;
    corners(q, x, y, w, h, cx, cy, angle, size, flags);
    quad::Box b = box_of(q);
    x0s = b.x0;
    x1s = b.x1;
    y0s = b.y0;
    y1s = b.y1;
    int top = top_corner(q, b.y0);
    // A box wholly beside or above the clip rectangle draws nothing (far
    // corners would otherwise wrap into view).
    if (!walkable(q, b, top, clipx0, clipy0, clipx1, clipy1)) return;
    bool swap = ((flags & 1) != 0) != ((flags & 2) != 0);
    if (flags & 4)
        walk(q, top, b.y0, b.y1, swap, clipy0, clipy1,
             [&](const Chain& l, const Chain& r, int64_t row) { return draw_row<true>(l, r, row, pixels, q); });
    else
        walk(q, top, b.y0, b.y1, swap, clipy0, clipy1,
             [&](const Chain& l, const Chain& r, int64_t row) { return draw_row<false>(l, r, row, pixels, q); });
}

// The span routines collision tests use.

void sp_scan(uint8_t* dst, int16_t len, const uint8_t* pixels, int32_t w, int32_t ua, int32_t va, int32_t ub,
             int32_t vb) {
    span_pixels<false>(dst, ptrdiff_t(len) + 1, pixels, w, ua, va, span_step(ua, ub, len), span_step(va, vb, len));
}

void sp_scang(uint8_t* dst, int16_t len, const uint8_t* pixels, int32_t w, int32_t ua, int32_t va, int32_t ub,
              int32_t vb) {
    span_pixels<true>(dst, ptrdiff_t(len) + 1, pixels, w, ua, va, span_step(ua, ub, len), span_step(va, vb, len));
}

namespace {
template <bool GHOST>
void scan_cut(uint8_t* dst, int16_t len, int16_t count, int16_t skip, const uint8_t* pixels, int32_t w, int32_t ua,
              int32_t va, int32_t ub, int32_t vb) {
    int32_t du = span_step(ua, ub, len), dv = span_step(va, vb, len);
    int32_t u = wrap_add(ua, wrap_mul(du, skip)), v = wrap_add(va, wrap_mul(dv, skip));
    span_pixels<GHOST>(dst, ptrdiff_t(count) + 1, pixels, w, u, v, du, dv);
}
}  // namespace

void sp_scanc(uint8_t* dst, int16_t len, int16_t count, int16_t skip, const uint8_t* pixels, int32_t w, int32_t ua,
              int32_t va, int32_t ub, int32_t vb) {
    scan_cut<false>(dst, len, count, skip, pixels, w, ua, va, ub, vb);
}

void sp_scancg(uint8_t* dst, int16_t len, int16_t count, int16_t skip, const uint8_t* pixels, int32_t w,
               int32_t ua, int32_t va, int32_t ub, int32_t vb) {
    scan_cut<true>(dst, len, count, skip, pixels, w, ua, va, ub, vb);
}

}  // namespace qor
