// The blitter's entry points: put_sprite (an explicit graph into any
// buffer) and pinta_sprite (the graph of process `ide`), and the
// natural-size path both share.
#include <cstdint>

#include "graphics/graphic_store.h"
#include "render/fixed_math.h"
#include "render/plane_coords.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

int32_t clipx0 = 0, clipy0 = 0, clipx1 = 320, clipy1 = 200;
int32_t x0s = 0, y0s = 0, x1s = -1, y1s = 0;
PutSpriteHook putsprite = nullptr;

namespace {

// Natural size: the graph mirrors about its own reference point.
void natural_size(const uint8_t* pixels, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
                  int32_t flags) {
    if (flags & 1) cx = w - 1 - cx;
    if (flags & 2) cy = h - 1 - cy;
    int32_t x0 = wrap_sub(x, cx), y0 = wrap_sub(y, cy);
    int64_t right = int64_t(x0) + w, bottom = int64_t(y0) + h;
    if (x0 >= clipx0 && right <= clipx1 && y0 >= clipy0 && bottom <= clipy1)
        sp_normal(pixels, x0, y0, w, h, flags);
    else if (x0 < clipx1 && y0 < clipy1 && right > clipx0 && bottom > clipy0)
        sp_cortado(pixels, x0, y0, w, h, flags);
    x0s = x0;
    y0s = y0;
    x1s = wrap_sub(wrap_add(x0, w), 1);
    y1s = wrap_sub(wrap_add(y0, h), 1);
}

// Draws record `r` by the transform asked for.
void draw_graph(const uint8_t* r, int32_t x, int32_t y, int32_t angle, int32_t size, int32_t flags) {
    int32_t cx, cy;
    graph_reference_point(r, cx, cy);
    const uint8_t* pixels = graph_pixels(r);
    int32_t w = graph_width(r), h = graph_height(r);
    if (angle != 0)
        sp_rotado(pixels, x, y, w, h, cx, cy, angle, size, flags);
    else if (size != 100)
        sp_escalado(pixels, x, y, w, h, cx, cy, size, flags);
    else
        natural_size(pixels, x, y, w, h, cx, cy, flags);
}

int32_t at_least(int32_t v, int32_t lo) { return v < lo ? lo : v; }
int32_t at_most(int32_t v, int32_t hi) { return v > hi ? hi : v; }

}  // namespace

void put_sprite(int32_t file, int32_t graph, int32_t x, int32_t y, int32_t angle, int32_t size, int32_t flags,
                int32_t region_n, uint8_t* buffer, int32_t width, int32_t height) {
    if (file < 0 || file >= MAX_FILES) return e(109);
    max_grf = file == 0 ? FILE0_CODES : FPG_CODES;
    if (graph < 1 || graph >= max_grf) return e(110);
    if (!g[file].code_table) return e(111);
    if (region_n >= 0 && region_n < REGION_COUNT) {
        const Region& rg = region[region_n];
        clipx0 = at_least(rg.x0, 0);
        clipx1 = at_most(rg.x1, width);
        // A region wholly beside the buffer is no error: nothing to draw.
        if (clipx0 >= width || clipx1 <= 0) return;
        clipy0 = at_least(rg.y0, 0);
        clipy1 = at_most(rg.y1, height);
        if (clipy0 >= height || clipy1 <= 0) return;
    } else {
        clipx0 = 0;
        clipy0 = 0;
        clipx1 = width;
        clipy1 = height;
    }
    const uint8_t* r = g[file].code_table[graph];
    if (!r) return e(121);
    uint8_t* old_copia = copia;
    int32_t old_an = vga_an, old_al = vga_al;
    copia = buffer;
    vga_an = width;
    vga_al = height;
    draw_graph(r, x, y, angle, size, flags);
    copia = old_copia;
    vga_an = old_an;
    vga_al = old_al;
}

namespace {

// Picks the graph of process p from its angle table (word index t > 0):
// the sector its rotation lies in; a negative code mirrors. False when the
// table cannot be read or its count is outside 1..256.
bool graph_from_angle_table(int32_t p, int32_t t) {
    if (!valid_word(t)) return false;
    int32_t n = mem[t];
    if (n < 1 || n > 256 || !valid_words(t, int64_t(n) + 1)) return false;
    int32_t rot = mem[p + L_rotation] % 360000;
    if (rot < 0) rot += 360000;
    mem[p + L_rotation] = rot;
    mem[p + L_draw_flags] &= 254;
    int32_t index = ((360000 / (2 * n) + rot) * n) / 360000;
    if (index >= n) index = 0;
    int32_t code = mem[t + index + 1];
    mem[p + L_graphic] = code;
    if (code < 0) {
        mem[p + L_graphic] = wrap_sub(0, code);
        mem[p + L_draw_flags] |= 1;
    }
    return true;
}

}  // namespace

void pinta_sprite() {
    const int32_t p = ide;
    int32_t file = mem[p + L_graphic_file];
    if (file < 0 || file >= MAX_FILES) return;
    int32_t table = mem[p + L_angle_table];
    if (table > 0 && !graph_from_angle_table(p, table)) return;
    max_grf = file == 0 ? FILE0_CODES : FPG_CODES;
    int32_t graph = mem[p + L_graphic];
    if (graph < 1 || graph >= max_grf || !g[file].code_table) return;

    int32_t space = mem[p + L_coord_space];
    int32_t clip_n = mem[p + L_clip_region];
    // `snum` is left out of range by a refused plane number; no plane is
    // being drawn then.
    const ScrollRuntime* plane = space == 1 && snum >= 0 && snum < PLANE_COUNT ? &iscroll[snum] : nullptr;
    if (plane && plane->on > 0) {
        clipx0 = plane->x;
        clipy0 = plane->y;
        clipx1 = wrap_add(plane->x, plane->an);
        clipy1 = wrap_add(plane->y, plane->al);
    } else if (clip_n >= 0 && clip_n < REGION_COUNT) {
        clipx0 = region[clip_n].x0;
        clipx1 = region[clip_n].x1;
        clipy0 = region[clip_n].y0;
        clipy1 = region[clip_n].y1;
    } else {
        clipx0 = clipy0 = 0;
        clipx1 = vga_an;
        clipy1 = vga_al;
    }
    // Regions and windows lie inside the screen they were made for; after
    // a change to a smaller mode they may not, and a blit must never write
    // outside the buffer.
    clipx0 = at_least(clipx0, 0);
    clipy0 = at_least(clipy0, 0);
    clipx1 = at_most(clipx1, vga_an);
    clipy1 = at_most(clipy1, vga_al);

    const uint8_t* r = g[file].code_table[graph];
    if (!r) return;
    int32_t x = mem[p + L_pos_x], y = mem[p + L_pos_y];
    int32_t denominator = mem[p + L_coord_denominator];
    if (denominator > 0) {
        x /= denominator;
        y /= denominator;
    }
    if (plane) scroll_plane_to_screen(snum, x, y);
    int32_t flags = mem[p + L_draw_flags], size = mem[p + L_scale];
    int32_t angle = table > 0 ? 0 : mem[p + L_rotation];  // a table only chooses the graph
    if (putsprite) {
        int32_t cx, cy;
        graph_reference_point(r, cx, cy);
        putsprite(graph_pixels(r), x, y, graph_width(r), graph_height(r), cx, cy, mem[p + L_rotation], size,
                  flags);
        return;
    }
    draw_graph(r, x, y, angle, size, flags);
    save_region();
}

}  // namespace qor
