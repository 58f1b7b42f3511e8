// Path finding over an obstacle map: a graph whose pixels are the cells
// of a level (0 free, anything else blocked), `tile` world pixels a side.
//
// The search is a best-first search whose waiting list is kept in key
// order, a new node going in front of the waiting nodes of equal key;
// mode 0 keys on the estimated distance to the goal (greedy), any other
// mode on the cost from the start. A node is reached once and its cost
// never lowered. The route is then read back from the goal by descending
// the costs, keeping only the cells where a straight line would be
// blocked. The built-ins path_find, path_line and path_free live in
// path_builtins.cpp.
#pragma once

#include <cstdint>

namespace qor {

constexpr int32_t PATH_MAX_SIDE = 254;   // cells per side of an obstacle map
constexpr int32_t PATH_MAX_TILE = 256;   // world pixels per cell side
constexpr int32_t PATH_STEP = 10;        // cost of an orthogonal step
constexpr int32_t PATH_DIAGONAL = 14;    // cost of a diagonal step

// 1 once the search tables exist (they are allocated by the first search
// and kept for the rest of the run).
extern int32_t find_status;

// An obstacle map as the search sees it. `cells` is the graph's pixel
// block, row stride `width`.
struct PathMap {
    uint8_t* cells;
    int32_t width, height;  // 1..PATH_MAX_SIDE
    int32_t tile;           // 1..PATH_MAX_TILE
};

// True when world point (x, y) lies inside the map's world area.
bool path_in_area(const PathMap& m, int64_t x, int64_t y);

// The line test: true when some pixel the line from (x0, y0) to (x1, y1)
// passes over lies in a blocked cell. The first point's own pixel is never
// tested. Both points must lie inside the world area.
bool path_line_blocked(const PathMap& m, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Result of a search.
enum class PathResult { found, no_route, no_memory };

// A whole path_find after the argument checks: from world point (fx, fy)
// to (dx, dy), both inside the world area, writing at most `points` way
// points (x, y pairs) into `out`. Returns the number of way points, 0 when
// there is no route or it does not fit; -1 when the search tables could
// not be allocated (the caller raises the error). The map's cells are
// changed during the call and restored before it returns.
int32_t path_find_route(const PathMap& m, int32_t mode, int32_t fx, int32_t fy, int32_t dx, int32_t dy,
                        int32_t* out, int32_t points);

// Cost the last search gave cell (x, y): 0 when the search did not reach
// it (or the cell is outside the last map), 1 for the start cell. For
// tests and tools.
uint32_t path_cost(int32_t x, int32_t y);

void reset_pathfind();

}  // namespace qor
