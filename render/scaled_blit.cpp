// Scaled blits (sp_escalado): nearest-neighbour sampling with source
// accumulators in 1/256 pixel, cut once per blit to the clip rectangle.
#include <cstddef>

#include "graphics/colour_tables.h"
#include "render/fixed_math.h"
#include "render/render.h"
#include "render/scaled_plan.h"
#include "video/video.h"

namespace qor {

namespace {

int64_t at_least_zero(int64_t v) { return v > 0 ? v : 0; }

// The product a*b/100 of two 32-bit values as 32-bit arithmetic gives it.
int32_t percent_of(int32_t a, int32_t size) { return int32_t(int64_t(a) * size) / 100; }

// Every sample lies in [0, w * 256) and [0, h * 256) (checked by the
// caller), so the accumulators are unsigned: no sign extension per pixel.
template <bool GHOST>
void scaled_rows(const uint8_t* pixels, int w, uint8_t* d, ptrdiff_t stride, int cols, int rows, uint32_t u0,
                 uint32_t du, uint32_t v0, uint32_t dv) {
    const uint8_t* table = ghost;
    uint32_t v = v0;
    for (int j = 0; j < rows; j++, d += stride, v += dv) {
        const uint8_t* row = pixels + ptrdiff_t(v >> 8) * w;
        uint32_t u = u0;
        for (ptrdiff_t i = 0; i < cols; i++, u += du) {
            uint8_t c = row[u >> 8];
            if constexpr (GHOST)
                d[i] = table[size_t(c) * 256 + d[i]];
            else if (c != 0)
                d[i] = c;
        }
    }
}

}  // namespace

bool plan_scaled(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t size, int32_t flags,
                 int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1, ScaledPlan& plan) {
    if (flags & 1) cx = w - 1 - cx;
    if (flags & 2) cy = h - 1 - cy;
    int32_t left = wrap_sub(x, percent_of(cx, size));
    int32_t top = wrap_sub(y, percent_of(cy, size));
    int32_t ow = percent_of(w, size), oh = percent_of(h, size);
    plan.left = left;
    plan.top = top;
    plan.ow = ow;
    plan.oh = oh;
    if (ow < 1 || oh < 1) return false;
    int64_t right = int64_t(left) + ow - 1, bottom = int64_t(top) + oh - 1;
    if (right < cx0 || bottom < cy0 || left >= cx1 || top >= cy1) return false;

    int32_t xstep = trunc_i32(float(wrap_mul(w, 256)) / float(ow));
    int32_t ystep = trunc_i32(float(wrap_mul(h, 256)) / float(oh));
    int64_t lc = at_least_zero(int64_t(cx0) - left), rc = at_least_zero(right - cx1 + 1);
    int64_t tc = at_least_zero(int64_t(cy0) - top), bc = at_least_zero(bottom - cy1 + 1);
    int64_t cols = ow - lc - rc, rows = oh - tc - bc;
    if (cols <= 0 || rows <= 0) return false;

    int64_t u0 = xstep * lc, du = xstep;
    if (flags & 1) u0 = int64_t(w) * 256 - 1 - u0, du = -du;
    int64_t v0 = ystep * tc, dv = ystep;
    if (flags & 2) v0 = int64_t(h) * 256 - 1 - v0, dv = -dv;
    // The accumulators move in one direction, so checking the first and
    // last sample keeps every read inside the graph. Only sizes whose
    // 32-bit products wrap can fail it; such a blit draws nothing.
    int64_t u1 = u0 + du * (cols - 1), v1 = v0 + dv * (rows - 1);
    int64_t umax = int64_t(w) * 256, vmax = int64_t(h) * 256;
    if (u0 < 0 || u1 < 0 || u0 >= umax || u1 >= umax || v0 < 0 || v1 < 0 || v0 >= vmax || v1 >= vmax) return false;
    plan.lc = lc;
    plan.tc = tc;
    plan.cols = int(cols);
    plan.rows = int(rows);
    plan.u0 = uint32_t(u0);
    plan.du = uint32_t(du);
    plan.v0 = uint32_t(v0);
    plan.dv = uint32_t(dv);
    return true;
}

void sp_escalado(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                 int32_t size, int32_t flags) {
    ScaledPlan pl;
    bool visible = plan_scaled(x, y, w, h, cx, cy, size, flags, clipx0, clipy0, clipx1, clipy1, pl);
    x0s = pl.left;
    y0s = pl.top;
    x1s = wrap_sub(wrap_add(pl.left, pl.ow), 1);
    y1s = wrap_sub(wrap_add(pl.top, pl.oh), 1);
    if (!visible) return;
    uint8_t* d = copia + (int64_t(pl.top) + pl.tc) * vga_an + (int64_t(pl.left) + pl.lc);
    if (flags & 4)
        scaled_rows<true>(pixels, w, d, vga_an, pl.cols, pl.rows, pl.u0, pl.du, pl.v0, pl.dv);
    else
        scaled_rows<false>(pixels, w, d, vga_an, pl.cols, pl.rows, pl.u0, pl.du, pl.v0, pl.dv);
}

}  // namespace qor
