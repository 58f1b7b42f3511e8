// Resource lookup and the file built-ins' tables.
#pragma once

namespace qor {

void busca_packfile();
void clear_open_files();

}  // namespace qor
