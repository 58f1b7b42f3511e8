// One path_find after its argument checks: the goal moved off a blocked
// cell, the search, the way points.
#include "pathfind/search_tables.h"

namespace qor {

namespace {

enum Side { LEFT, RIGHT, UP, DOWN };

// A blocked goal moves to a free side neighbour, tried in an order that
// favours the sides facing the start.
constexpr Side SIDE_ORDER[4][4] = {
    {LEFT, UP, RIGHT, DOWN},   // start left of and above the goal
    {LEFT, DOWN, UP, RIGHT},   // start left of it, level or below
    {RIGHT, UP, DOWN, LEFT},   // start level or right, above
    {RIGHT, DOWN, LEFT, UP},   // start level or right, level or below
};

inline uint8_t& cell(const PathMap& m, int32_t x, int32_t y) { return m.cells[int64_t(y) * m.width + x]; }

// Moves goal cell (bx, by) and destination (dx, dy) onto a free neighbour,
// the destination just inside it next to the shared edge. False when no
// neighbour is free.
bool move_goal(const PathMap& m, int32_t ax, int32_t ay, int32_t& bx, int32_t& by, int32_t& dx, int32_t& dy) {
    const int order = (ax < bx ? 0 : 2) + (ay < by ? 0 : 1);
    const int32_t t = m.tile;
    for (Side s : SIDE_ORDER[order]) {
        int32_t nx = bx + (s == LEFT ? -1 : s == RIGHT ? 1 : 0);
        int32_t ny = by + (s == UP ? -1 : s == DOWN ? 1 : 0);
        if (nx < 0 || ny < 0 || nx >= m.width || ny >= m.height || cell(m, nx, ny) != 0) continue;
        switch (s) {
            case LEFT: dx = t * bx - 1, dy = t * by + t / 2; break;
            case RIGHT: dx = t * (bx + 1), dy = t * by + t / 2; break;
            case UP: dx = t * bx + t / 2, dy = t * by - 1; break;
            case DOWN: dx = t * bx + t / 2, dy = t * (by + 1); break;
        }
        bx = nx;
        by = ny;
        return true;
    }
    return false;
}

}  // namespace

int32_t path_find_route(const PathMap& m, int32_t mode, int32_t fx, int32_t fy, int32_t dx, int32_t dy,
                        int32_t* out, int32_t points) {
    const int32_t t = m.tile;
    const int32_t ax = fx / t, ay = fy / t;
    int32_t bx = dx / t, by = dy / t;
    if (cell(m, bx, by) != 0 && !move_goal(m, ax, ay, bx, by, dx, dy)) return 0;
    if (ax == bx && ay == by) {
        if (points < 1) return 0;
        out[0] = dx;
        out[1] = dy;
        return 1;
    }
    if (!ensure_path_tables()) return -1;
    // The start cell counts as free while the route is found, also when
    // the process stands inside a wall; the map is put back afterwards.
    uint8_t& start = cell(m, ax, ay);
    const uint8_t saved = start;
    start = 0;
    int32_t count = 0;
    if (path_search(m, mode, ax, ay, bx, by)) count = calcula_vertices(m, out, points, fx, fy, dx, dy, ax, ay, bx, by);
    start = saved;
    return count;
}

}  // namespace qor
