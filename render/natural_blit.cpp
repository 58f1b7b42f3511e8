// Natural-size blits: sp_normal (wholly inside the clip rectangle) and
// sp_cortado (cut to it). One loop per combination of the three flag bits,
// chosen once per blit; opaque rows move sixteen pixels at a time.
#include <cstddef>
#include <cstring>

#include "graphics/colour_tables.h"
#include "render/render.h"
#include "render/row_kernels.h"
#include "video/video.h"

namespace qor {

namespace {

// Blits the visible part of a w x h graph whose top-left lands at (x0, y0):
// graph columns [lc, w - rc) and rows [tc, h - bc) as seen on the screen.
// Every count is an int: a byte-sized length makes g++ turn short copies
// into slow string instructions.
template <bool MX, bool MY, bool GHOST>
void blit_rect(const uint8_t* pixels, int x0, int y0, int w, int h, int lc, int rc, int tc, int bc) {
    const int n = w - lc - rc;
    const int rows = h - tc - bc;
    if (n <= 0 || rows <= 0) return;
    const ptrdiff_t stride = vga_an;
    uint8_t* d = copia + (ptrdiff_t(y0) + tc) * stride + x0 + lc;
    // Screen column x0 + i shows graph column i, or w - 1 - i mirrored;
    // screen row y0 + j shows graph row j, or h - 1 - j mirrored.
    const int first_col = MX ? w - 1 - lc : lc;
    const int first_row = MY ? h - 1 - tc : tc;
    const uint8_t* s = pixels + ptrdiff_t(first_row) * w + first_col;
    const ptrdiff_t src_step = MY ? -ptrdiff_t(w) : ptrdiff_t(w);
    for (int j = 0; j < rows; j++, d += stride, s += src_step) {
        if constexpr (GHOST)
            ghost_row<MX>(d, s, n, ghost);
        else
            opaque_row<MX>(d, s, n);
    }
}

using RectBlit = void (*)(const uint8_t*, int, int, int, int, int, int, int, int);

template <int F>
constexpr RectBlit rect_blit_for = blit_rect<(F & 1) != 0, (F & 2) != 0, (F & 4) != 0>;

constexpr RectBlit rect_blits[8] = {rect_blit_for<0>, rect_blit_for<1>, rect_blit_for<2>, rect_blit_for<3>,
                                    rect_blit_for<4>, rect_blit_for<5>, rect_blit_for<6>, rect_blit_for<7>};

int64_t at_least_zero(int64_t v) { return v > 0 ? v : 0; }

}  // namespace

void sp_normal(const uint8_t* pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t flags) {
    rect_blits[flags & 7](pixels, x0, y0, w, h, 0, 0, 0, 0);
}

void sp_cortado(const uint8_t* pixels, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t flags) {
    // 64-bit sums: a graph far off a huge coordinate must not wrap back in.
    int64_t lc = at_least_zero(int64_t(clipx0) - x0);
    int64_t rc = at_least_zero(int64_t(x0) + w - clipx1);
    int64_t tc = at_least_zero(int64_t(clipy0) - y0);
    int64_t bc = at_least_zero(int64_t(y0) + h - clipy1);
    if (lc + rc >= w || tc + bc >= h) return;  // also every empty clip rectangle
    rect_blits[flags & 7](pixels, x0, y0, w, h, int(lc), int(rc), int(tc), int(bc));
}

}  // namespace qor
