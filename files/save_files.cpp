/*
 * Picks where a save file is written and opens the first candidate path that the write guard
 * allows.
 */
#include "files/save_files.h"

#include "files/resource.h"
#include "files/resource_names.h"
#include "files/write_guard.h"

namespace qor {

std::vector<std::string> save_file_paths(const std::string& name) {
    // Marking the packed entry deleted lets later lookups find this file instead of the packed
    // one.
    packfile_del(name.c_str());
    std::printf("Looking for save file: %s\n", name.c_str());
    NameParts p = split_name(name);
    std::string file = p.file();
    std::string ext = p.ext_word();
    // "saves/Game.sav" gives "sav/Game.sav" and then "Game.sav": the folder part of the name is
    // dropped.
    return {ext.empty() ? file : ext + "/" + file, file};
}

FILE* open_save_file(const char* name) {
    for (const std::string& path : save_file_paths(name)) {
        WriteCheck c = check_write(path, true);
        if (c == WriteCheck::absent) continue;
        if (c == WriteCheck::refused) break;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::snprintf(full, sizeof full, "%s", path.c_str());
            return f;
        }
    }
    full[0] = '\0';
    return nullptr;
}

}  // namespace qor
