// Way points of a found route (calcula_vertices): walk from the goal back
// to the start down the costs, and keep a cell centre only where the line
// from the last kept point to the cell reached is blocked. Far from the
// start (cost 113 and more) the walk looks eight cells ahead and jumps 8,
// 4 or 2 cells when the line allows it. The points are filled in from the
// back of the buffer, the destination last, then moved to its front.
#include <cstring>

#include "pathfind/search_tables.h"

namespace qor {

namespace {

inline uint32_t cost_at(int32_t i) {
    uint32_t c = path_costs[i];
    return c == COST_BLOCKED ? 0 : c;
}

// One step down the costs: the reached neighbour of lowest cost, the later
// one in the order left, right, up, down, up-left, down-left, up-right,
// down-right on ties; a diagonal only between two reached neighbours. From
// the start cell (cost 1) nothing is lower and the walk stays put.
int32_t descend(int32_t p) {
    uint32_t best = cost_at(p);
    int32_t to = p;
    auto consider = [&](int32_t i, uint32_t c) {
        if (c != 0 && c <= best) {
            best = c;
            to = i;
        }
    };
    const int32_t l = p - 1, r = p + 1, u = p - GRID_STRIDE, d = p + GRID_STRIDE;
    const uint32_t cl = cost_at(l), cr = cost_at(r), cu = cost_at(u), cd = cost_at(d);
    consider(l, cl);
    consider(r, cr);
    consider(u, cu);
    consider(d, cd);
    if (cl && cu) consider(u - 1, cost_at(u - 1));
    if (cl && cd) consider(d - 1, cost_at(d - 1));
    if (cr && cu) consider(u + 1, cost_at(u + 1));
    if (cr && cd) consider(d + 1, cost_at(d + 1));
    return to;
}

struct Point {
    int32_t x, y;
};

Point centre(const PathMap& m, int32_t i) {
    return {m.tile * grid_x(i) + m.tile / 2, m.tile * grid_y(i) + m.tile / 2};
}

}  // namespace

int32_t calcula_vertices(const PathMap& m, int32_t* out, int32_t points, int32_t fx, int32_t fy, int32_t dx,
                         int32_t dy, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    if (points < 1) return 0;
    int32_t r = points - 1;  // free slots, filled from the back
    out[2 * r] = dx;
    out[2 * r + 1] = dy;
    Point v{dx, dy};
    const int32_t start = grid_index(ax, ay);
    int32_t cur = grid_index(bx, by);
    bool fin = false;
    auto blocked_to = [&](int32_t i) {
        Point c = centre(m, i);
        return path_line_blocked(m, v.x, v.y, c.x, c.y);
    };
    while (!fin) {
        const Point p = centre(m, cur);
        bool blocked;
        if (path_costs[cur] < 113) {
            cur = descend(cur);
            blocked = blocked_to(cur);
        } else {
            int32_t ahead[9];
            ahead[0] = cur;
            for (int k = 1; k <= 8; k++) ahead[k] = descend(ahead[k - 1]);
            if (!blocked_to(ahead[8])) {
                cur = ahead[8];
                blocked = false;
            } else if (!blocked_to(ahead[4])) {
                cur = ahead[4];
                blocked = false;
            } else if (!blocked_to(ahead[2])) {
                cur = ahead[2];
                blocked = false;
            } else {
                cur = ahead[1];
                blocked = blocked_to(cur);
            }
        }
        if (cur == start) fin = true;
        if (blocked) {
            if (r == 0) return 0;  // the route does not fit
            r--;
            out[2 * r] = p.x;
            out[2 * r + 1] = p.y;
            v = p;
        }
    }
    const Point s = centre(m, start);
    if ((s.x != fx || s.y != fy) && path_line_blocked(m, v.x, v.y, fx, fy)) {
        if (r == 0) return 0;
        r--;
        out[2 * r] = s.x;
        out[2 * r + 1] = s.y;
    }
    const int32_t count = points - r;
    if (r > 0) std::memmove(out, out + 2 * r, sizeof(int32_t) * 2 * size_t(count));
    return count;
}

}  // namespace qor
