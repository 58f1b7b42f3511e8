// Bringing a scroll plane up to date before it is drawn: following its
// camera process (dead zone, hard limits, speed limit, parallax), or
// applying the positions the game wrote into the scroll record.
#include "render/render.h"
#include "render/scroll_plane.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

namespace {

int32_t* scroll_record() { return mem + G_scroll + SCROLL_RECORD_WORDS * snum; }

bool live_record(int32_t id) { return id >= id_start && id <= id_end && mem[id] == id; }

// How far a screen coordinate lies outside [lo, hi): negative to the left
// or above, positive to the right or below, 0 inside.
int64_t outside_by(int64_t s, int32_t lo, int32_t hi) {
    if (s < lo) return s - lo;
    if (s >= hi) return s - hi + 1;
    return 0;
}

int64_t limited(int64_t d, int32_t speed) { return d < -speed ? -speed : d > speed ? speed : d; }

// The camera's position; a divisor of 0 leaves it, any other divides
// (a negative one too, unlike the blitter).
int64_t camera_coordinate(int32_t p, int32_t word) {
    int64_t v = mem[p + word];
    int32_t q = mem[p + L_coord_denominator];
    return q != 0 ? v / q : v;
}

void follow_camera(int32_t layers, int32_t camera) {
    const ScrollRuntime& s = iscroll[snum];
    const ScrollLayer& front = scroll_plane[snum].layer[0];
    const int32_t* rec = scroll_record();
    // 64-bit throughout: camera and plane positions may lie anywhere in
    // 32 bits, and their differences must not wrap.
    int64_t cx = camera_coordinate(camera, L_pos_x), cy = camera_coordinate(camera, L_pos_y);
    int64_t sx = s.x + cx - front.x, sy = s.y + cy - front.y;
    int64_t dx, dy;
    int32_t inner = rec[4], outer = rec[5], speed = rec[3];
    if (inner >= 0 && inner < REGION_COUNT) {
        dx = outside_by(sx, region[inner].x0, region[inner].x1);
        dy = outside_by(sy, region[inner].y0, region[inner].y1);
    } else {
        dx = cx - s.an / 2 - front.x;
        dy = cy - s.al / 2 - front.y;
    }
    if (outer >= 0 && outer < REGION_COUNT) {
        const Region& r = region[outer];
        int64_t ox = outside_by(sx, r.x0, r.x1), oy = outside_by(sy, r.y0, r.y1);
        // Leaving the outer region drags the plane at once; inside it the
        // move is limited to the speed.
        dx = ox != 0 ? ox : speed > 0 ? limited(dx, speed) : dx;
        dy = oy != 0 ? oy : speed > 0 ? limited(dy, speed) : dy;
    }
    int32_t old_x = front.x, old_y = front.y;
    move_scroll(0, dx, dy);
    int32_t ratio = rec[2];
    if (layers == 1 && ratio != 0)
        move_scroll(1, (int64_t(front.x) - old_x) * 100 / ratio, (int64_t(front.y) - old_y) * 100 / ratio);
}

// Moves `layer` to (x, y) as the game wrote it: incrementally when the
// clamped move is small enough, else redrawn (move_scroll decides).
void follow_record(int32_t layer, int32_t x, int32_t y) {
    const ScrollLayer& l = scroll_plane[snum].layer[layer];
    if (x == l.x && y == l.y) return;
    move_scroll(layer, int64_t(x) - l.x, int64_t(y) - l.y);
    publish_scroll_position(layer);
}

}  // namespace

void mover_scroll(int32_t layers) {
    if (snum < 0 || snum >= PLANE_COUNT || iscroll[snum].on <= 0 || !scroll_plane[snum].layer[0].buffer) return;
    const int32_t* rec = scroll_record();
    int32_t camera = rec[1];
    if (camera != 0) {
        // A camera that is not a live process freezes the plane this frame.
        if (live_record(camera)) follow_camera(layers, camera);
        return;
    }
    // Both targets are read before either layer moves.
    int32_t fx = rec[6], fy = rec[7], bx = rec[8], by = rec[9];
    follow_record(0, fx, fy);
    if (layers == 1 && iscroll[snum].on == 2) follow_record(1, bx, by);
}

}  // namespace qor
