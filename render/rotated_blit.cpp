// Rotated (and scaled) blits: the graph's four corner pixels turn into a
// quadrilateral whose rows are filled by walking its left and right edges
// with 16.16 fixed-point screen x and texture coordinates, then stepping
// the texture across each row. One division per edge, two per row.
#include <cmath>
#include <cstddef>

#include "graphics/colour_tables.h"
#include "render/fixed_math.h"
#include "render/render.h"
#include "video/video.h"

namespace qor {

namespace {

constexpr int32_t ONE = 65536;
// Texture coordinates are 16.16 in an int32, so a side of 32768 pixels or
// more cannot be addressed; such graphs are not drawn rotated.
constexpr int32_t MAX_ROTATED_SIDE = 32767;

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

// One side of the quadrilateral: the edge being walked and where it ends.
struct Chain {
    int cur;          // corner the current edge ends at
    int64_t end_row;  // row on which it ends
    int64_t x, dx;    // screen x, 16.16 (64-bit: far corners must not wrap)
    int32_t u, v, du, dv;
};

struct Quad {
    int32_t X[4], Y[4];  // screen corners
    int32_t U[4], V[4];  // texture corners, 16.16
    int32_t w, h;
};

// The chain's edge ended on row r (< the last row): skip the corners that
// lie on row r too and start the edge from the last of them to the next.
void move_on(Chain& c, int dir, int64_t r, const Quad& q) {
    int k = c.cur;
    // Some corner lies below row r, so this stops within three steps.
    while (q.Y[(k + dir) & 3] == r) k = (k + dir) & 3;
    int e = (k + dir) & 3;
    int64_t rows = int64_t(q.Y[e]) - r;
    c.cur = e;
    c.end_row = q.Y[e];
    c.x = int64_t(q.X[k]) * ONE;
    c.dx = (int64_t(q.X[e]) - q.X[k]) * ONE / rows;
    if (c.dx < 0) c.x += ONE - 1;
    c.u = q.U[k];
    c.v = q.V[k];
    c.du = c.dv = 0;
    // Corners 0-1 and 2-3 differ in u only, 1-2 and 3-0 in v only. The
    // step is the whole side over the edge's rows, towards the end corner.
    if (q.V[k] == q.V[e]) {
        int32_t step = int32_t(int64_t(q.w) * ONE / rows);
        c.du = q.U[e] > q.U[k] ? step : -step;
    } else {
        int32_t step = int32_t(int64_t(q.h) * ONE / rows);
        c.dv = q.V[e] > q.V[k] ? step : -step;
    }
}

void set_to_corner(Chain& c, const Quad& q) {
    c.x = int64_t(q.X[c.cur]) * ONE;
    c.dx = 0;
    c.u = q.U[c.cur];
    c.v = q.V[c.cur];
    c.du = c.dv = 0;
}

void advance(Chain& c, int64_t rows) {
    c.x = int64_t(uint64_t(c.x) + uint64_t(c.dx) * uint64_t(rows));
    c.u = int32_t(uint32_t(c.u) + uint32_t(c.du) * uint32_t(rows));
    c.v = int32_t(uint32_t(c.v) + uint32_t(c.dv) * uint32_t(rows));
}

int32_t clamp32(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

template <bool GHOST>
void draw_row(const Chain& l, const Chain& r, int64_t row, const uint8_t* pixels, const Quad& q) {
    int64_t xl = l.x >> 16, xr = r.x >> 16;
    if (!(xl < clipx1 && xr >= clipx0 && xl < xr)) return;  // one-pixel spans are not drawn
    // In range whenever the edges are (they step between corners); the
    // clamp only guards reads when rounding bent an edge the wrong way.
    const int32_t umax = q.w * ONE - 1, vmax = q.h * ONE - 1;
    int32_t ul = clamp32(l.u, 0, umax), ur = clamp32(r.u, 0, umax);
    int32_t vl = clamp32(l.v, 0, vmax), vr = clamp32(r.v, 0, vmax);
    // Both differences lie within +-2^31, so a span longer than that has
    // no step, and a shorter one divides in 32 bits.
    int64_t len = xr - xl;
    int32_t du = 0, dv = 0;
    if (len <= INT32_MAX) {
        du = (ur - ul) / int32_t(len);
        dv = (vr - vl) / int32_t(len);
    }
    int64_t first = xl > clipx0 ? xl : clipx0;
    int64_t last = xr < clipx1 - 1 ? xr : clipx1 - 1;
    int64_t skip = first - xl;
    // Every coordinate of the span lies in [0, 2^31): unsigned shifts give
    // the texel without sign extensions, and nothing wraps.
    uint32_t u = uint32_t(ul + skip * du), v = uint32_t(vl + skip * dv);
    uint8_t* d = copia + row * vga_an + first;
    uint8_t* const end = d + (last - first + 1);
    const ptrdiff_t w = q.w;
    const uint8_t* table = ghost;
    for (; d < end; d++) {
        uint8_t c = pixels[ptrdiff_t(v >> 16) * w + (u >> 16)];
        if constexpr (GHOST)
            *d = table[size_t(c) * 256 + *d];
        else if (c != 0)
            *d = c;
        u += uint32_t(du);
        v += uint32_t(dv);
    }
}

template <bool GHOST>
void fill_quad(const Quad& q, int top, int64_t y0, int64_t y1, bool swap, const uint8_t* pixels) {
    Chain left{top, y0, 0, 0, 0, 0, 0, 0};
    Chain right = left;
    int64_t r = y0;
    while (r <= y1) {
        for (int side = 0; side < 2; side++) {
            Chain& c = side == 0 ? left : right;
            if (c.end_row != r) continue;
            if (r < y1)
                move_on(c, side == 0 ? -1 : 1, r, q);
            else
                set_to_corner(c, q);
        }
        if (r >= clipy1) return;  // no later row is drawn
        int64_t steps = 1;
        if (r >= clipy0) {
            // Mirroring on one axis reverses the winding.
            if (swap)
                draw_row<GHOST>(right, left, r, pixels, q);
            else
                draw_row<GHOST>(left, right, r, pixels, q);
        } else {
            // Rows above the clip rectangle only step the edges: go
            // straight to the first row that is drawn or changes an edge.
            int64_t target = clipy0 < y1 ? clipy0 : y1;
            if (left.end_row > r && left.end_row < target) target = left.end_row;
            if (right.end_row > r && right.end_row < target) target = right.end_row;
            if (target > r) steps = target - r;
        }
        advance(left, steps);
        advance(right, steps);
        r += steps;
    }
}

}  // namespace

void sp_rotado(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
               int32_t angle, int32_t size, int32_t flags) {
    const float k = float(size) / 100.0f;
    const float theta = float(double(float(angle)) / 57295.77951);
    const int32_t gx[4] = {0, w - 1, w - 1, 0}, gy[4] = {0, 0, h - 1, h - 1};
    Quad q;
    q.w = w;
    q.h = h;
    for (int c = 0; c < 4; c++) {
        int32_t dx = gx[c] - cx, dy = cy - gy[c];
        // The sum of squares in 64 bits: in 32 it would wrap for the
        // corners of graphs near the 16-bit size limit.
        int64_t sq = int64_t(dx) * dx + int64_t(dy) * dy;
        float dist = float(std::sqrt(double(sq))) * k;
        float phi = (dx == 0 && dy == 0) ? theta : theta + float(std::atan2(double(dy), double(dx)));
        int32_t hx = trunc_i32(float(std::cos(double(phi))) * dist);
        int32_t hy = trunc_i32(-float(std::sin(double(phi))) * dist);
        q.X[c] = (flags & 1) ? wrap_sub(x, hx) : wrap_add(x, hx);
        q.Y[c] = (flags & 2) ? wrap_sub(y, hy) : wrap_add(y, hy);
    }
    int32_t bx0 = 32767, bx1 = -32768, by0 = 32767, by1 = -32768;
    for (int c = 0; c < 4; c++) {
        if (q.X[c] < bx0) bx0 = q.X[c];
        if (q.X[c] > bx1) bx1 = q.X[c];
        if (q.Y[c] < by0) by0 = q.Y[c];
        if (q.Y[c] > by1) by1 = q.Y[c];
    }
    x0s = bx0;
    x1s = bx1;
    y0s = by0;
    y1s = by1;

    int top = -1;
    for (int c = 3; c >= 0; c--)
        if (q.Y[c] == by0) top = c;
    // No corner on the top row: every corner lies below row 32767, out of
    // any buffer. A box wholly beside or above the clip rectangle draws
    // nothing either (far corners would otherwise wrap into view).
    if (top < 0 || bx1 < clipx0 || bx0 >= clipx1 || by1 < clipy0 || by0 >= clipy1) return;
    if (w < 1 || h < 1 || w > MAX_ROTATED_SIDE || h > MAX_ROTATED_SIDE) return;
    for (int c = 0; c < 4; c++) {
        q.U[c] = (c == 1 || c == 2) ? w * ONE - 1 : 0;
        q.V[c] = (c >= 2) ? h * ONE - 1 : 0;
    }
    bool swap = ((flags & 1) != 0) != ((flags & 2) != 0);
    if (flags & 4)
        fill_quad<true>(q, top, by0, by1, swap, pixels);
    else
        fill_quad<false>(q, top, by0, by1, swap, pixels);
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
