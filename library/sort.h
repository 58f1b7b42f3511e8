// The table sorter behind the `sort` built-in.
#pragma once

#include <cstdint>

namespace qor {

// State read by the comparison functions during one sort: the key's
// offset in words inside each element, and the shuffle's byte table
// (refilled from the game's random sequence by every shuffle).
extern int32_t offset_clave;
extern uint8_t xlat_rnd[256];

}  // namespace qor
