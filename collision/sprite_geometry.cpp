// Transforms, boxes, the caller's mask and the read-only walks that test a
// candidate's pixels against it. The walks share their geometry with the
// blitter's workers (render/quad_walk.h, render/scaled_plan.h), so they
// visit exactly the pixels a blit would write.
#include "collision/sprite_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "graphics/graphic_store.h"
#include "render/fixed_math.h"
#include "render/render.h"
#include "render/scaled_plan.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "video/video.h"

namespace qor {

namespace {

// The product is formed in 64 bits but narrowed to 32 before the division, which truncates toward
// zero: 7 at scale 150 gives 1050 / 100 = 10.
int32_t percent_of(int32_t a, int32_t size) { return int32_t(int64_t(a) * size) / 100; }

// The graph an angle table chooses (word index t > 0), or false when the
// table cannot be read or its count is outside 1..256.
bool graph_from_table(int32_t p, int32_t t, int32_t& graph) {
    // The count word must be readable before it is read, and then the whole run of count plus n
    // codes must be readable too.
    if (!valid_word(t)) return false;
    int32_t n = mem[t];
    if (n < 1 || n > 256 || !valid_words(t, int64_t(n) + 1)) return false;
    // The rotation is normalised for the choice only.
    int32_t rot = mem[p + L_rotation] % 360000;
    if (rot < 0) rot += 360000;
    // Adding half a sector rounds to the nearest sector: with n = 4 and rot 80000, (45000 + 80000)
    // * 4 / 360000 = 1; rot 350000 gives 4, which wraps to sector 0.
    int32_t index = ((360000 / (2 * n) + rot) * n) / 360000;
    if (index >= n) index = 0;
    int32_t code = mem[t + index + 1];
    // Bit 0 is cleared first, so only a negative code leaves the graph mirrored; that code is
    // replaced by its negation.
    int32_t flags = mem[p + L_draw_flags] & 254;
    if (code < 0) {
        code = wrap_sub(0, code);
        flags |= 1;
    }
    // The flags are stored back in the process, so the read of draw_flags further down sees the
    // mirror bit this choice set.
    mem[p + L_draw_flags] = flags;
    graph = code;
    return true;
}

}  // namespace

Resolved resolve_transform(int32_t p, SpriteTransform& t, bool report, GraphMemo* memo) {
    int32_t file = mem[p + L_graphic_file], graph = mem[p + L_graphic];
    int32_t table = mem[p + L_angle_table];
    // A table that cannot be used leaves t untouched and raises no error, even with report.
    if (table > 0 && !graph_from_table(p, table, graph)) return Resolved::gave_up;
    if (memo && memo->file == file && memo->code == graph) {
        if (!memo->rec) return Resolved::no_graph;
        t.pixels = graph_pixels(memo->rec);
        t.w = memo->w;
        t.h = memo->h;
        t.cx = memo->cx;
        t.cy = memo->cy;
    } else {
        const uint8_t* r = report ? graph_lookup(file, graph) : graph_find(file, graph);
        // The memo is set before the null check, so a miss is remembered too: the next candidate
        // with the same file and code gets no_graph without another lookup.
        if (memo) *memo = {file, graph, r};
        if (!r) return Resolved::no_graph;
        t.pixels = graph_pixels(r);
        t.w = graph_width(r);
        t.h = graph_height(r);
        graph_reference_point(r, t.cx, t.cy);
        if (memo) {
            // Largest horizontal and vertical reach from the reference point to an edge pixel: w =
            // 10, cx = 3 gives max(3, 6) = 6.
            int64_t fx = std::max<int64_t>(t.cx, int64_t(t.w) - 1 - t.cx);
            int64_t fy = std::max<int64_t>(t.cy, int64_t(t.h) - 1 - t.cy);
            *memo = {file, graph, r, t.w, t.h, t.cx, t.cy, std::sqrt(double(fx * fx + fy * fy))};
        }
    }
    t.x = mem[p + L_pos_x];
    t.y = mem[p + L_pos_y];
    int32_t denominator = mem[p + L_coord_denominator];
    // A zero or negative denominator leaves the position as stored; a positive one divides with
    // truncation toward zero.
    if (denominator > 0) {
        t.x /= denominator;
        t.y /= denominator;
    }
    t.flags = mem[p + L_draw_flags];
    t.scale = mem[p + L_scale];
    // When a table picked the graph, the angle chose the picture and is not applied again as a
    // rotation.
    t.rotation = table > 0 ? 0 : mem[p + L_rotation];
    return Resolved::ok;
}

void sp_size(quad::Quad& q, Box64& box, int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy,
             int32_t angle, int32_t size, int32_t flags) {
    quad::corners(q, x, y, w, h, cx, cy, angle, size, flags);
    // The box starts at corner 0 and grows to the other three; all four bounds are inclusive.
    box = {q.X[0], q.Y[0], q.X[0], q.Y[0]};
    for (int c = 1; c < 4; c++) {
        if (q.X[c] < box.x0) box.x0 = q.X[c];
        if (q.X[c] > box.x1) box.x1 = q.X[c];
        if (q.Y[c] < box.y0) box.y0 = q.Y[c];
        if (q.Y[c] > box.y1) box.y1 = q.Y[c];
    }
}

Box64 transform_box(const SpriteTransform& t, quad::Quad& q) {
    Box64 b;
    if (t.rotation != 0) {
        sp_size(q, b, t.x, t.y, t.w, t.h, t.cx, t.cy, t.rotation, t.scale, t.flags);
        return b;
    }
    // A mirror moves the reference point to the opposite side: w = 10, cx = 2 mirrored gives 7.
    int32_t cx = (t.flags & 1) ? t.w - 1 - t.cx : t.cx;
    int32_t cy = (t.flags & 2) ? t.h - 1 - t.cy : t.cy;
    if (t.scale == 100) {
        b.x0 = int64_t(t.x) - cx;
        b.y0 = int64_t(t.y) - cy;
        b.x1 = b.x0 + t.w - 1;
        b.y1 = b.y0 + t.h - 1;
    } else {
        // As the scaled blit places it: its 32-bit corner, at least one pixel.
        b.x0 = wrap_sub(t.x, percent_of(cx, t.scale));
        b.y0 = wrap_sub(t.y, percent_of(cy, t.scale));
        int64_t ow = percent_of(t.w, t.scale), oh = percent_of(t.h, t.scale);
        // A scaled size of 0 or 1 still gives a one-pixel box.
        b.x1 = ow > 1 ? b.x0 + ow - 1 : b.x0;
        b.y1 = oh > 1 ? b.y0 + oh - 1 : b.y0;
    }
    return b;
}

void put_collision(const SpriteTransform& t, uint8_t* buffer, int32_t w, int32_t h, int32_t ox, int32_t oy) {
    // Every blitter global the draw uses is saved here and restored after it, so drawing into the
    // buffer leaves the screen's target, clip and box state as it was.
    uint8_t* old_copia = copia;
    const int32_t old_an = vga_an, old_al = vga_al;
    const int32_t old_clip[4] = {clipx0, clipy0, clipx1, clipy1};
    const int32_t old_box[4] = {x0s, y0s, x1s, y1s};
    copia = buffer;
    vga_an = w;
    vga_al = h;
    clipx0 = clipy0 = 0;
    clipx1 = w;
    clipy1 = h;
    const int32_t x = wrap_sub(t.x, ox), y = wrap_sub(t.y, oy);
    if (t.rotation != 0) {
        // Only the two mirror bits are passed to the rotated blit.
        sp_rotado(t.pixels, x, y, t.w, t.h, t.cx, t.cy, t.rotation, t.scale, t.flags & 3);
    } else if (t.scale != 100) {
        sp_escalado(t.pixels, x, y, t.w, t.h, t.cx, t.cy, t.scale, t.flags);
    } else {
        // The buffer is exactly the graph's box.
        sp_normal(t.pixels, 0, 0, t.w, t.h, t.flags);
    }
    copia = old_copia;
    vga_an = old_an;
    vga_al = old_al;
    clipx0 = old_clip[0];
    clipy0 = old_clip[1];
    clipx1 = old_clip[2];
    clipy1 = old_clip[3];
    x0s = old_box[0];
    y0s = old_box[1];
    x1s = old_box[2];
    y1s = old_box[3];
}

namespace {

bool test_natural(const SpriteTransform& t, const Mask& m) {
    const int32_t cx = (t.flags & 1) ? t.w - 1 - t.cx : t.cx;
    const int32_t cy = (t.flags & 2) ? t.h - 1 - t.cy : t.cy;
    // The graph's top-left in mask pixels.
    const int64_t gx = int64_t(t.x) - cx - m.ox, gy = int64_t(t.y) - cy - m.oy;
    // Columns and rows of the graph that fall inside the mask: gx = -3, w = 10, mask width 5 gives
    // columns 3..7, which land on mask columns 0..4.
    const int64_t i0 = gx < 0 ? -gx : 0, i1 = gx + t.w > m.w ? m.w - gx : t.w;
    const int64_t j0 = gy < 0 ? -gy : 0, j1 = gy + t.h > m.h ? m.h - gy : t.h;
    if (i0 >= i1 || j0 >= j1) return false;
    const bool mx = t.flags & 1, my = t.flags & 2;
    for (int64_t j = j0; j < j1; j++) {
        // With the vertical mirror, graph row h - 1 - j is drawn at row j.
        const uint8_t* src = t.pixels + ptrdiff_t(my ? t.h - 1 - j : j) * t.w;
        const uint8_t* mask = m.px + ptrdiff_t(gy + j) * m.w + gx;
        if (mx) {
            for (int64_t i = i0; i < i1; i++)
                if (src[t.w - 1 - i] && mask[i]) return true;
        } else {
            // The unmirrored row is ORed through without an early exit and tested once per row.
            uint8_t any = 0;
            for (int64_t i = i0; i < i1; i++) any |= uint8_t(src[i] && mask[i]);
            if (any) return true;
        }
    }
    return false;
}

bool test_scaled(const SpriteTransform& t, const Mask& m) {
    ScaledPlan pl;
    // A false plan means nothing of the scaled graph lands inside the mask.
    if (!plan_scaled(wrap_sub(t.x, m.ox), wrap_sub(t.y, m.oy), t.w, t.h, t.cx, t.cy, t.scale, t.flags, 0, 0, m.w,
                     m.h, pl))
        return false;
    // The mask pointer starts at the plan's first visible row and column; u and v step the source
    // in 8-bit fixed point.
    const uint8_t* mask = m.px + (int64_t(pl.top) + pl.tc) * m.w + (int64_t(pl.left) + pl.lc);
    uint32_t v = pl.v0;
    for (int j = 0; j < pl.rows; j++, mask += m.w, v += pl.dv) {
        const uint8_t* row = t.pixels + ptrdiff_t(v >> 8) * t.w;
        uint32_t u = pl.u0;
        for (int i = 0; i < pl.cols; i++, u += pl.du)
            if (row[u >> 8] && mask[i]) return true;
    }
    return false;
}

bool test_rotated(const SpriteTransform& t, const quad::Quad& screen, const Mask& m) {
    quad::Quad q = screen;
    for (int c = 0; c < 4; c++) {
        // The corners are moved into mask coordinates so the walk clips against 0..w and 0..h.
        q.X[c] = wrap_sub(q.X[c], m.ox);
        q.Y[c] = wrap_sub(q.Y[c], m.oy);
    }
    quad::Box b = quad::box_of(q);
    int top = quad::top_corner(q, b.y0);
    if (!quad::walkable(q, b, top, 0, 0, m.w, m.h)) return false;
    // Swap is set only when exactly one mirror bit is set; both mirrors together leave it false.
    const bool swap = ((t.flags & 1) != 0) != ((t.flags & 2) != 0);
    bool hit = false;
    quad::walk(q, top, b.y0, b.y1, swap, 0, m.h, [&](const quad::Chain& l, const quad::Chain& r, int64_t row) {
        quad::Span s;
        if (!quad::span_of(l, r, q, 0, m.w, s)) return false;
        const uint8_t* mask = m.px + row * m.w + s.first;
        uint32_t u = s.u, v = s.v;
        for (int64_t i = 0; i < s.count; i++, u += s.du, v += s.dv)
            if (mask[i] && t.pixels[ptrdiff_t(v >> 16) * t.w + (u >> 16)]) return hit = true;
        return false;
    });
    return hit;
}

}  // namespace

bool test_collision(const SpriteTransform& t, const quad::Quad& q, const Mask& m) {
    // A graph with no width or height never collides.
    if (t.w < 1 || t.h < 1) return false;
    if (t.rotation != 0) return test_rotated(t, q, m);
    if (t.scale != 100) return test_scaled(t, m);
    return test_natural(t, m);
}

}  // namespace qor
