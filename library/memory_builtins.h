// Memory blocks of the `malloc` built-in. Blocks live in the arena that
// follows the program image inside `mem`, so the game addresses them by
// word index exactly like its own words, under the same bounds rule.
#pragma once

#include <cstdint>

namespace qor {

constexpr int MALLOC_ENTRIES = 256;

void clear_malloc_table();
// Both ends inside one block (first index .. last index)?
bool malloc_block_holds(int64_t first, int64_t last);

}  // namespace qor
