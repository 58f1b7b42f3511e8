// collision(type): the processes of a type whose pixels touch the
// caller's, one per call through the frame, or the caller itself when the
// mouse pointer is over one of its opaque pixels (type 0).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "collision/sprite_geometry.h"
#include "library/builtins.h"
#include "render/fixed_math.h"
#include "render/plane_coords.h"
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
    mutable GraphMemo memo;
    Mask mask;
    Box64 box;   // the caller's box on the screen, inclusive
    int64_t r1;  // radius of the circle around the caller's box
    int32_t plane;  // the caller's scroll plane, -1 for a screen process
};

// Whether the circle test lets candidate t (rotated) through: the circle
// around the caller's box against a circle around the candidate's pixels.
// truncate(sqrt(v)) <= R holds exactly when v < (R + 1)^2, so no square
// root is taken for the distance.
bool circles_meet(const Search& s, const SpriteTransform& t) {
    const int64_t X = (s.box.x0 + s.box.x1) / 2 - t.x, Y = (s.box.y0 + s.box.y1) / 2 - t.y;
    const double d2 = double(X) * double(X) + double(Y) * double(Y);
    auto within = [d2](double r) { return r >= 0 && d2 < (r + 1) * (r + 1); };
    int64_t diagonal = isqrt_trunc(double(int64_t(t.w) * t.w + int64_t(t.h) * t.h));
    if (within(double(s.r1 + diagonal * t.scale / 100))) return true;
    // Measured from the reference point, the graph's diagonal encloses its
    // pixels only while the point lies on the graph. The radius is also
    // taken to the farthest corner (and a little more for the rounding of
    // the corners), so a point far off the pixels cannot hide a real
    // overlap; where the diagonal already encloses them the test rejects
    // exactly what it did.
    int64_t far2 = 0;
    const int64_t gx[2] = {-int64_t(t.cx), int64_t(t.w) - 1 - t.cx}, gy[2] = {-int64_t(t.cy), int64_t(t.h) - 1 - t.cy};
    for (int64_t dx : gx)
        for (int64_t dy : gy) far2 = std::max(far2, dx * dx + dy * dy);
    double reach = std::ceil(std::sqrt(double(far2)) * std::fabs(double(t.scale)) / 100);
    return within(double(s.r1) + reach + 3);
}

// A screen candidate whose graph the memo holds cannot reach the caller's
// box when its reference point lies farther from it than the graph's
// farthest corner, scaled (rounding included): no drawn pixel and no box
// corner lies farther. Most candidates of a frame are refused here
// without working out their transform.
bool out_of_reach(const Search& s, int32_t a) {
    if (mem[a + L_coord_space] != 0 || mem[a + L_angle_table] > 0) return false;
    const GraphMemo& m = s.memo;
    if (m.file != mem[a + L_graphic_file] || m.code != mem[a + L_graphic]) return false;
    if (!m.rec) return true;  // the candidate has no graph
    int32_t x = mem[a + L_pos_x], y = mem[a + L_pos_y], denominator = mem[a + L_coord_denominator];
    if (denominator > 0) {
        x /= denominator;
        y /= denominator;
    }
    const double reach = m.far * std::fabs(double(mem[a + L_scale])) / 100 + 3;
    return double(x) < double(s.box.x0) - reach || double(x) > double(s.box.x1) + reach ||
           double(y) < double(s.box.y0) - reach || double(y) > double(s.box.y1) + reach;
}

bool touches(const Search& s, int32_t a) {
    if (out_of_reach(s, a)) return false;
    SpriteTransform t;
    if (resolve_transform(a, t, false, &s.memo) != Resolved::ok || t.w < 1 || t.h < 1) return false;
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

// The caller's mask. It depends only on the graph's pixels and on its
// mirrors, scale and rotation (not on where it stands), so the last one is
// kept and used again while all of these are unchanged: a caller that asks
// for one hit after another in a frame builds it once. See-through masks
// (which also depend on the transparency table) are always built anew, and
// an unmirrored caller at natural size is its own mask.
class MaskMemo {
   public:
    const uint8_t* get(const SpriteTransform& t, int32_t bw, int32_t bh, int32_t ox, int32_t oy) {
        if (t.rotation == 0 && t.scale == 100 && (t.flags & 7) == 0) return t.pixels;
        const size_t graph_bytes = size_t(t.w) * size_t(t.h), bytes = size_t(bw) * size_t(bh);
        const bool reusable = (t.flags & 4) == 0;
        if (reusable && valid_ && t.pixels == pixels_ && t.w == w_ && t.h == h_ && t.cx == cx_ && t.cy == cy_ &&
            (t.flags & 3) == flags_ && t.scale == scale_ && t.rotation == rotation_ && bw == bw_ && bh == bh_ &&
            std::memcmp(graph_.data(), t.pixels, graph_bytes) == 0)
            return mask_;
        valid_ = false;
        if (!reserve(bytes)) return nullptr;
        std::memset(mask_, 0, bytes);
        put_collision(t, mask_, bw, bh, ox, oy);
        if (reusable && graph_bytes <= MAX_KEPT_GRAPH) {
            graph_.assign(t.pixels, t.pixels + graph_bytes);
            pixels_ = t.pixels;
            w_ = t.w, h_ = t.h, cx_ = t.cx, cy_ = t.cy;
            flags_ = t.flags & 3, scale_ = t.scale, rotation_ = t.rotation;
            bw_ = bw, bh_ = bh;
            valid_ = true;
        }
        return mask_;
    }
    // Large masks are not kept between calls.
    void done() {
        if (capacity_ > MAX_KEPT_MASK) {
            std::free(mask_);
            mask_ = nullptr;
            capacity_ = 0;
            valid_ = false;
        }
    }

   private:
    static constexpr size_t MAX_KEPT_MASK = size_t(1) << 20, MAX_KEPT_GRAPH = size_t(1) << 16;
    bool reserve(size_t bytes) {
        if (bytes <= capacity_) return true;
        std::free(mask_);
        mask_ = static_cast<uint8_t*>(std::malloc(bytes));
        capacity_ = mask_ ? bytes : 0;
        return mask_ != nullptr;
    }
    uint8_t* mask_ = nullptr;
    size_t capacity_ = 0;
    bool valid_ = false;
    const uint8_t* pixels_ = nullptr;
    int32_t w_ = 0, h_ = 0, cx_ = 0, cy_ = 0, flags_ = 0, scale_ = 0, rotation_ = 0, bw_ = 0, bh_ = 0;
    std::vector<uint8_t> graph_;
};
MaskMemo mask_memo;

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
    const uint8_t* buffer = mask_memo.get(t, int32_t(bw), int32_t(bh), int32_t(s.box.x0), int32_t(s.box.y0));
    if (!buffer) return e(100);
    s.mask = {buffer, int32_t(bw), int32_t(bh), int32_t(s.box.x0), int32_t(s.box.y0)};

    s.plane = -1;
    if (mem[me + L_coord_space] == 1) {
        PlaneView view;
        if (!first_plane(mem[me + L_plane_mask], view, s.plane)) return mask_memo.done();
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
    mask_memo.done();
}

}  // namespace qor
