// The search: best-first over the free cells of the map.
//
// The waiting list is ordered by key, and a new node goes in front of the
// waiting nodes whose key equals its own; the node taken next is always
// the list's head. Kept as a plain list, every insertion would scan
// forward through the waiting nodes, which is quadratic on open maps. The
// same order comes from one stack per key (last in, first out among equal
// keys), with a cursor at the smallest key that may hold nodes:
// - keyed by cost, a new key is at most 14 above the key just taken and
//   never below it, so all waiting keys lie within 15 of each other;
// - keyed by the estimate, keys never pass 253 + 253 / 4 = 316.
// A ring of 512 stacks therefore never holds two different keys in one
// stack, and every insertion and removal is constant time (the cursor
// moves down by at most 2 when an estimate drops, and back up as stacks
// empty).
#include <cstdlib>
#include <cstring>
#include <new>

#include "pathfind/search_tables.h"

namespace qor {

int32_t find_status = 0;
uint32_t* path_costs = nullptr;
uint16_t* path_links = nullptr;
int32_t grid_width = 0, grid_height = 0;

namespace {

constexpr int32_t RING = 512;

struct WaitingList {
    uint16_t head[RING];
    int32_t cursor;
    int32_t waiting;

    void clear() {
        std::memset(head, 0xFF, sizeof head);
        cursor = 0;
        waiting = 0;
    }
    void push(int32_t node, int32_t key) {
        uint16_t& h = head[key & (RING - 1)];
        path_links[node] = h;
        h = uint16_t(node);
        if (key < cursor || waiting == 0) cursor = key;
        waiting++;
    }
    int32_t pop() {
        while (head[cursor & (RING - 1)] == LIST_END) cursor++;
        uint16_t& h = head[cursor & (RING - 1)];
        int32_t node = h;
        h = path_links[node];
        waiting--;
        return node;
    }
};

WaitingList waiting_list;

// Estimate of the remaining cost from cell (x, y): the larger distance
// plus a quarter of the smaller one, in cells.
inline int32_t estimate(int32_t x, int32_t y, int32_t bx, int32_t by) {
    int32_t dx = std::abs(x - bx), dy = std::abs(y - by);
    return dx > dy ? dx + dy / 4 : dy + dx / 4;
}

// Costs of the map's cells: 0 for a free cell, COST_BLOCKED for a blocked
// one and for the border ring around the map.
void prepare_costs(const PathMap& m) {
    const int32_t rows = m.height + 2;
    for (int32_t i = 0; i < rows * GRID_STRIDE; i++) path_costs[i] = COST_BLOCKED;
    for (int32_t y = 0; y < m.height; y++) {
        const uint8_t* src = m.cells + int64_t(y) * m.width;
        uint32_t* dst = path_costs + grid_index(0, y);
        for (int32_t x = 0; x < m.width; x++) dst[x] = src[x] == 0 ? 0 : COST_BLOCKED;
    }
    grid_width = m.width;
    grid_height = m.height;
}

template <bool ByEstimate>
bool search(int32_t start, int32_t goal, int32_t bx, int32_t by) {
    uint32_t* const cost = path_costs;
    bool fin = false;
    auto add = [&](int32_t n, uint32_t c) {
        cost[n] = c;
        waiting_list.push(n, ByEstimate ? estimate(grid_x(n), grid_y(n), bx, by) : int32_t(c));
        if (n == goal) fin = true;
    };
    waiting_list.clear();
    cost[start] = 1;
    int32_t c = start;
    for (;;) {
        const uint32_t cc = cost[c];
        const int32_t l = c - 1, r = c + 1, u = c - GRID_STRIDE, d = c + GRID_STRIDE;
        const bool fl = cost[l] != COST_BLOCKED, fr = cost[r] != COST_BLOCKED;
        const bool fu = cost[u] != COST_BLOCKED, fd = cost[d] != COST_BLOCKED;
        if (fl && cost[l] == 0) add(l, cc + PATH_STEP);
        if (fr && cost[r] == 0) add(r, cc + PATH_STEP);
        if (fu && cost[u] == 0) add(u, cc + PATH_STEP);
        if (fd && cost[d] == 0) add(d, cc + PATH_STEP);
        // A diagonal step never cuts the corner of a blocked cell.
        if (fl && fu && cost[u - 1] == 0) add(u - 1, cc + PATH_DIAGONAL);
        if (fl && fd && cost[d - 1] == 0) add(d - 1, cc + PATH_DIAGONAL);
        if (fr && fu && cost[u + 1] == 0) add(u + 1, cc + PATH_DIAGONAL);
        if (fr && fd && cost[d + 1] == 0) add(d + 1, cc + PATH_DIAGONAL);
        if (fin) return true;
        if (waiting_list.waiting == 0) return false;
        c = waiting_list.pop();
    }
}

}  // namespace

bool ensure_path_tables() {
    if (find_status) return true;
    path_costs = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * GRID_CELLS));
    path_links = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * GRID_CELLS));
    if (!path_costs || !path_links) {
        std::free(path_costs);
        std::free(path_links);
        path_costs = nullptr;
        path_links = nullptr;
        return false;
    }
    for (int32_t i = 0; i < GRID_CELLS; i++) path_costs[i] = COST_BLOCKED;
    grid_width = grid_height = 0;
    find_status = 1;
    return true;
}

bool path_search(const PathMap& m, int32_t mode, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    prepare_costs(m);
    const int32_t start = grid_index(ax, ay), goal = grid_index(bx, by);
    return mode == 0 ? search<true>(start, goal, bx, by) : search<false>(start, goal, bx, by);
}

uint32_t path_cost(int32_t x, int32_t y) {
    if (!find_status || x < 0 || y < 0 || x >= grid_width || y >= grid_height) return 0;
    uint32_t c = path_costs[grid_index(x, y)];
    return c == COST_BLOCKED ? 0 : c;
}

// The tables outlive a restart of the game: they hold nothing between
// searches.
void reset_pathfind() {}

}  // namespace qor
