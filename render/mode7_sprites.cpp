// The processes standing on a mode-7 floor: where each lies relative to
// the camera (`view_depth` ahead, `view_side` to the right, in 1/16 map
// pixel), drawn farthest first, scaled by distance, with the graph chosen
// from an angle table by the angle between its facing and the camera's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/graphic_store.h"
#include "render/depth_order.h"
#include "render/fixed_math.h"
#include "render/mode7.h"
#include "render/render.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"
#include "video/video.h"

namespace qor {

namespace {

bool in_plane(int32_t p, int32_t n) {
    int32_t s = mem[p + L_status];
    if ((s != ST_ALIVE && s != ST_FROZEN) || mem[p + L_coord_space] != 2) return false;
    uint32_t mask = uint32_t(mem[p + L_plane_mask]);
    return mask == 0 || ((mask >> n) & 1) != 0;
}

// view_depth and view_side of process p for a camera at (kx, ky) in 1/16
// map pixels looking at theta.
void project(int32_t p, int32_t kx, int32_t ky, float theta) {
    int32_t q = mem[p + L_coord_denominator];
    int32_t px16 = wrap_mul(mem[p + L_pos_x], 16), py16 = wrap_mul(mem[p + L_pos_y], 16);
    if (q > 0) px16 /= q, py16 /= q;
    int32_t dx = wrap_sub(px16, kx), dy = wrap_sub(ky, py16);  // dy grows upwards on the map
    int64_t ax = dx < 0 ? -int64_t(dx) : dx, ay = dy < 0 ? -int64_t(dy) : dy;
    if ((dx == 0 && dy == 0) || ax + ay > 44800) {
        mem[p + L_view_depth] = 0;
        return;
    }
    int32_t dist = int32_t(std::sqrt(double(int64_t(dx) * dx + int64_t(dy) * dy)));
    double phi = std::atan2(double(dy), double(dx));
    float delta = float(double(theta) - phi);
    float fdist = float(dist);
    mem[p + L_view_side] = int32_t(double(fdist) * std::sin(double(delta)));
    mem[p + L_view_depth] = int32_t(double(fdist) * std::cos(double(delta)));
}

// The graph of p from its angle table for relative angle index ra
// (0..4095); false when the table cannot be used.
bool graph_from_angle_table(int32_t p, int32_t t, int32_t ra) {
    if (!valid_word(t)) return false;
    int32_t count = mem[t];
    if (count < 1 || count > 256 || !valid_words(t, int64_t(count) + 1)) return false;
    mem[p + L_draw_flags] &= 254;
    int32_t index = ((4096 / (2 * count) + ra) * count) / 4096;
    if (index >= count) index = 0;
    int32_t code = mem[t + index + 1];
    mem[p + L_graphic] = code;
    if (code < 0) {
        mem[p + L_graphic] = wrap_sub(0, code);
        mem[p + L_draw_flags] |= 1;
    }
    return true;
}

void pinta_sprite_m7(int32_t n, int32_t p, int32_t x, int32_t y, int32_t size, int32_t ra) {
    int32_t file = mem[p + L_graphic_file];
    if (file < 0 || file >= MAX_FILES) return;
    int32_t table = mem[p + L_angle_table];
    if (table > 0 && !graph_from_angle_table(p, table, ra)) return;
    const uint8_t* r = graph_find(file, mem[p + L_graphic]);
    if (!r) return;
    const Mode7Runtime& win = im7[n];
    // The window, cut to the screen: a blit never writes outside it.
    clipx0 = std::max(win.x, 0);
    clipy0 = std::max(win.y, 0);
    clipx1 = int32_t(std::min<int64_t>(int64_t(win.x) + win.an, vga_an));
    clipy1 = int32_t(std::min<int64_t>(int64_t(win.y) + win.al, vga_al));
    if (clipx0 >= clipx1 || clipy0 >= clipy1) return;
    int32_t w = graph_width(r), h = graph_height(r), cx = w / 2, cy = h - 1;
    // Without a reference point a process stands on its bottom centre.
    if (graph_point_count(r) > 0 && graph_point_x(r, 0) != 65535) {
        cx = graph_point_x(r, 0);
        cy = graph_point_y(r, 0);
    }
    sp_escalado(graph_pixels(r), x, y, w, h, cx, cy, size, mem[p + L_draw_flags]);
}

}  // namespace

void pinta_sprites_m7(int32_t n, int32_t mx, int32_t my, float theta) {
    const int32_t* rec = mem + G_m7 + M7_RECORD_WORDS * n;
    const Mode7Runtime& win = im7[n];
    const int32_t kx = mx / 4096, ky = my / 4096;
    const int32_t wfocus = wrap_mul(rec[5], win.an) / 20;
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        if (in_plane(p, n))
            project(p, kx, ky, theta);
        else
            mem[p + L_view_depth] = 0;
    }

    // Farthest first; on equal distance the deeper; then record order.
    // One sort instead of a scan per drawn process: drawing changes none of
    // the keys, so the order is the one repeated scans would find.
    struct Key {
        int32_t u, depth, p;
    };
    static std::vector<Key> order;  // static only to reuse its storage
    order.clear();
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        mem[p + L_plane_drawn] = 0;
        if (mem[p + L_coord_space] != 2 || mem[p + L_view_depth] == 0) continue;
        mem[p + L_plane_drawn] = 1;
        // Behind the camera or nearer than 2 map pixels: handled, not drawn.
        if (mem[p + L_view_depth] > 31) order.push_back({mem[p + L_view_depth], mem[p + L_depth], p});
    }
    std::sort(order.begin(), order.end(), [](const Key& a, const Key& b) {
        if (a.u != b.u) return a.u > b.u;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.p < b.p;
    });

    const int32_t camera_height = rec[2], horizon = rec[4];
    for (const Key& k : order) {
        const int32_t p = k.p, u = k.u, v = mem[p + L_view_side];
        const int32_t a = wrap_sub(camera_height, mem[p + L_elevation]), a2 = wrap_add(a, 1000);
        const int32_t near = wrap_sub(u, wfocus);
        const int32_t d = wrap_sub(a, wrap_mul(near, a) / u) / 4;
        const int32_t t = wrap_sub(a2, wrap_mul(near, a2) / u) / 4;
        const int32_t y = wrap_add(wrap_add(win.y, horizon), d);
        const int32_t size = wrap_mul(wrap_sub(t, d), mem[p + L_scale]) / 1000;
        const int32_t x = wrap_add(wrap_add(win.x, win.an / 2), wrap_mul(v, wfocus) / wrap_mul(16, u));
        float turn = float(double(mem[p + L_rotation]) / 57295.77951 - double(theta));
        double steps = double(turn * 4096) / 6.2831853;
        int32_t b = steps > -2147483649.0 && steps < 2147483648.0 ? int32_t(steps) : INT32_MIN;
        int32_t ra = int32_t((int64_t(b) + 1024) % 4096);
        if (ra < 0) ra += 4096;
        pinta_sprite_m7(n, p, x, y, size, ra);
    }
}

}  // namespace qor
