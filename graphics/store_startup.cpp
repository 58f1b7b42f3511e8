#include "graphics/graphic_store.h"

namespace qor {

int32_t next_map_code = 1000;

// The graphic store starts empty; its tables arrive with it.
void clear_graphics_tables() {}

}  // namespace qor
