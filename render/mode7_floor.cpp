// The floor of a mode-7 plane: every window row below the horizon (above
// it for a camera under the floor) is one straight walk across the map in
// 16.16 map pixels, starting at the point straight ahead of the camera at
// the row's distance moved half the window to the left.
//
// Along a row the map coordinates are linear in the column, so the columns
// that fall on the map form one interval. It is found once per row and
// walked without bounds tests; the columns before and after it take the
// pattern or the backdrop colour.
#include <cstring>

#include "library/maths.h"
#include "render/fixed_math.h"
#include "render/mode7.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

Mode7Plane m7_plane[PLANE_COUNT];

namespace {

int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// Columns i (within [first, last]) with lo <= v0 + i * d <= hi, as
// [from, to); empty when from >= to.
void inside_interval(int64_t v0, int64_t d, int64_t lo, int64_t hi, int64_t& from, int64_t& to) {
    if (d == 0) {
        if (v0 < lo || v0 > hi) from = to = 0;
        return;
    }
    int64_t a = d > 0 ? ceil_div(lo - v0, d) : ceil_div(hi - v0, d);
    int64_t b = d > 0 ? floor_div(hi - v0, d) : floor_div(lo - v0, d);
    if (a > from) from = a;
    if (b + 1 < to) to = b + 1;
}

struct RowWalk {
    uint32_t x, y;    // 16.16 map position of the first column written
    uint32_t ux, uy;  // step per column
};

void outside_run(const Mode7Plane& p, uint8_t backdrop, uint8_t* dst, int32_t n, RowWalk w) {
    if (!p.pattern) {
        std::memset(dst, backdrop, size_t(n));
        return;
    }
    const uint32_t mx = uint32_t(p.pw - 1), my = uint32_t(p.ph - 1);
    for (int32_t i = 0; i < n; i++, w.x += w.ux, w.y += w.uy) {
        // Arithmetic shifts: a position left of or above the map still
        // selects its pattern pixel by the low bits.
        uint32_t px = uint32_t(int32_t(w.x) >> 16) & mx, py = uint32_t(int32_t(w.y) >> 16) & my;
        dst[i] = p.pattern[size_t(py) * size_t(p.pw) + px];
    }
}

// The hot loop: every pixel of the interval lies on the map, so no test.
// Unrolled by four: the loop's own count and branch would otherwise be a
// quarter of the work.
void map_run(const Mode7Plane& p, uint8_t* dst, int32_t n, RowWalk w) {
    const uint8_t* map = p.map;
    const size_t mw = size_t(p.mw);
    uint32_t x = w.x, y = w.y;
    const uint32_t ux = w.ux, uy = w.uy;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        dst[i] = map[size_t(y >> 16) * mw + (x >> 16)];
        dst[i + 1] = map[size_t((y + uy) >> 16) * mw + ((x + ux) >> 16)];
        dst[i + 2] = map[size_t((y + 2 * uy) >> 16) * mw + ((x + 2 * ux) >> 16)];
        dst[i + 3] = map[size_t((y + 3 * uy) >> 16) * mw + ((x + 3 * ux) >> 16)];
        x += 4 * ux;
        y += 4 * uy;
    }
    for (; i < n; i++, x += ux, y += uy) dst[i] = map[size_t(y >> 16) * mw + (x >> 16)];
}

// The rule as written, one test per pixel: for rows whose walk wraps
// around 32 bits, where the interval cannot be taken.
void checked_row(const Mode7Plane& p, uint8_t backdrop, uint8_t* dst, int32_t n, RowWalk w) {
    for (int32_t i = 0; i < n; i++, w.x += w.ux, w.y += w.uy) {
        int32_t px = int32_t(w.x) >> 16, py = int32_t(w.y) >> 16;
        if (px >= 0 && px < p.mw && py >= 0 && py < p.mh)
            dst[i] = p.map[size_t(py) * size_t(p.mw) + size_t(px)];
        else
            outside_run(p, backdrop, dst + i, 1, w);
    }
}

