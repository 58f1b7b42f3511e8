// Process types by name. A block's code starts with `TYPE c`, so the line
// map's blocks, read against the loaded image, tell which name each type
// code has: the trace shows names instead of numbers and its filter takes
// a name.
#pragma once

#include <cstdint>

namespace qor {

// Reads the names from the line map and the loaded image (none without a
// map). Called once the program is in memory.
void read_type_names();

// The block name of type `code`, or nullptr when it has none.
const char* type_name(int32_t code);

// The type code of the block named `name`, or -1.
int32_t type_code_named(const char* name);

}  // namespace qor
