// The geometry of a rotated (and scaled) graph: its four screen corners
// and the row-by-row walk of the quadrilateral they form, with 16.16
// fixed-point edge x and texture coordinates. The rotated blit draws the
// spans this walk produces; the collision test walks the same spans
// read-only, so both visit exactly the same pixels.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "render/fixed_math.h"

namespace qor {

namespace quad {

constexpr int32_t ONE = 65536;
// Texture coordinates are 16.16 in an int32, so a side of 32768 pixels or
// more cannot be addressed; such graphs are not walked.
constexpr int32_t MAX_SIDE = 32767;

struct Quad {
    int32_t X[4], Y[4];  // screen corners
    int32_t U[4], V[4];  // texture corners, 16.16
    int32_t w, h;
};

// Screen corners of graph (w x h, reference point (cx, cy)) turned by
// `angle` and scaled by `size` around (x, y), single precision as the
// blitter defines them; `flags` bits 0 and 1 mirror.
inline void corners(Quad& q, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t angle,
                    int32_t size, int32_t flags) {
    const float k = float(size) / 100.0f;
    const float theta = float(double(float(angle)) / 57295.77951);
    const int32_t gx[4] = {0, w - 1, w - 1, 0}, gy[4] = {0, 0, h - 1, h - 1};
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
    for (int c = 0; c < 4; c++) {
        q.U[c] = (c == 1 || c == 2) ? wrap_sub(wrap_mul(w, ONE), 1) : 0;
        q.V[c] = (c >= 2) ? wrap_sub(wrap_mul(h, ONE), 1) : 0;
    }
}

// Bounding box of the corners, held to the 16-bit range the way the blit
// holds its drawn box: x0 = min(32767, X...), x1 = max(-32768, X...).
struct Box {
    int32_t x0, y0, x1, y1;
};
inline Box box_of(const Quad& q) {
    Box b{32767, 32767, -32768, -32768};
    for (int c = 0; c < 4; c++) {
        if (q.X[c] < b.x0) b.x0 = q.X[c];
        if (q.X[c] > b.x1) b.x1 = q.X[c];
        if (q.Y[c] < b.y0) b.y0 = q.Y[c];
        if (q.Y[c] > b.y1) b.y1 = q.Y[c];
    }
    return b;
}

// First corner (0..3) on the top row, or -1 when none is (every corner
// lies below row 32767).
inline int top_corner(const Quad& q, int32_t y0) {
    for (int c = 0; c < 4; c++)
        if (q.Y[c] == y0) return c;
    return -1;
}

// One side of the quadrilateral: the edge being walked and where it ends.
struct Chain {
    int cur;          // corner the current edge ends at
    int64_t end_row;  // row on which it ends
    int64_t x, dx;    // screen x, 16.16 (64-bit: far corners must not wrap)
    int32_t u, v, du, dv;
};

// The chain's edge ended on row r (< the last row): skip the corners that
// lie on row r too and start the edge from the last of them to the next.
inline void move_on(Chain& c, int dir, int64_t r, const Quad& q) {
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

inline void set_to_corner(Chain& c, const Quad& q) {
    c.x = int64_t(q.X[c.cur]) * ONE;
    c.dx = 0;
    c.u = q.U[c.cur];
    c.v = q.V[c.cur];
    c.du = c.dv = 0;
}

inline void advance(Chain& c, int64_t rows) {
    c.x = int64_t(uint64_t(c.x) + uint64_t(c.dx) * uint64_t(rows));
    c.u = int32_t(uint32_t(c.u) + uint32_t(c.du) * uint32_t(rows));
    c.v = int32_t(uint32_t(c.v) + uint32_t(c.dv) * uint32_t(rows));
}

inline int32_t clamp32(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : int32_t(v); }

// The visible pixels of one row between the left and right edges: screen
// columns first..first + count - 1 with texture coordinates starting at
// (u, v) and stepping (du, dv) per pixel.
struct Span {
    int64_t first, count;
    uint32_t u, v, du, dv;
};

// The span of a row cut to clip columns [cx0, cx1); false when nothing of
// it is drawn (one-pixel spans are not drawn).
inline bool span_of(const Chain& l, const Chain& r, const Quad& q, int64_t cx0, int64_t cx1, Span& s) {
    int64_t xl = l.x >> 16, xr = r.x >> 16;
    if (!(xl < cx1 && xr >= cx0 && xl < xr)) return false;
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
    int64_t first = xl > cx0 ? xl : cx0;
    int64_t last = xr < cx1 - 1 ? xr : cx1 - 1;
    int64_t skip = first - xl;
    // Every coordinate of the span lies in [0, 2^31): unsigned shifts give
    // the texel without sign extensions, and nothing wraps.
    s.first = first;
    s.count = last - first + 1;
    s.u = uint32_t(ul + skip * du);
    s.v = uint32_t(vl + skip * dv);
    s.du = uint32_t(du);
    s.dv = uint32_t(dv);
    return true;
}

// Walks rows y0..y1 of the quadrilateral from corner `top`, calling
// row(left, right, r) for every row r inside [cy0, cy1); `swap` exchanges
// the chains (mirroring on one axis reverses the winding). The walk ends
// early when `row` returns true.
template <typename Row>
void walk(const Quad& q, int top, int64_t y0, int64_t y1, bool swap, int64_t cy0, int64_t cy1, Row row) {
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
        if (r >= cy1) return;  // no later row is drawn
        int64_t steps = 1;
        if (r >= cy0) {
            if (swap ? row(right, left, r) : row(left, right, r)) return;
        } else {
            // Rows above the clip rectangle only step the edges: go
            // straight to the first row that is drawn or changes an edge.
            int64_t target = cy0 < y1 ? cy0 : y1;
            if (left.end_row > r && left.end_row < target) target = left.end_row;
            if (right.end_row > r && right.end_row < target) target = right.end_row;
            if (target > r) steps = target - r;
        }
        advance(left, steps);
        advance(right, steps);
        r += steps;
    }
}

// Whether the quadrilateral with box b can be walked inside the clip
// rectangle [cx0, cx1) x [cy0, cy1): some corner on the top row, the box
// touching the rectangle, and a side the texture coordinates can address.
inline bool walkable(const Quad& q, const Box& b, int top, int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1) {
    if (top < 0 || b.x1 < cx0 || b.x0 >= cx1 || b.y1 < cy0 || b.y0 >= cy1) return false;
    return q.w >= 1 && q.h >= 1 && q.w <= MAX_SIDE && q.h <= MAX_SIDE;
}

}  // namespace quad

}  // namespace qor
