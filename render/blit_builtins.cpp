// Built-ins that draw straight into pixel buffers: graphs onto the
// background or into maps, block copies between maps, a scaled copy of the
// screen into a map, single pixels, control points and clearing.
#include <cstring>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

namespace {

void put_on_background(int32_t file, int32_t graph, int32_t x, int32_t y, int32_t angle, int32_t size,
                       int32_t flags, int32_t region_n) {
    put_sprite(file, graph, x, y, angle, size, flags, region_n, copia2, vga_an, vga_al);
}

void clear_background() { std::memset(copia2, 0, size_t(vga_an) * size_t(vga_al)); }

bool inside(int32_t x, int32_t y, int32_t w, int32_t h) { return x >= 0 && x < w && y >= 0 && y < h; }

}  // namespace

void bi_xput() { put_on_background(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7)); }

void bi_put() { put_on_background(arg(0), arg(1), arg(2), arg(3), 0, 100, 0, 0); }

void bi_put_screen() {
    const uint8_t* r = graph_lookup(arg(0), arg(1));
    if (!r) return;
    clear_background();
    // The reference point lands on its own coordinates: the graph's
    // top-left pixel is the screen's.
    int32_t cx, cy;
    graph_reference_point(r, cx, cy);
    put_on_background(arg(0), arg(1), cx, cy, 0, 100, 0, 0);
}

void bi_clear_screen() {
    clear_background();
    result(0);
}

namespace {

void put_into_map(int32_t file, int32_t dest, int32_t graph, int32_t x, int32_t y, int32_t angle, int32_t size,
                  int32_t flags) {
    uint8_t* d = graph_lookup(file, dest);
    if (!d) return;
    put_sprite(file, graph, x, y, angle, size, flags, -1, graph_pixels(d), graph_width(d), graph_height(d));
}

}  // namespace

void bi_map_xput() { put_into_map(arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7)); }

void bi_map_put() { put_into_map(arg(0), arg(1), arg(2), arg(3), arg(4), 0, 100, 0); }

// map_block_copy(file, dest, x, y, src, x0, y0, w, h): the source graph is
// placed so that its pixel (x0, y0) lands on (x, y) and cut to the w x h
// block there; colour 0 stays transparent.
void bi_map_block_copy() {
    int32_t file = arg(0), dest = arg(1), src = arg(4);
    if (file < 0 || file >= MAX_FILES) return e(109);
    max_grf = file == 0 ? FILE0_CODES : FPG_CODES;
    if (dest < 1 || dest >= max_grf || src < 1 || src >= max_grf) return e(110);
    if (!g[file].code_table) return e(111);
    uint8_t* d = g[file].code_table[dest];
    const uint8_t* s = g[file].code_table[src];
    if (!d || !s) return e(121);
    int64_t x = arg(2), y = arg(3), w = arg(7), h = arg(8);
    int32_t dw = graph_width(d), dh = graph_height(d);
    int64_t cx0 = x > 0 ? x : 0, cy0 = y > 0 ? y : 0;
    int64_t cx1 = x + w < dw ? x + w : dw, cy1 = y + h < dh ? y + h : dh;
    if (cx0 >= cx1 || cy0 >= cy1) return;
    uint8_t* old_copia = copia;
    int32_t old_an = vga_an, old_al = vga_al;
    copia = graph_pixels(d);
    vga_an = dw;
    vga_al = dh;
    clipx0 = int32_t(cx0);
    clipy0 = int32_t(cy0);
    clipx1 = int32_t(cx1);
    clipy1 = int32_t(cy1);
    int64_t left = x - arg(5), top = y - arg(6);
    int32_t sw = graph_width(s), sh = graph_height(s);
    if (left >= cx0 && left + sw <= cx1 && top >= cy0 && top + sh <= cy1)
        sp_normal(graph_pixels(s), int32_t(left), int32_t(top), sw, sh, 0);
    else if (left < cx1 && top < cy1 && left + sw > cx0 && top + sh > cy0)
        sp_cortado(graph_pixels(s), int32_t(left), int32_t(top), sw, sh, 0);
    copia = old_copia;
    vga_an = old_an;
    vga_al = old_al;
}

