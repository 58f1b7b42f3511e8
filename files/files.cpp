#include "files/files.h"

namespace qor {

// Stand-ins until the files subsystem defines these (a definition there
// replaces these weak ones at link time).
__attribute__((weak)) void busca_packfile() {}
__attribute__((weak)) void clear_open_files() {}

}  // namespace qor
