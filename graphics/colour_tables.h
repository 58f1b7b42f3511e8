// Colour tables: the nearest-colour search and the transparency table.
#pragma once

#include <cstdint>

namespace qor {

extern uint8_t* ghost;        // transparency table: ghost[s * 256 + d]
extern int32_t* cuad;         // cuad[a * 64 + b] = (a - b)^2, 6-bit a, b
extern uint8_t find_col;      // result of the last find_color
extern int32_t find_min;      // best distance of the last ghost search

// The colour the system font's lit pixels carry now; find_color never
// returns it (nor colour 0). 1 until the first palette is installed.
extern int32_t last_c1;

// Allocates the colour tables; false on failure.
bool alloc_colour_tables();

// Nearest colour of `paleta` to (r, g, b), 6-bit components, among the
// colours 1..255 other than `last_c1`; ties go to the lowest index. Also
// left in `find_col`.
uint8_t find_color(int32_t r, int32_t g, int32_t b);

// Rebuild the colour grid, then the transparency table, for `paleta`.
void init_ghost();
void crear_ghost();

}  // namespace qor
