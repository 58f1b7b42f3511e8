// What encode_file, decode_file, compress_file and uncompress_file share:
// walking a name pattern, reading a file whole, and replacing a file's
// content through a backup so a failure never loses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/packed_formats.h"

namespace qor {

// Processes one file; returns 0, or the number of the error to raise.
using FileStep = int (*)(const std::string& path, const char* key);

// Sets the result to 1, then runs `step` on every file of the working
// directory that matches the pattern (the game's string `pattern`). A file
// that fails sets the result to 0 and raises its error; when the error is
// ignored the walk goes on.
void walk_pattern(int32_t pattern, FileStep step, const char* key);

// Reads the whole file: 0, or 105 (cannot open), 100 (no memory), 127
// (read short).
int read_whole_file(const std::string& path, Buffer& out);

// "level.dat" with suffix "dj!" gives "leveldj!"; the folder is kept.
std::string backup_name(const std::string& path, const char* suffix);

// Replaces the file's content with head + body. The file first moves to
// its backup name (never over an existing file); the new file is created
// in its place, written and synced, and only then is the backup deleted.
// On any failure the new file goes and the backup takes the name back.
// Returns 0 or 105.
int replace_file(const std::string& path, const char* suffix, const uint8_t* head, size_t head_size,
                 const uint8_t* body, size_t body_size);

}  // namespace qor
