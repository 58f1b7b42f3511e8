#include "files/files.h"

namespace qor {

// Packfiles and the file built-ins arrive with the files subsystem.
void busca_packfile() {}
void clear_open_files() {}

}  // namespace qor
