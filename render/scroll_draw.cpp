// Drawing a scroll plane into the screen buffer: its picture, then the
// processes that live in it.
//
// A two-layer plane is composited sixteen pixels at a time (the foreground
// where it is opaque, else the background) by the same branch-free kernel
// as the sprite blitter, so it needs no table of the foreground's
// transparent and opaque runs: the cost per row is the same whatever the
// row's shape, and nothing has to be kept up to date as the plane moves.
#include <cstring>

#include "render/render.h"
#include "render/row_kernels.h"
#include "render/scroll_plane.h"
#include "video/video.h"

namespace qor {

namespace {

// The part of the window inside the screen: windows come from regions,
// which a later change to a smaller mode may leave partly outside.
struct Visible {
    int32_t j0, j1, k0, k1;  // view columns and rows, end exclusive
    bool empty() const { return j0 >= j1 || k0 >= k1; }
};

Visible visible_part(const ScrollRuntime& s) {
    int64_t j0 = -int64_t(s.x), j1 = int64_t(vga_an) - s.x, k0 = -int64_t(s.y), k1 = int64_t(vga_al) - s.y;
    auto cut = [](int64_t v, int32_t hi) { return int32_t(v < 0 ? 0 : v > hi ? hi : v); };
    return {cut(j0, s.an), cut(j1, s.an), cut(k0, s.al), cut(k1, s.al)};
}

// Pointer to view pixel (j, k) and how many pixels follow it contiguously
// in the buffer, up to the view row's end.
const uint8_t* view_at(const ScrollLayer& l, int32_t w, int32_t h, int32_t j, int32_t k, int32_t& run) {
    int32_t bx = (l.ox + j) % w;
    run = w - bx;
    return l.buffer + size_t((l.oy + k) % h) * size_t(w) + size_t(bx);
}

// View columns [j0, j1) of row k of `l` through `put(dst, src, n)`.
template <typename Put>
void row_pieces(const ScrollLayer& l, int32_t w, int32_t h, int32_t k, int32_t j0, int32_t j1, uint8_t* dst,
                Put put) {
    for (int32_t j = j0; j < j1;) {
        int32_t run;
        const uint8_t* src = view_at(l, w, h, j, k, run);
        int32_t n = j1 - j < run ? j1 - j : run;
        put(dst + (j - j0), src, n);
        j += n;
    }
}

void copy_piece(uint8_t* d, const uint8_t* s, int32_t n) { std::memcpy(d, s, size_t(n)); }
void overlay_piece(uint8_t* d, const uint8_t* s, int32_t n) { opaque_row<false>(d, s, n); }

template <int LAYERS>
void draw_plane() {
    const ScrollRuntime& s = iscroll[snum];
    const ScrollPlane& p = scroll_plane[snum];
    if (!p.layer[0].buffer || (LAYERS == 2 && !p.layer[1].buffer)) return;
    Visible v = visible_part(s);
    if (v.empty()) return;
    const int32_t w = s.an, h = s.al;
    for (int32_t k = v.k0; k < v.k1; k++) {
        uint8_t* dst = copia + size_t(s.y + k) * size_t(vga_an) + size_t(s.x + v.j0);
        if (LAYERS == 2) row_pieces(p.layer[1], w, h, k, v.j0, v.j1, dst, copy_piece);
        row_pieces(p.layer[0], w, h, k, v.j0, v.j1, dst, LAYERS == 2 ? overlay_piece : copy_piece);
    }
}

bool drawable() { return snum >= 0 && snum < PLANE_COUNT && iscroll[snum].on > 0; }

}  // namespace

void scroll_simple() {
    if (!drawable()) return;
    mover_scroll(0);
    draw_plane<1>();
    pinta_sprites_scroll();
}

void scroll_parallax() {
    if (!drawable()) return;
    mover_scroll(1);
    draw_plane<2>();
    pinta_sprites_scroll();
}

}  // namespace qor