// screen_copy(region, file, graph, x, y, w, h): the region of the screen,
// scaled to w x h by nearest neighbour, into the map at (x, y).
void bi_screen_copy() {
    int32_t n = arg(0);
    if (n < 0 || n >= REGION_COUNT) return e(108);
    uint8_t* m = graph_lookup(arg(1), arg(2));
    if (!m) return;
    int32_t mw = graph_width(m), mh = graph_height(m);
    int64_t x = arg(3) > 0 ? arg(3) : 0, y = arg(4) > 0 ? arg(4) : 0;
    int64_t w = arg(5), h = arg(6);
    if (x + w > mw) w = mw - x;
    if (y + h > mh) h = mh - y;
    // A region made for a larger screen is read only where the screen is.
    Region rg = region[n];
    if (rg.x0 < 0) rg.x0 = 0;
    if (rg.y0 < 0) rg.y0 = 0;
    if (rg.x1 > vga_an) rg.x1 = vga_an;
    if (rg.y1 > vga_al) rg.y1 = vga_al;
    int32_t rw = rg.x1 - rg.x0, rh = rg.y1 - rg.y0;
    if (w <= 0 || h <= 0 || rw < 1 || rh < 1) return;
    int32_t xs = int32_t(float(rw * 256) / float(w));
    int32_t ys = int32_t(float(rh * 256) / float(h));
    uint8_t* dst = graph_pixels(m);
    for (int64_t j = 0; j < h; j++) {
        int64_t sy = rg.y0 + ((j * ys) >> 8);
        if (sy >= rg.y1) sy = rg.y1 - 1;  // float rounding must not leave the region
        const uint8_t* srow = copia + sy * vga_an + rg.x0;
        uint8_t* drow = dst + (y + j) * mw + x;
        for (int64_t i = 0; i < w; i++) {
            int64_t sx = (i * xs) >> 8;
            drow[i] = srow[sx < rw ? sx : rw - 1];
        }
    }
}

void bi_put_pixel() {
    int32_t x = arg(0), y = arg(1);
    if (inside(x, y, vga_an, vga_al)) copia2[int64_t(y) * vga_an + x] = uint8_t(arg(2));
}

void bi_get_pixel() {
    int32_t x = arg(0), y = arg(1);
    result(inside(x, y, vga_an, vga_al) ? copia2[int64_t(y) * vga_an + x] : 0);
}

void bi_map_put_pixel() {
    uint8_t* m = graph_lookup(arg(0), arg(1));
    if (!m) return;
    int32_t x = arg(2), y = arg(3), w = graph_width(m);
    if (inside(x, y, w, graph_height(m))) graph_pixels(m)[int64_t(y) * w + x] = uint8_t(arg(4));
}

void bi_map_get_pixel() {
    uint8_t* m = graph_lookup(arg(0), arg(1));
    int32_t x = arg(2), y = arg(3);
    if (!m) return result(0);
    int32_t w = graph_width(m);
    result(inside(x, y, w, graph_height(m)) ? graph_pixels(m)[int64_t(y) * w + x] : 0);
}

// get_point(file, graph, n, &x, &y): control point n as signed 16-bit
// values (an undefined point reads as -1); nothing stored for a point the
// graph does not have, nor into a word outside the game's memory.
void bi_get_point() {
    int32_t file = arg(0), graph = arg(1), n = arg(2), ax = arg(3), ay = arg(4);
    result(0);
    const uint8_t* r = graph_lookup(file, graph);
    if (!r || n < 0 || n >= graph_point_count(r)) return;
    if (valid_word(ax)) mem[ax] = int16_t(graph_point_x(r, n));
    if (valid_word(ay)) mem[ay] = int16_t(graph_point_y(r, n));
}

}  // namespace qor
