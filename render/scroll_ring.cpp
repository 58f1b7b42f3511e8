// The ring buffers of the scroll planes: complete redraws and incremental
// moves of one layer. Every write fetches from the graph with the
// coordinates reduced modulo its size once per row piece, never per pixel.
#include <cstdlib>
#include <cstring>

#include "render/scroll_plane.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

ScrollPlane scroll_plane[PLANE_COUNT];

namespace {

int32_t floor_mod(int64_t a, int32_t m) {
    int64_t r = a % m;
    return int32_t(r < 0 ? r + m : r);
}

// `len` pixels of graph row `row` from column `gx` on, repeating the row
// as often as needed.
void fetch_span(uint8_t* dst, const uint8_t* row, int32_t gw, int64_t gx, int32_t len) {
    int32_t from = floor_mod(gx, gw);
    while (len > 0) {
        int32_t n = gw - from < len ? gw - from : len;
        std::memcpy(dst, row + from, size_t(n));
        dst += n;
        len -= n;
        from = 0;
    }
}

// View columns [j0, j1) of view row k, from graph row gy (any integer) and
// graph column x + j0: at most two pieces of the buffer row.
void write_view_row(ScrollLayer& l, int32_t w, int32_t h, int32_t k, int64_t gy, int32_t j0, int32_t j1) {
    const uint8_t* row = l.pixels + size_t(floor_mod(gy, l.gh)) * size_t(l.gw);
    uint8_t* brow = l.buffer + size_t((l.oy + k) % h) * size_t(w);
    int32_t b0 = (l.ox + j0) % w;
    int32_t first = w - b0 < j1 - j0 ? w - b0 : j1 - j0;
    fetch_span(brow + b0, row, l.gw, int64_t(l.x) + j0, first);
    if (first < j1 - j0) fetch_span(brow, row, l.gw, int64_t(l.x) + j0 + first, j1 - j0 - first);
}

int64_t distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

}  // namespace

int32_t clamp_position(int64_t p, bool wraps, int32_t graph, int32_t window) {
    // A repeating layer's position is free; it moves in 32 bits like the
    // game's own arithmetic, and only its remainder selects pixels.
    if (wraps) return int32_t(uint32_t(uint64_t(p)));
    if (p + window >= graph) return graph - window;
    if (p < 0) return 0;
    return int32_t(p);
}

void publish_scroll_position(int32_t layer) {
    const ScrollLayer& l = scroll_plane[snum].layer[layer];
    int32_t* rec = mem + G_scroll + SCROLL_RECORD_WORDS * snum;
    rec[6 + 2 * layer] = l.x;
    rec[7 + 2 * layer] = l.y;
    if (layer == 0) {
        iscroll[snum].front_x = l.x;
        iscroll[snum].front_y = l.y;
    }
}

namespace {

ScrollLayer* layer_of(int32_t layer) {
    if (layer < 0 || snum < 0 || snum >= PLANE_COUNT || layer >= iscroll[snum].on) return nullptr;
    ScrollLayer& l = scroll_plane[snum].layer[layer];
    return l.buffer ? &l : nullptr;
}

}  // namespace

void set_scroll(int32_t layer, int64_t x, int64_t y) {
    ScrollLayer* l = layer_of(layer);
    if (!l) return;
    const int32_t w = iscroll[snum].an, h = iscroll[snum].al;
    l->ox = l->oy = 0;
    l->x = clamp_position(x, l->wrap_x, l->gw, w);
    l->y = clamp_position(y, l->wrap_y, l->gh, h);
    for (int32_t k = 0; k < h; k++) write_view_row(*l, w, h, k, int64_t(l->y) + k, 0, w);
    publish_scroll_position(layer);
}

void move_scroll(int32_t layer, int64_t dx, int64_t dy) {
    ScrollLayer* l = layer_of(layer);
    if (!l) return;
    const int32_t w = iscroll[snum].an, h = iscroll[snum].al;
    int32_t nx = clamp_position(int64_t(l->x) + dx, l->wrap_x, l->gw, w);
    int32_t ny = clamp_position(int64_t(l->y) + dy, l->wrap_y, l->gh, h);
    // Measured on the stored positions, so a position that wrapped around
    // 32 bits counts as the jump it is and is redrawn whole.
    if (distance(nx, l->x) > w / 2 || distance(ny, l->y) > h / 2) return set_scroll(layer, nx, ny);

    // Columns first, along the old rows.
    int32_t step = int32_t(int64_t(nx) - l->x);
    l->ox = floor_mod(int64_t(l->ox) + step, w);
    l->x = nx;
    if (step > 0)
        for (int32_t k = 0; k < h; k++) write_view_row(*l, w, h, k, int64_t(l->y) + k, w - step, w);
    else if (step < 0)
        for (int32_t k = 0; k < h; k++) write_view_row(*l, w, h, k, int64_t(l->y) + k, 0, -step);

    // Then rows, at the new column.
    step = int32_t(int64_t(ny) - l->y);
    l->oy = floor_mod(int64_t(l->oy) + step, h);
    l->y = ny;
    if (step > 0)
        for (int32_t k = h - step; k < h; k++) write_view_row(*l, w, h, k, int64_t(l->y) + k, 0, w);
    else if (step < 0)
        for (int32_t k = 0; k < -step; k++) write_view_row(*l, w, h, k, int64_t(l->y) + k, 0, w);
    publish_scroll_position(layer);
}

void release_scroll_plane(int32_t n) {
    for (ScrollLayer& l : scroll_plane[n].layer) {
        std::free(l.buffer);
        l = ScrollLayer{};
    }
}

}  // namespace qor
