// Small obstacle maps for the path tests: drawn as text ('#' blocked,
// anything else free), or made at random.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pathfind/pathfind.h"

namespace pathtest {

struct TextMap {
    std::vector<uint8_t> cells;
    int32_t width = 0, height = 0;

    explicit TextMap(const std::vector<std::string>& rows) {
        height = int32_t(rows.size());
        width = int32_t(rows[0].size());
        for (const std::string& r : rows)
            for (char ch : r) cells.push_back(ch == '#' ? 1 : 0);
    }
    TextMap(int32_t w, int32_t h) : cells(size_t(w) * h, 0), width(w), height(h) {}

    qor::PathMap view(int32_t tile) { return {cells.data(), width, height, tile}; }
};

// A map of the given size with about `percent` of its cells blocked.
inline TextMap random_map(std::mt19937& rng, int32_t w, int32_t h, int percent) {
    TextMap m(w, h);
    for (uint8_t& c : m.cells) c = int(rng() % 100) < percent ? uint8_t(1 + rng() % 255) : 0;
    return m;
}

// A maze of corridors one cell wide (odd sizes): walls everywhere, then a
// depth-first walk that opens a passage to every cell of odd coordinates.
inline TextMap random_maze(std::mt19937& rng, int32_t w, int32_t h) {
    TextMap m(w, h);
    for (uint8_t& c : m.cells) c = 1;
    std::vector<std::pair<int32_t, int32_t>> stack{{1, 1}};
    m.cells[size_t(w) + 1] = 0;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        const int dx[4] = {2, -2, 0, 0}, dy[4] = {0, 0, 2, -2};
        int options[4], n = 0;
        for (int k = 0; k < 4; k++) {
            int32_t nx = x + dx[k], ny = y + dy[k];
            if (nx > 0 && ny > 0 && nx < w - 1 && ny < h - 1 && m.cells[size_t(ny) * w + nx]) options[n++] = k;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        int k = options[rng() % n];
        m.cells[size_t(y + dy[k] / 2) * w + x + dx[k] / 2] = 0;
        m.cells[size_t(y + dy[k]) * w + x + dx[k]] = 0;
        stack.push_back({x + dx[k], y + dy[k]});
    }
    return m;
}

// A winding route: full-width walls on every other row, each with one gap
// at alternating ends, so the route sweeps the whole map.
inline TextMap snake_map(int32_t w, int32_t h) {
    TextMap m(w, h);
    for (int32_t y = 1; y < h; y += 2)
        for (int32_t x = 0; x < w; x++) m.cells[size_t(y) * w + x] = 1;
    for (int32_t y = 1, k = 0; y < h; y += 2, k++) m.cells[size_t(y) * w + (k % 2 ? 0 : w - 1)] = 0;
    return m;
}

}  // namespace pathtest
