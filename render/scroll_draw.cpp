// Drawing a scroll plane into the screen buffer: its picture, then the
// processes that live in it.
//
// A two-layer plane is composited sixteen pixels at a time (the foreground
// where it is opaque, else the background) in one branch-free pass, so it
// needs no table of the foreground's transparent and opaque runs: the cost
// per row is the same whatever the row's shape, and nothing has to be kept
// up to date as the plane moves.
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

// d[i] = f[i] where it is opaque, else b[i]: sixteen pixels at a time, a
// last partial block overlapping the one before (it only writes what the
// rule gives anyway).
void select_row(uint8_t* d, const uint8_t* f, const uint8_t* b, int32_t n) {
    auto block = [&](ptrdiff_t i) {
        pix16 fv = load16(f + i);
        pix16 keep = pix16(fv == pix16{});  // all ones where the front is transparent
        store16(d + i, (load16(b + i) & keep) | fv);
    };
    if (n >= 16) {
        ptrdiff_t i = 0;
        for (; i + 16 <= n; i += 16) block(i);
        if (i < n) block(n - 16);
        return;
    }
    for (int32_t i = 0; i < n; i++) d[i] = f[i] ? f[i] : b[i];
}

// A copy of one view row, inline: rows are a few hundred bytes, where a
// call to memcpy costs as much as the copy.
void copy_row(uint8_t* d, const uint8_t* s, int32_t n) {
    if (n >= 16) {
        ptrdiff_t i = 0;
        for (; i + 16 <= n; i += 16) store16(d + i, load16(s + i));
        if (i < n) store16(d + n - 16, load16(s + n - 16));
        return;
    }
    std::memcpy(d, s, size_t(n));
}

// View row k of a layer, from view column j on: contiguous, since every
// buffer row is stored twice side by side.
const uint8_t* view_row(const ScrollLayer& l, int32_t w, int32_t buffer_row, int32_t j) {
    return l.buffer + size_t(buffer_row) * 2 * size_t(w) + size_t(l.ox + j);
}

template <int LAYERS>
void draw_plane() {
    const ScrollRuntime& s = iscroll[snum];
    const ScrollPlane& p = scroll_plane[snum];
    if (!p.layer[0].buffer || (LAYERS == 2 && !p.layer[1].buffer)) return;
    Visible v = visible_part(s);
    if (v.empty()) return;
    const int32_t w = s.an, h = s.al, n = v.j1 - v.j0;
    const ScrollLayer& front = p.layer[0];
    const ScrollLayer& back = p.layer[LAYERS - 1];
    int32_t fr = (front.oy + v.k0) % h, br = (back.oy + v.k0) % h;
    uint8_t* dst = copia + size_t(s.y + v.k0) * size_t(vga_an) + size_t(s.x + v.j0);
    for (int32_t k = v.k0; k < v.k1; k++, dst += vga_an) {
        if (LAYERS == 2) {
            select_row(dst, view_row(front, w, fr, v.j0), view_row(back, w, br, v.j0), n);
            if (++br == h) br = 0;
        } else {
            copy_row(dst, view_row(front, w, fr, v.j0), n);
        }
        if (++fr == h) fr = 0;
    }
}

bool drawable() {
    return snum >= 0 && snum < PLANE_COUNT && iscroll[snum].on > 0 && scroll_graphs_loaded(snum);
}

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
