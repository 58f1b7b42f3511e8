// What starting a scroll plane and starting a mode-7 plane check alike:
// the window the region gives and the two graph codes of one file.
#pragma once

#include <cstdint>

namespace qor {

struct PlaneStart {
    int32_t x, y, an, al;   // the plane's window on the screen
    const uint8_t* first;   // the graphs of the two codes, nullptr for "no graph"
    const uint8_t* second;
};

// 0 when region `region_n` gives a window and both codes may name graphs
// of `file` (sets max_grf); otherwise the error to raise: 108 (region),
// 146 (empty window), 109 (file), 110 (code), 111 (no file loaded).
int32_t check_plane_start(int32_t region_n, int32_t file, int32_t code_a, int32_t code_b, PlaneStart& out);

// A graph with pixels, or nullptr for "no graph": code 0, a code the file
// does not hold, or a graph of width or height 0 (nothing to show).
const uint8_t* plane_graph(int32_t file, int32_t code);

}  // namespace qor
