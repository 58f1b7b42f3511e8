#include "graphics/colour_tables.h"

#include <cstdlib>

namespace qor {

uint8_t* ghost = nullptr;
int32_t* cuad = nullptr;

namespace {
uint8_t* ghost_block = nullptr;
}

bool alloc_colour_tables() {
    ghost_block = static_cast<uint8_t*>(std::calloc(66048, 1));
    cuad = static_cast<int32_t*>(std::calloc(4096, sizeof(int32_t)));
    if (!ghost_block || !cuad) return false;
    ghost = ghost_block + 512;
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) cuad[64 * a + b] = (a - b) * (a - b);
    return true;
}

}  // namespace qor
