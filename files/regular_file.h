// Opening a resource path for reading, regular files only.
#pragma once

#include <cstdio>

namespace qor {

// fopen(path, "rb") for a regular file; nullptr for anything else. A
// directory would open and then fail every read; a named pipe would block
// the game until something wrote to it.
FILE* open_regular_file(const char* path);

}  // namespace qor
