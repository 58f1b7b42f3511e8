// The rasterisers of the drawing layer: the pen's pixel rule with its
// sixteen opacity levels, Bresenham lines and ellipses. Every pixel is
// clipped to the clip rectangle; long lines are first cut to the stretch of
// their major axis that the rectangle can show, so a line between points
// near the ends of the 32-bit range costs no more than a short one.
#include <cmath>
#include <cstring>

#include "graphics/colour_tables.h"
#include "render/drawings.h"
#include "render/render.h"
#include "video/video.h"

namespace qor {

int32_t color = 0, line_fx = 15;

namespace {

// pen_mix[p]: what a pixel of colour p becomes under the current pen.
uint8_t pen_mix[256];

inline uint8_t G(int a, int b) { return ghost[size_t(a) * 256 + size_t(b)]; }

// The mixes of one level for pixel p and colour c, in the order they are
// computed; `f` is the level's result. A result equal to p falls back to
// the latest computed mix that differs from p, then to c, so a drawn pixel
// always changes unless the colour itself equals it.
uint8_t mix(int p, int c, int level) {
    int mixes[3];
    int n = 0, f = c;
    int l = G(p, c);
    mixes[n++] = l;
    auto more = [&](int v) { return mixes[n++] = v; };
    switch (level) {
        case 0: {
            int m = more(G(p, l)), o = more(G(p, m));
            f = G(p, o);
            break;
        }
        case 1: f = G(p, more(G(p, l))); break;
        case 2: {
            int m = more(G(p, l)), o = more(G(p, m));
            f = G(o, m);
            break;
        }
        case 3: f = G(p, l); break;
        case 4: {
            int m = more(G(p, l)), o = more(G(m, l));
            f = G(o, m);
            break;
        }
        case 5: {
            int m = more(G(p, l));
            f = G(m, l);
            break;
        }
        case 6: {
            int m = more(G(p, l)), o = more(G(m, l));
            f = G(o, l);
            break;
        }
        case 7: f = l; break;
        case 8: {
            int m = more(G(c, l)), o = more(G(m, l));
            f = G(o, l);
            break;
        }
        case 9: {
            int m = more(G(c, l));
            f = G(m, l);
            break;
        }
        case 10: {
            int m = more(G(c, l)), o = more(G(m, l));
            f = G(o, m);
            break;
        }
        case 11: f = G(c, l); break;
        case 12: {
            int m = more(G(c, l)), o = more(G(c, m));
            f = G(o, m);
            break;
        }
        case 13: f = G(c, more(G(c, l))); break;
        case 14: {
            int m = more(G(c, l)), o = more(G(c, m));
            f = G(c, o);
            break;
        }
        default: return uint8_t(c);
    }
    if (f != p) return uint8_t(f);
    for (int i = n - 1; i >= 0; i--)
        if (mixes[i] != p) return uint8_t(mixes[i]);
    return uint8_t(c);
}

inline bool pen_writes() { return uint32_t(line_fx) <= 15; }

// Pixels [x0, x1] of row y, already inside the clip rectangle.
inline void put_run(int64_t x0, int64_t x1, int64_t y) {
    uint8_t* d = copia + y * vga_an + x0;
    size_t n = size_t(x1 - x0 + 1);
    if (line_fx == 15) {
        std::memset(d, color, n);
    } else {
        for (size_t i = 0; i < n; i++) d[i] = pen_mix[d[i]];
    }
}

inline void put(int64_t x, int64_t y) {
    uint8_t* d = copia + y * vga_an + x;
    *d = line_fx == 15 ? uint8_t(color) : pen_mix[*d];
}

// Row y from xa to xb in either order, cut to the clip rectangle: the same
// pixels, each once, as the per-pixel walk of a horizontal line.
void run(int64_t xa, int64_t xb, int64_t y) {
    if (y < clipy0 || y >= clipy1) return;
    if (xa > xb) std::swap(xa, xb);
    if (xa < clipx0) xa = clipx0;
    if (xb > int64_t(clipx1) - 1) xb = int64_t(clipx1) - 1;
    if (xa <= xb) put_run(xa, xb, y);
}

}  // namespace

void set_pen() {
    if (line_fx == 15 || !pen_writes()) return;
    for (int p = 0; p < 256; p++) pen_mix[p] = mix(p, color & 255, line_fx);
}

void line_pixel(int64_t x, int64_t y) {
    if (!pen_writes() || x < clipx0 || x >= clipx1 || y < clipy0 || y >= clipy1) return;
    put(x, y);
}

void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    if (!pen_writes() || clipx0 >= clipx1 || clipy0 >= clipy1) return;
    if (y0 == y1) return run(x0, x1, y0);
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    bool x_major = ax >= ay;
    // a: major axis, b: minor axis.
    int64_t a0 = x_major ? x0 : y0, b0 = x_major ? y0 : x0;
    int64_t sa = (x_major ? dx : dy) < 0 ? -1 : 1, sb = (x_major ? dy : dx) < 0 ? -1 : 1;
    int64_t D = x_major ? ax : ay, d = x_major ? ay : ax;
    int64_t amin = x_major ? clipx0 : clipy0, amax = (x_major ? clipx1 : clipy1) - 1;
    int64_t bmin = x_major ? clipy0 : clipx0, bmax = (x_major ? clipy1 : clipx1) - 1;
    // Steps k in [0, D] whose major coordinate a0 + sa * k lies in the clip.
    int64_t k0 = sa > 0 ? amin - a0 : a0 - amax, k1 = sa > 0 ? amax - a0 : a0 - amin;
    if (k0 < 0) k0 = 0;
    if (k1 > D) k1 = D;
    if (k0 > k1) return;
    // After k steps the minor axis has moved s_k = ceil((2dk - D) / 2D)
    // times, and the decision value for the next step is
    // 2d(k + 1) - D - 2D s_k: the stepping below picks up there exactly.
    __int128 num = __int128(2 * d) * k0 - D;
    __int128 den = __int128(2 * D);
    __int128 s = num <= 0 ? -((-num) / den) : (num + den - 1) / den;
    int64_t err = int64_t(__int128(2 * d) * (k0 + 1) - D - den * s);
    int64_t b = b0 + sb * int64_t(s), a = a0 + sa * k0;
    const int64_t up = 2 * d, down = 2 * (d - D);
    for (int64_t k = k0; k <= k1; k++) {
        if (b >= bmin && b <= bmax) {
            if (x_major)
                put(a, b);
            else
                put(b, a);
        }
        a += sa;
        if (err > 0) {
            b += sb;
            err += down;
        } else {
            err += up;
        }
    }
}

