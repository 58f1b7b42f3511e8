// Colour tables: the transparency table and squared differences.
#pragma once

#include <cstdint>

namespace qor {

extern uint8_t* ghost;        // transparency table (256 x 256)
extern int32_t* cuad;         // squared component differences

// Allocates the colour tables; false on failure.
bool alloc_colour_tables();

}  // namespace qor
