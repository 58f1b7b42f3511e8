// collision(type): the processes of a type whose pixels touch the
// caller's, one per call through the frame, or the caller itself when the
// mouse pointer is over one of its opaque pixels (type 0).
#include <cmath>
#include <cstdlib>

#include "collision/sprite_geometry.h"
#include "library/builtins.h"
#include "render/fixed_math.h"
#include "render/plane_view.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/scheduler.h"

namespace qor {

namespace {

// The mask of a strongly scaled or rotated caller could be as large as the
// 32-bit plane. It is held to 16 MiB, and to sides the rotated walk can
// address; a larger one is refused like a failed allocation (error 100).
constexpr int64_t MAX_MASK_BYTES = int64_t(1) << 24;
constexpr int64_t MAX_MASK_SIDE = 32767;

// The first scroll plane that is on and that a process with this plane
// mask belongs to.
bool first_plane(int32_t plane_mask, PlaneView& view, int32_t& n) {
    for (n = 0; n < 10; n++)
        if ((plane_mask == 0 || ((uint32_t(plane_mask) >> n) & 1)) && scroll_plane_view(n, view)) return true;
    return false;
}

int64_t isqrt_trunc(double v) { return int64_t(std::sqrt(v)); }

struct Search {
    Mask mask;
    Box64 box;   // the caller's box on the screen, inclusive
    int64_t r1;  // radius of the circle around the caller's box
    int32_t plane;  // the caller's scroll plane, -1 for a screen process
};

// Whether the circle test lets candidate t (rotated) through: the circle
// around the caller's box against a circle around the candidate's pixels.
bool circles_meet(const Search& s, const SpriteTransform& t) {
    // Measured from the reference point, the graph's diagonal encloses its
    // pixels only while the point lies on the graph. The radius is also
    // taken to the farthest corner, so a point far off the pixels cannot
    // hide a real overlap; where the diagonal already encloses them the
    // test rejects exactly what it did.
    int64_t diagonal = isqrt_trunc(double(int64_t(t.w) * t.w + int64_t(t.h) * t.h));
    int64_t r2 = s.r1 + diagonal * t.scale / 100;
    double farthest = 0;
    const int32_t gx[4] = {0, t.w - 1, t.w - 1, 0}, gy[4] = {0, 0, t.h - 1, t.h - 1};
    for (int c = 0; c < 4; c++) {
        double dx = double(gx[c]) - t.cx, dy = double(gy[c]) - t.cy;
        farthest = std::fmax(farthest, std::sqrt(dx * dx + dy * dy));
    }
    int64_t enclosing = s.r1 + int64_t(std::ceil(farthest * std::fabs(double(t.scale)) / 100)) + 3;
    if (enclosing > r2) r2 = enclosing;
    int64_t X = (s.box.x0 + s.box.x1) / 2 - t.x, Y = (s.box.y0 + s.box.y1) / 2 - t.y;
    int64_t d = isqrt_trunc(double(X) * double(X) + double(Y) * double(Y));
    return d <= r2;
}

bool touches(const Search& s, int32_t a) {
    SpriteTransform t;
    if (resolve_transform(a, t, false) != Resolved::ok || t.w < 1 || t.h < 1) return false;
    if (mem[a + L_coord_space] == 1) {
        PlaneView view;
        int32_t n = s.plane;
        if (s.plane < 0) {
            if (!first_plane(mem[a + L_plane_mask], view, n)) return false;
        } else {
            uint32_t pm = uint32_t(mem[a + L_plane_mask]);
            if (pm != 0 && ((pm >> s.plane) & 1) == 0) return false;
            if (!scroll_plane_view(s.plane, view)) return false;
        }
        t.x = wrap_add(t.x, view.dx);
        t.y = wrap_add(t.y, view.dy);
    }
    if (t.rotation != 0 && !circles_meet(s, t)) return false;
    quad::Quad q;
    Box64 b = transform_box(t, q);
    if (b.x1 < s.box.x0 || b.x0 > s.box.x1 || b.y1 < s.box.y0 || b.y0 > s.box.y1) return false;
    return test_collision(t, q, s.mask);
}

// Scans slots from `start` for a process of `type` whose pixels meet the
// mask; leaves the caller's cursor after it (or past id_end).
int32_t comprobar_colisiones(int32_t me, int32_t start, int32_t type, const Search& s) {
    for (int32_t a = start; a <= id_end; a += iloc_len) {
        if (a == me || mem[a + L_type_code] != type) continue;
        int32_t status = mem[a + L_status];
        if ((status != ST_ALIVE && status != ST_FROZEN) || mem[a + L_coord_space] > 1) continue;
        if (touches(s, a)) {
            mem[me + L_search_cursor] = a + iloc_len;
            return a;
        }
    }
    // The first record boundary past id_end.
    mem[me + L_search_cursor] = id_end + iloc_len;
    return 0;
}

}  // namespace

void bi_collision() {
    const int32_t type = arg(0), me = id;
    result(0);
    if (mem[me + L_coord_space] == 2) return e(139);

    int32_t start = id_start;
    if (mem[me + L_search_cursor] == 0 || mem[me + L_search_type] != type) {
        mem[me + L_search_type] = type;
    } else {
        start = mem[me + L_search_cursor];
        if (start > id_end) return;  // this frame's search is over
        // The game can write the cursor: go on from a record boundary.
        if (start < id_start) start = id_start;
        int32_t misalign = (start - id_start) % iloc_len;
        if (misalign) start += iloc_len - misalign;
    }

    SpriteTransform t;
    if (resolve_transform(me, t, true) != Resolved::ok) return;
    // A graph without pixels draws nothing, so nothing can touch it.
    if (t.w < 1 || t.h < 1) return;
    Search s;
    quad::Quad q;
    s.box = transform_box(t, q);
    const int64_t bw = s.box.x1 - s.box.x0 + 1, bh = s.box.y1 - s.box.y0 + 1;
    if (bw > MAX_MASK_SIDE || bh > MAX_MASK_SIDE || bw * bh > MAX_MASK_BYTES) return e(100);
    uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size_t(bw * bh), 1));
    if (!buffer) return e(100);
    s.mask = {buffer, int32_t(bw), int32_t(bh), int32_t(s.box.x0), int32_t(s.box.y0)};
    put_collision(t, buffer, s.mask.w, s.mask.h, s.mask.ox, s.mask.oy);

    s.plane = -1;
    if (mem[me + L_coord_space] == 1) {
        PlaneView view;
        if (!first_plane(mem[me + L_plane_mask], view, s.plane)) {
            std::free(buffer);
            return;
        }
        s.box.x0 += view.dx;
        s.box.x1 += view.dx;
        s.box.y0 += view.dy;
        s.box.y1 += view.dy;
        s.mask.ox = wrap_add(s.mask.ox, view.dx);
        s.mask.oy = wrap_add(s.mask.oy, view.dy);
    }

    if (type == 0) {
        int64_t mx = mem[G_mouse + 0], my = mem[G_mouse + 1];
        if (mx >= s.box.x0 && mx <= s.box.x1 && my >= s.box.y0 && my <= s.box.y1 &&
            buffer[(my - s.box.y0) * bw + (mx - s.box.x0)] != 0)
            result(me);
    } else {
        s.r1 = isqrt_trunc(double((bw * bw + bh * bh) >> 2));
        result(comprobar_colisiones(me, start, type, s));
    }
    std::free(buffer);
}

}  // namespace qor
