// The rasterisers of the drawing layer: the pen's pixel rule with its
// sixteen opacity levels, Bresenham lines and ellipses. Every pixel is
// clipped to the clip rectangle; long lines are first cut to the stretch of
// their major axis that the rectangle can show, so a line between points
// near the ends of the 32-bit range costs no more than a short one.
#include <cmath>
#include <cstddef>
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

namespace {

__int128 floor_div(__int128 n, __int128 d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }

// The pixels of steps k0..k1 of a line, all inside the clip rectangle:
// the major axis moves by `major` bytes a step, the minor one by `minor`
// bytes whenever the decision value was above 0.
template <bool OPAQUE>
void walk_line(uint8_t* p, int64_t steps, ptrdiff_t major, ptrdiff_t minor, int64_t err, int64_t up, int64_t down) {
    const uint8_t c = uint8_t(color);
    for (int64_t k = 0; k < steps; k++) {
        *p = OPAQUE ? c : pen_mix[*p];
        p += major;
        if (err > 0) {
            p += minor;
            err += down;
        } else {
            err += up;
        }
    }
}

}  // namespace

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
    // After k steps the minor axis has moved s_k = ceil((2dk - D) / 2D)
    // times (never falling), and the decision value for the next step is
    // 2d(k + 1) - D - 2D s_k. So the steps whose pixel lies in the clip
    // rectangle form one range of k, found without walking to it.
    __int128 k0 = sa > 0 ? amin - a0 : a0 - amax, k1 = sa > 0 ? amax - a0 : a0 - amin;
    if (k0 < 0) k0 = 0;
    if (k1 > D) k1 = D;
    // Minor moves s allowed: b0 + sb * s within [bmin, bmax].
    __int128 smin = sb > 0 ? bmin - b0 : b0 - bmax, smax = sb > 0 ? bmax - b0 : b0 - bmin;
    const __int128 D2 = __int128(2) * D, d2 = __int128(2) * d;
    if (d == 0) {
        if (smin > 0 || smax < 0) return;
    } else {
        // s_k >= smin  <=>  2dk - D > 2D(smin - 1);  s_k <= smax  <=>  2dk <= 2D smax + D.
        __int128 lo = floor_div(D2 * (smin - 1) + D, d2) + 1, hi = floor_div(D2 * smax + D, d2);
        if (lo > k0) k0 = lo;
        if (hi < k1) k1 = hi;
    }
    if (k0 > k1) return;
    __int128 num = d2 * k0 - D;
    __int128 s = num <= 0 ? -((-num) / D2) : (num + D2 - 1) / D2;
    int64_t err = int64_t(d2 * (k0 + 1) - D - D2 * s);
    int64_t a = a0 + sa * int64_t(k0), b = b0 + sb * int64_t(s);
    int64_t x = x_major ? a : b, y = x_major ? b : a;
    ptrdiff_t row = vga_an;
    ptrdiff_t major = x_major ? sa : sa * row, minor = x_major ? sb * row : sb;
    uint8_t* p = copia + y * row + x;
    int64_t steps = int64_t(k1 - k0) + 1;
    if (line_fx == 15)
        walk_line<true>(p, steps, major, minor, err, 2 * d, 2 * (d - D));
    else
        walk_line<false>(p, steps, major, minor, err, 2 * d, 2 * (d - D));
}

void fill_box(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (!pen_writes()) return;
    if (left < clipx0) left = clipx0;
    if (right > int64_t(clipx1) - 1) right = int64_t(clipx1) - 1;
    if (top < clipy0) top = clipy0;
    if (bottom > int64_t(clipy1) - 1) bottom = int64_t(clipy1) - 1;
    if (left > right) return;
    for (int64_t r = top; r <= bottom; r++) put_run(left, right, r);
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
