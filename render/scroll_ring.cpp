// The ring buffers of the scroll planes: complete redraws and incremental
// moves of one layer. Every write fetches from the graph with the
// coordinates reduced modulo its size once per block, never per pixel.
#include <cstdlib>
#include <cstring>

#include "graphics/graphic_store.h"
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

// `len` pixels of a graph row from column `from` (0 <= from < gw) on,
// repeating the row as often as needed.
void fetch_span(uint8_t* dst, const uint8_t* row, int32_t gw, int32_t from, int32_t len) {
    while (len > 0) {
        int32_t n = gw - from < len ? gw - from : len;
        std::memcpy(dst, row + from, size_t(n));
        dst += n;
        len -= n;
        from = 0;
    }
}

// View rows [k0, k1) and columns [j0, j1) of layer `l` from its graph at
// its position. Every modulo is taken once per call, not per row: the
// buffer and graph rows advance one by one, and each view row is at most
// two pieces of its buffer row, which start at the same columns in every
// row.
void write_block(ScrollLayer& l, int32_t w, int32_t h, int32_t k0, int32_t k1, int32_t j0, int32_t j1) {
    if (k0 >= k1 || j0 >= j1) return;
    const int32_t n = j1 - j0, b0 = (l.ox + j0) % w;
    const int32_t first = w - b0 < n ? w - b0 : n;
    const int32_t g0 = floor_mod(int64_t(l.x) + j0, l.gw), g1 = floor_mod(int64_t(l.x) + j0 + first, l.gw);
    int32_t gy = floor_mod(int64_t(l.y) + k0, l.gh), br = (l.oy + k0) % h;
    for (int32_t k = k0; k < k1; k++) {
        const uint8_t* row = l.pixels + size_t(gy) * size_t(l.gw);
        uint8_t* brow = l.buffer + size_t(br) * 2 * size_t(w);
        // Each buffer row is kept twice over, so that every view row is
        // one contiguous run from its origin column.
        if (first <= 8 && g0 + first <= l.gw) {
            // The few pixels of a column move, copied in place.
            for (int32_t i = 0; i < first; i++) brow[b0 + i] = brow[w + b0 + i] = row[g0 + i];
        } else {
            fetch_span(brow + b0, row, l.gw, g0, first);
            fetch_span(brow + w + b0, row, l.gw, g0, first);
        }
        if (first < n) {
            fetch_span(brow, row, l.gw, g1, n - first);
            fetch_span(brow + w, row, l.gw, g1, n - first);
        }
        if (++gy == l.gh) gy = 0;
        if (++br == h) br = 0;
    }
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
    write_block(*l, w, h, 0, h, 0, w);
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
        write_block(*l, w, h, 0, h, w - step, w);
    else if (step < 0)
        write_block(*l, w, h, 0, h, 0, -step);

    // Then rows, at the new column.
    step = int32_t(int64_t(ny) - l->y);
    l->oy = floor_mod(int64_t(l->oy) + step, h);
    l->y = ny;
    if (step > 0)
        write_block(*l, w, h, h - step, h, 0, w);
    else if (step < 0)
        write_block(*l, w, h, 0, -step, 0, w);
    publish_scroll_position(layer);
}

bool scroll_graphs_loaded(int32_t n) {
    ScrollPlane& p = scroll_plane[n];
    if (p.generation == graph_generation) return true;
    for (const ScrollLayer& l : p.layer) {
        if (l.record && !graph_still_loaded(l.file, l.code, l.record)) {
            release_scroll_plane(n);
            iscroll[n].on = 0;
            return false;
        }
    }
    p.generation = graph_generation;
    return true;
}

void release_scroll_plane(int32_t n) {
    for (ScrollLayer& l : scroll_plane[n].layer) {
        std::free(l.buffer);
        l = ScrollLayer{};
    }
}

}  // namespace qor
