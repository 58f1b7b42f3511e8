// The game's open host files: 32 slots, seen by the game as the odd
// handles 2s + 1 (1..63), so 0 is never a handle.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qor {

constexpr int MAX_OPEN_FILES = 32;
extern FILE* tabfiles[MAX_OPEN_FILES];

// clear_open_files() (files/files.h) closes whatever is open and empties
// every slot.

// The open file behind a handle, or nullptr when the handle is not an odd
// number in 1..63 or its slot is empty.
FILE* file_of_handle(int32_t handle);

// Bytes in one unit of save, load, fread, fwrite, fseek, ftell and
// filelength. A value of 0 or less in the game's word becomes 1, there too.
int32_t file_unit();

// Byte count over the unit, a partial unit counting as one, at most
// INT32_MAX; -1 for a negative count (the host could not tell).
int32_t units_rounded_up(int64_t bytes, int32_t unit);

}  // namespace qor