// Window columns [c0, c1) of one row; dst is the screen pixel of column c0.
void floor_row(const Mode7Plane& p, uint8_t backdrop, uint8_t* dst, int32_t c0, int32_t c1, int32_t x0,
               int32_t y0, int32_t ux, int32_t uy) {
    auto at = [&](int64_t i) {
        return RowWalk{uint32_t(x0) + uint32_t(i) * uint32_t(ux), uint32_t(y0) + uint32_t(i) * uint32_t(uy),
                       uint32_t(ux), uint32_t(uy)};
    };
    int64_t xl = int64_t(x0) + int64_t(c1 - 1) * ux, yl = int64_t(y0) + int64_t(c1 - 1) * uy;
    int64_t xf = int64_t(x0) + int64_t(c0) * ux, yf = int64_t(y0) + int64_t(c0) * uy;
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    if (!fits(xl) || !fits(yl) || !fits(xf) || !fits(yf)) return checked_row(p, backdrop, dst, c1 - c0, at(c0));
    int64_t from = c0, to = c1;
    inside_interval(x0, ux, 0, int64_t(p.mw) * 65536 - 1, from, to);
    inside_interval(y0, uy, 0, int64_t(p.mh) * 65536 - 1, from, to);
    if (from >= to) return outside_run(p, backdrop, dst, c1 - c0, at(c0));
    if (from > c0) outside_run(p, backdrop, dst, int32_t(from - c0), at(c0));
    map_run(p, dst + (from - c0), int32_t(to - from), at(from));
    if (to < c1) outside_run(p, backdrop, dst + (to - c0), int32_t(c1 - to), at(to));
}

}  // namespace

void pinta_modo7(int32_t n, int32_t mx, int32_t h, int32_t my, int32_t ai) {
    if (n < 0 || n >= PLANE_COUNT || ai < 0 || ai > SIN_TABLE_STEPS) return;
    const Mode7Plane& p = m7_plane[n];
    const Mode7Runtime& win = im7[n];
    if (!p.map || h == 0 || win.al < 1 || win.an < 1) return;
    const int32_t* rec = mem + G_m7 + M7_RECORD_WORDS * n;
    const int32_t horizon = rec[4], focus = rec[5];
    const uint8_t backdrop = uint8_t(rec[6]);
    const int32_t W = win.an, K = wrap_mul(focus, W) / 320, half = W / 2;
    const int64_t sa = seno[ai], ca = coseno[ai];

    // The window's part inside the screen.
    int64_t c0 = -int64_t(win.x), c1 = int64_t(vga_an) - win.x;
    if (c0 < 0) c0 = 0;
    if (c1 > W) c1 = W;
    if (c0 >= c1) return;
    for (int32_t r = 0; r < win.al; r++) {
        int64_t sy = int64_t(win.y) + r;
        if (sy < 0 || sy >= vga_al) continue;
        int32_t t = wrap_sub(wrap_sub(horizon, r), 1);
        if (!(h > 0 ? t < 0 : t > 0)) continue;
        int32_t dist = wrap_div(wrap_sub(0, h), t);
        int32_t ux = int32_t(uint64_t(sa * dist) >> 24), uy = int32_t(uint64_t(ca * dist) >> 24);
        int32_t x0 = wrap_sub(wrap_add(mx, wrap_mul(K, uy)), wrap_mul(half, ux));
        int32_t y0 = wrap_sub(wrap_sub(my, wrap_mul(K, ux)), wrap_mul(half, uy));
        uint8_t* row = copia + size_t(sy) * size_t(vga_an) + size_t(int64_t(win.x) + c0);
        floor_row(p, backdrop, row, int32_t(c0), int32_t(c1), x0, y0, ux, uy);
    }
}

}  // namespace qor