void circulo(int64_t left, int64_t top, int64_t right, int64_t bottom, bool filled) {
    const int64_t H = bottom - top + 1;
    if (H > MAX_ELLIPSE_ROWS || H < 1 || !pen_writes()) return;
    struct Entry {
        int64_t L, R, v, w;
    };
    Entry e[MAX_ELLIPSE_ROWS / 2 + 2];
    int n = 0;
    const double rx = double(right - left) / 2, cx = double(left) + rx + 0.5;
    const double mid = double(top + bottom + 1) / 2, ry = mid - double(top);
    // Rows and edges round toward minus infinity: for boxes at
    // non-negative coordinates that is the truncation the shape is defined
    // with, and boxes crossing the top or left edge keep the same shape.
    for (int64_t i = 0;; i++) {
        double m = double(top) + 0.5 + double(i);
        double t = 1 - (m - double(top)) / ry;
        int64_t R = int64_t(std::floor(std::cos(std::asin(t)) * rx + cx));
        int64_t v = top + i;
        e[n++] = {left + right - R, R, v, top + bottom - v};
        if (!(m < mid)) break;
    }
    if (n >= 2 && e[n - 1].w == e[n - 2].v) n--;  // the two middle rows met
    if (H > 2 && right - left > 1 && n >= 2 && e[0].L == e[1].L && e[0].L + 1 < e[0].R)
        e[0] = {e[0].L + 1, e[1].R - 1, e[0].v, e[0].w};  // trim the flat top and bottom
    if (H == 2)
        for (int k = 0; k < n; k++) e[k].L = left, e[k].R = right;

    if (filled) {
        for (int k = n - 1; k >= 0; k--) {
            run(e[k].L, e[k].R, e[k].v);
            if (e[k].w != e[k].v) run(e[k].L, e[k].R, e[k].w);
        }
        return;
    }
    for (int k = n - 1; k >= 1; k--) {
        const Entry &c = e[k], &p = e[k - 1];
        for (int side = 0; side < 2; side++) {
            int64_t row = side == 0 ? c.v : c.w;
            if (side == 1 && c.w == c.v) break;
            if (p.R + 1 < c.R) {
                // The outline moves by more than a pixel: horizontal runs.
                run(c.L, p.L, row);
                run(p.R + 1, c.R, row);
            } else {
                line_pixel(c.L, row);
                if (c.R != c.L) line_pixel(c.R, row);
            }
        }
    }
    run(e[0].L, e[0].R, e[0].v);
    if (e[0].w != e[0].v) run(e[0].L, e[0].R, e[0].w);
}

}  // namespace qor
