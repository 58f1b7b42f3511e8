// The saved box of a screen process, and the sprite pass of a scroll plane.
#include <vector>

#include "render/depth_order.h"
#include "render/render.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

void save_region() {
    const int32_t p = ide;
    if (mem[p + L_coord_space] != 0) return;
    // The right and bottom sides are cut at the exclusive clip bounds, so
    // the box may reach one pixel past the clip rectangle.
    if (x0s < clipx0) x0s = clipx0;
    if (x1s > clipx1) x1s = clipx1;
    if (y0s < clipy0) y0s = clipy0;
    if (y1s > clipy1) y1s = clipy1;
    if (x1s < x0s || y1s < y0s) return;
    mem[p + L_box_x0] = x0s;
    mem[p + L_box_y0] = y0s;
    mem[p + L_box_x1] = x1s;
    mem[p + L_box_y1] = y1s;
}

void pinta_sprites_scroll() {
    if (post_process_scroll) post_process_scroll();
    for (int32_t p = id_start; p <= id_end; p += iloc_len) mem[p + L_plane_drawn] = 0;
    const int32_t plane = snum;
    static std::vector<uint64_t> order;  // static only to reuse its storage
    depth_order(order, [plane](int32_t p) {
        if (!is_shown(p) || mem[p + L_coord_space] != 1) return false;
        uint32_t mask = uint32_t(mem[p + L_plane_mask]);
        return mask == 0 || (plane >= 0 && plane < 32 && ((mask >> plane) & 1) != 0);
    });
    const int32_t saved_ide = ide;
    for (uint64_t key : order) {
        ide = key_process(key);
        pinta_sprite();
        mem[ide + L_plane_drawn] = 1;
    }
    ide = saved_ide;
}

}  // namespace qor
