// The scroll-plane built-ins (start_scroll, stop_scroll, refresh_scroll,
// move_scroll) and the removal of processes no plane shows any more.
#include <cstdlib>

#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "render/plane_start.h"
#include "render/render.h"
#include "render/scroll_plane.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

namespace {

// True when some running plane of the asked kind (scroll planes when `scroll`, mode-7 planes
// otherwise) is in `mask`. A mask of 0 stands for every plane, and planes numbered 32 or above
// match only that zero mask, since the mask holds 32 bits.
bool shown_by_a_plane(uint32_t mask, bool scroll) {
    for (int32_t n = 0; n < PLANE_COUNT; n++) {
        bool on = scroll ? iscroll[n].on > 0 : im7[n].on != 0;
        if (on && (mask == 0 || (n < 32 && ((mask >> n) & 1) != 0))) return true;
    }
    return false;
}

void stop_plane(int32_t n) {
    // `on` is cleared before `kill_invisible` runs, so processes shown only by this plane no
    // longer count as shown and are removed.
    if (iscroll[n].on) release_scroll_plane(n);
    iscroll[n].on = 0;
    kill_invisible();
    int32_t* rec = mem + G_scroll + SCROLL_RECORD_WORDS * n;
    rec[6] = rec[7] = rec[8] = rec[9] = 0;
    iscroll[n].front_x = iscroll[n].front_y = 0;
}

// Sets up layer `i` of plane `snum` over graph `r`; false when its buffer
// cannot be had.
bool open_layer(int32_t i, const uint8_t* r, int32_t file, int32_t code, int32_t flags) {
    const ScrollRuntime& s = iscroll[snum];
    ScrollLayer& l = scroll_plane[snum].layer[i];
    // Both layers of a plane take buffers of this size; `release_scroll_plane` is what gives them
    // back.
    l.buffer = static_cast<uint8_t*>(std::malloc(2 * size_t(s.an) * size_t(s.al)));
    if (!l.buffer) return false;
    l.pixels = graph_pixels(r);
    l.record = r;
    l.file = file;
    l.code = code;
    l.gw = graph_width(r);
    l.gh = graph_height(r);
    // A graph narrower or lower than the window must repeat to fill it.
    l.wrap_x = (flags & (1 << (2 * i))) != 0 || s.an > l.gw;
    l.wrap_y = (flags & (2 << (2 * i))) != 0 || s.al > l.gh;
    return true;
}

// The start position is the graph's first control point, or (0, 0) when the graph has none.
void initial_position(const uint8_t* r, int32_t& x, int32_t& y) {
    x = y = 0;
    if (graph_point_count(r) > 0) {
        x = graph_point_x(r, 0);
        y = graph_point_y(r, 0);
    }
}

}  // namespace

void kill_invisible() {
    // Only processes in coordinate space 1 (scroll) or 2 (mode 7) are checked; free records are
    // skipped.
    for (int32_t p = id_start; p <= id_end; p += iloc_len) {
        int32_t status = mem[p + L_status];
        if (status == ST_FREE) continue;
        int32_t space = mem[p + L_coord_space];
        if (space != 1 && space != 2) continue;
        if (shown_by_a_plane(uint32_t(mem[p + L_plane_mask]), space == 1)) continue;
        // The process that called the built-in is still running its code:
        // it is killed, and removed at the next frame start like any
        // killed process, instead of freeing the record under it.
        if (p == ide)
            mem[p + L_status] = ST_KILLED;
        else
            elimina_proceso(p);
    }
}

void bi_start_scroll() {
    const int32_t n = arg(0), file = arg(1), graph = arg(2), back = arg(3), region_n = arg(4), flags = arg(5);
    // Every early error return leaves result 0; restarting a running plane makes the result n
    // instead. `snum` is set first because `open_layer` and `set_scroll` address plane `snum`.
    result(0);
    snum = n;
    if (n < 0 || n >= PLANE_COUNT) return e(107);
    if (iscroll[n].on) {
        stop_plane(n);
        result(n);
    }
    PlaneStart start;
    if (int32_t error = check_plane_start(region_n, file, graph, back, start)) return e(error);
    const uint8_t* front = start.first;
    const uint8_t* behind = start.second;
    if (!front && !behind) return e(112);
    int32_t front_code = graph, back_code = back;
    // When only the back graph exists, it becomes layer 0.
    if (!front) front = behind, behind = nullptr, front_code = back;

    ScrollRuntime& s = iscroll[n];
    s.x = start.x;
    s.y = start.y;
    s.an = start.an;
    s.al = start.al;
    if (!open_layer(0, front, file, front_code, flags)) return e(100);
    if (behind && !open_layer(1, behind, file, back_code, flags)) {
        // This also frees layer 0's buffer, which has already been allocated.
        release_scroll_plane(n);
        return e(100);
    }
    // `on` counts the plane's layers, 1 or 2, which `bi_move_scroll` relies on.
    s.on = behind ? 2 : 1;
    scroll_plane[n].generation = graph_generation;
    int32_t x, y;
    initial_position(front, x, y);
    set_scroll(0, x, y);
    if (behind) {
        initial_position(behind, x, y);
        set_scroll(1, x, y);
    } else {
        publish_scroll_position(1);
    }
}

void bi_stop_scroll() {
    const int32_t n = arg(0);
    snum = n;
    if (n < 0 || n >= PLANE_COUNT) return e(107);
    stop_plane(n);
}

void bi_refresh_scroll() {
    const int32_t n = arg(0);
    // Unlike the other built-ins, an out-of-range n returns without an error and leaves `snum`
    // unchanged.
    if (n < 0 || n >= PLANE_COUNT) return;
    snum = n;
    if (iscroll[n].on && !scroll_graphs_loaded(n)) return;
    const ScrollPlane& p = scroll_plane[n];
    set_scroll(0, p.layer[0].x, p.layer[0].y);
    set_scroll(1, p.layer[1].x, p.layer[1].y);
}

void bi_move_scroll() {
    const int32_t n = arg(0);
    snum = n;
    if (n < 0 || n >= PLANE_COUNT) return e(107);
    if (iscroll[n].on && !scroll_graphs_loaded(n)) return;
    // The argument passed to `mover_scroll` is the layer count minus one.
    if (iscroll[n].on == 1)
        mover_scroll(0);
    else if (iscroll[n].on == 2)
        mover_scroll(1);
}

}  // namespace qor
