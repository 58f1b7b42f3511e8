// The line test (puede_ir): Bresenham over world pixels, always walking
// toward the larger coordinate of the main axis, a pixel blocked when its
// cell is. The walk keeps the cell it is in and the pixel's offset inside
// it, so no pixel costs a division; it stops at the first blocked pixel,
// since nothing after it can clear the line again.
#include <cstdlib>

#include "pathfind/pathfind.h"

namespace qor {

bool path_in_area(const PathMap& m, int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < int64_t(m.tile) * m.width && y < int64_t(m.tile) * m.height;
}

bool path_line_blocked(const PathMap& m, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 == x1 && y0 == y1) return false;
    const int32_t h = std::abs(x1 - x0), l = std::abs(y1 - y0);
    const bool steep = h < l;
    // Walk coordinate u, other coordinate w; a cell index moves by su per
    // cell along u and by sw per cell along w.
    int32_t u0 = x0, w0 = y0, u1 = x1, w1 = y1, su = 1, sw = m.width, du = h, dw = l;
    if (steep) {
        u0 = y0, w0 = x0, u1 = y1, w1 = x1, su = m.width, sw = 1, du = l, dw = h;
    }
    const int32_t t = m.tile;
    auto cell_of = [&](int32_t u, int32_t w) { return (u / t) * su + (w / t) * sw; };

    int32_t u, w, u_end, w_toward;
    if (u0 > u1) {
        // Walking from the second point: its own pixel is tested first and
        // the walk stops one short of the first point.
        if (m.cells[cell_of(u1, w1)] != 0) return true;
        u = u1, w = w1, u_end = u0 - 1, w_toward = w0;
    } else {
        u = u0, w = w0, u_end = u1, w_toward = w1;
    }
    const int32_t ws = w_toward > w ? 1 : (w_toward < w ? -1 : 0);
    int32_t e = 2 * dw - du;
    const int32_t e_diag = 2 * (dw - du), e_straight = 2 * dw;
    int32_t cell = cell_of(u, w);
    int32_t ru = u % t, rw = w % t;  // offsets inside the cell
    for (; u < u_end; u++) {
        if (++ru == t) {
            ru = 0;
            cell += su;
        }
        if (e > 0) {
            rw += ws;
            if (rw == t) {
                rw = 0;
                cell += sw;
            } else if (rw < 0) {
                rw = t - 1;
                cell -= sw;
            }
            e += e_diag;
        } else {
            e += e_straight;
        }
        if (m.cells[cell] != 0) return true;
    }
    return false;
}

}  // namespace qor
