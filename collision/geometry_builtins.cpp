// out_region, graphic_info and get_real_point: where a process's graph
// lies, how large a graph is, and where a control point lands on screen.
#include <cmath>

#include "collision/sprite_geometry.h"
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "render/plane_coords.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

namespace {

bool is_live_process(int32_t v) {
    return (v & 1) && v >= id_init && v <= id_end && valid_word(v) && mem[v] == v;
}

// [x0, x1) x [y0, y1) in 64 bits.
struct Rect {
    int64_t x0, y0, x1, y1;
};
bool overlaps(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

int32_t percent_of(int32_t a, int32_t size) { return int32_t(int64_t(a) * size) / 100; }

// Truncation toward zero, held to the 64-bit range (a huge scale can make
// the point's distance any float at all).
int64_t truncate(double v) {
    if (!(v > -9.2e18)) return v != v ? 0 : INT64_MIN / 2;
    if (v > 9.2e18) return INT64_MAX / 2;
    return int64_t(v);
}

}  // namespace

// out_region(id, region): 1 when the process's graph lies wholly outside
// the region. A value that is not a live process has no graph on the
// screen, so it lies outside every region: 1, without an error.
void bi_out_region() {
    const int32_t p = arg(0), n = arg(1);
    result(1);
    if (!is_live_process(p)) return;
    if (mem[p + L_coord_space] == 2) return e(137);
    if (n < 0 || n >= REGION_COUNT) return e(108);
    SpriteTransform t;
    if (resolve_transform(p, t, true) != Resolved::ok) return;
    Rect box;
    if (t.rotation != 0) {
        quad::Quad q;
        Box64 b;
        sp_size(q, b, t.x, t.y, t.w, t.h, t.cx, t.cy, t.rotation, t.scale, t.flags);
        box = {b.x0, b.y0, b.x1 + 1, b.y1 + 1};
    } else {
        int32_t cx = (t.flags & 1) ? t.w - 1 - t.cx : t.cx;
        int32_t cy = (t.flags & 2) ? t.h - 1 - t.cy : t.cy;
        int64_t x0, y0, w, h;
        if (t.scale == 100) {
            x0 = int64_t(t.x) - cx;
            y0 = int64_t(t.y) - cy;
            w = t.w;
            h = t.h;
        } else {
            x0 = int64_t(t.x) - percent_of(cx, t.scale);
            y0 = int64_t(t.y) - percent_of(cy, t.scale);
            w = percent_of(t.w, t.scale);
            h = percent_of(t.h, t.scale);
            if (w < 1) w = 1;
            if (h < 1) h = 1;
        }
        box = {x0, y0, x0 + w, y0 + h};
    }
    const Region& rg = region[n];
    const Rect target{rg.x0, rg.y0, rg.x1, rg.y1};
    int32_t space = mem[p + L_coord_space];
    if (space == 0) {
        if (overlaps(box, target)) result(0);
        return;
    }
    if (space != 1) return;
    uint32_t plane_mask = uint32_t(mem[p + L_plane_mask]);
    for (int32_t k = 0; k < 10; k++) {
        PlaneView v;
        if ((plane_mask != 0 && ((plane_mask >> k) & 1) == 0) || !scroll_plane_view(k, v)) continue;
        Rect s{box.x0 + v.dx, box.y0 + v.dy, box.x1 + v.dx, box.y1 + v.dy};
        // Cut to the plane's window.
        s.x0 = std::max<int64_t>(s.x0, v.x);
        s.y0 = std::max<int64_t>(s.y0, v.y);
        s.x1 = std::min<int64_t>(s.x1, int64_t(v.x) + v.an);
        s.y1 = std::min<int64_t>(s.y1, int64_t(v.y) + v.al);
        if (s.x0 < s.x1 && s.y0 < s.y1 && overlaps(s, target)) return result(0);
    }
}

// graphic_info(file, graph, query): width, height, reference x, reference y.
void bi_graphic_info() {
    const int32_t file = arg(0), code = arg(1), query = arg(2);
    result(0);
    const uint8_t* r = graph_lookup(file, code);
    if (!r) return;
    int32_t cx, cy;
    graph_reference_point(r, cx, cy);
    switch (query) {
        case 0: return result(graph_width(r));
        case 1: return result(graph_height(r));
        case 2: return result(cx);
        case 3: return result(cy);
        default: return e(138);
    }
}

// get_real_point(n, xvar, yvar): control point n of the caller's graph
// mirrored, scaled and turned as the blitter draws it. Variables outside
// the game's memory raise error 122 and nothing is written.
void bi_get_real_point() {
    const int32_t n = arg(0), xvar = arg(1), yvar = arg(2);
    const int32_t me = id;
    const uint8_t* r = graph_lookup(mem[me + L_graphic_file], mem[me + L_graphic]);
    if (!r) return;
    if (n < 0 || n >= graph_point_count(r)) return e(133);
    if (!valid_word(xvar) || !valid_word(yvar)) return e(122);
    const int32_t px = int16_t(graph_point_x(r, n)), py = int16_t(graph_point_y(r, n));
    int32_t cx, cy;
    graph_reference_point(r, cx, cy);
    const int32_t denominator = mem[me + L_coord_denominator];
    int64_t x = mem[me + L_pos_x], y = mem[me + L_pos_y];
    if (denominator > 0) {
        x /= denominator;
        y /= denominator;
    }
    const int32_t flags = mem[me + L_draw_flags], scale = mem[me + L_scale], rot = mem[me + L_rotation];
    const int64_t dx = int64_t(px) - cx, dy = int64_t(py) - cy;
    if (rot == 0) {
        int64_t hx = scale == 100 ? dx : int64_t(int32_t(scale * dx)) / 100;
        int64_t hy = scale == 100 ? dy : int64_t(int32_t(scale * dy)) / 100;
        x += (flags & 1) ? -hx : hx;
        y += (flags & 2) ? -hy : hy;
    } else if (dx != 0 || dy != 0) {
        float beta;
        if (dx == 0)
            beta = dy <= 0 ? 1.5708f : -1.5708f;
        else
            beta = float(std::atan2(double(-dy), double(dx)));
        float phi = float(double(float(rot)) / 57295.77951 + double(beta));
        float len = float(std::sqrt(double(dx * dx + dy * dy)) * scale / 100);
        double c = std::cos(double(phi)) * len, s = std::sin(double(phi)) * len;
        x = truncate((flags & 1) ? double(x) - c : double(x) + c);
        y = truncate((flags & 2) ? double(y) + s : double(y) - s);
    }
    // Stored as 32-bit words; a product past that range wraps.
    if (denominator >= 1) {
        x = int64_t(uint64_t(x) * uint64_t(denominator));
        y = int64_t(uint64_t(y) * uint64_t(denominator));
    }
    mem[xvar] = int32_t(x);
    mem[yvar] = int32_t(y);
}

}  // namespace qor
