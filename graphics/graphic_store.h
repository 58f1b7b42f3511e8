// The graphic store: graph files and maps.
#pragma once

#include <cstdint>

namespace qor {

extern int32_t next_map_code;

void clear_graphics_tables();

}  // namespace qor
