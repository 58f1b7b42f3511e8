// Mode-7 planes: start_mode7, stop_mode7 and drawing a plane with its
// camera process: the floor, then the processes standing on it.
#include <cmath>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "library/maths.h"
#include "render/fixed_math.h"
#include "render/mode7.h"
#include "render/plane_start.h"
#include "render/render.h"
#include "render/scroll_plane.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

Mode7Hook post_process_m7 = nullptr;

namespace {

int32_t* m7_record(int32_t n) { return mem + G_m7 + M7_RECORD_WORDS * n; }

bool power_of_two_side(int32_t v) { return v >= 1 && v <= 8192 && (v & (v - 1)) == 0; }

void plane_off(int32_t n) {
    im7[n].on = 0;
    m7_plane[n] = Mode7Plane{};
}

// Turns above a full turn come down to (0, 360000], negative ones up to
// [0, 360000): 360000 itself stays, and so does its table entry 4096.
int32_t normalised_rotation(int32_t r) {
    if (r > 360000) return (r - 1) % 360000 + 1;
    if (r < 0) {
        r %= 360000;
        return r < 0 ? r + 360000 : r;
    }
    return r;
}

}  // namespace

void bi_start_mode7() {
    const int32_t n = arg(0), file = arg(1), graph = arg(2), pattern = arg(3), region_n = arg(4);
    result(0);
    if (n < 0 || n >= PLANE_COUNT) return e(131);
    m7_record(n)[4] = arg(5);
    m7_plane[n] = Mode7Plane{};
    if (im7[n].on) {
        im7[n].on = 0;
        kill_invisible();
        result(n);
    }
    PlaneStart start;
    if (int32_t error = check_plane_start(region_n, file, graph, pattern, start)) return e(error);
    const uint8_t* map = start.first;
    const uint8_t* pat = start.second;
    if (!map && !pat) return e(132);
    Mode7Plane& p = m7_plane[n];
    int32_t map_code = graph;
    if (!map) {
        map = pat;
        pat = nullptr;
        map_code = pattern;
    }
    p.file = file;
    p.map_record = map;
    p.map_code = map_code;
    p.generation = graph_generation;
    p.map = graph_pixels(map);
    p.mw = graph_width(map);
    p.mh = graph_height(map);
    if (pat && power_of_two_side(graph_width(pat)) && power_of_two_side(graph_height(pat))) {
        p.pattern = graph_pixels(pat);
        p.pattern_record = pat;
        p.pattern_code = pattern;
        p.pw = graph_width(pat);
        p.ph = graph_height(pat);
    }
    im7[n] = {1, 0, start.x, start.y, start.an, start.al};
}

void bi_stop_mode7() {
    const int32_t n = arg(0);
    if (n < 0 || n >= PLANE_COUNT) return e(131);
    plane_off(n);
    kill_invisible();
}

namespace {

// Whether plane n's graphs are still loaded; turns the plane off when not.
bool floor_graphs_loaded(int32_t n) {
    Mode7Plane& p = m7_plane[n];
    if (p.generation == graph_generation) return true;
    if (!graph_still_loaded(p.file, p.map_code, p.map_record) ||
        (p.pattern_record && !graph_still_loaded(p.file, p.pattern_code, p.pattern_record))) {
        plane_off(n);
        return false;
    }
    p.generation = graph_generation;
    return true;
}

}  // namespace

void pinta_m7(int32_t n) {
    if (n < 0 || n >= PLANE_COUNT || !im7[n].on || !m7_plane[n].map) return;
    if (!floor_graphs_loaded(n)) return;
    const int32_t* rec = m7_record(n);
    const int32_t camera = rec[1];
    if (camera == 0 || camera < id_start || camera > id_end || mem[camera] != camera) return;

    const int32_t rotation = mem[camera + L_rotation] = normalised_rotation(mem[camera + L_rotation]);
    // A camera on the floor sees neither the floor nor what stands on it.
    if (rec[2] == 0) return;
    const int32_t ai = rotation * 4096 / 360000;
    const float theta = float(double(float(rotation)) / 57295.77951);
    const float s = float(std::sin(double(theta))), c = float(std::cos(double(theta)));
    const float behind = float(wrap_mul(rec[3], 65536));
    const int32_t q = mem[camera + L_coord_denominator];
    int32_t px = mem[camera + L_pos_x], py = mem[camera + L_pos_y];
    int32_t mx, my;
    if (q > 0) {
        mx = wrap_mul(wrap_mul(px, 256) / q, 256);
        my = wrap_mul(wrap_mul(py, 256) / q, 256);
    } else {
        mx = wrap_mul(px, 65536);
        my = wrap_mul(py, 65536);
    }
    mx = wrap_sub(mx, trunc_i32(c * behind));
    my = wrap_add(my, trunc_i32(s * behind));

    // The floor's rows are walked from the camera's own y.
    pinta_modo7(n, mx, wrap_mul(rec[2], 16384), my, ai);
    if (post_process_m7) post_process_m7();
    pinta_sprites_m7(n, mx, my, float(double(rotation) / 57295.77951));
}

}  // namespace qor
