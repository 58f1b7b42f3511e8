// The search's work tables, shared by the search and the way-point pass.
//
// Both tables cover a 256 x 256 grid: the largest map (254 cells a side)
// with a ring of border cells around it, cell (x, y) at index
// (x + 1) + 256 (y + 1). The border makes every neighbour index valid and
// marks everything outside the map as blocked, so neither pass needs a
// bounds test and no cell outside the map is ever a neighbour.
#pragma once

#include <cstdint>

#include "pathfind/pathfind.h"

namespace qor {

constexpr int32_t GRID_STRIDE = 256;
constexpr int32_t GRID_CELLS = GRID_STRIDE * GRID_STRIDE;
constexpr uint16_t LIST_END = 0xFFFF;  // a border cell: never in a list
// Cost entry of a cell that is blocked or outside the map. Costs are 32-bit
// (a winding route on a large map passes 65535), so no reached cell can
// ever carry this value.
constexpr uint32_t COST_BLOCKED = 0xFFFFFFFFu;

// Owned by path_search.cpp; allocated by ensure_path_tables().
extern uint32_t* path_costs;  // cost from the start; 0 = not reached
extern uint16_t* path_links;  // links of the waiting list
extern int32_t grid_width, grid_height;  // map of the last search

inline int32_t grid_index(int32_t x, int32_t y) { return (x + 1) + GRID_STRIDE * (y + 1); }
inline int32_t grid_x(int32_t i) { return (i & (GRID_STRIDE - 1)) - 1; }
inline int32_t grid_y(int32_t i) { return (i >> 8) - 1; }

// Allocates the tables when they do not exist yet; false when memory runs
// out (the next call tries again).
bool ensure_path_tables();

// Searches from cell (ax, ay) to cell (bx, by) on map `m` (whose start cell
// the caller has already made free). True when the goal was reached; the
// costs are then in path_costs.
bool path_search(const PathMap& m, int32_t mode, int32_t ax, int32_t ay, int32_t bx, int32_t by);

// The way points of the route the last search found, read back from goal
// cell (bx, by) to start cell (ax, ay); see way_points.cpp.
int32_t calcula_vertices(const PathMap& m, int32_t* out, int32_t points, int32_t fx, int32_t fy, int32_t dx,
                         int32_t dy, int32_t ax, int32_t ay, int32_t bx, int32_t by);

}  // namespace qor
