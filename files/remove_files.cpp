// remove: deletes the files that match a mask, in one folder.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/game_text.h"
#include "files/resource_names.h"
#include "files/write_guard.h"
#include "library/builtins.h"

namespace qor {

namespace {

// Only folders below the working directory: no absolute paths and no ".."
// part, so a mask can never reach files the game does not own.
bool folder_inside(const std::string& dir) {
    if (!dir.empty() && dir[0] == '/') return false;
    size_t start = 0;
    while (start < dir.size()) {
        size_t end = dir.find('/', start);
        if (end == std::string::npos) end = dir.size();
        if (dir.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// The folder is the mask up to its last slash; the rest is matched, case
// aside, against the names of that folder. Files and links to files are
// deleted; folders never. A leading dot must be matched by a dot.
void bi_remove() {
    std::string mask = to_slashes(game_text(arg(0)));
    result(0);
    size_t slash = mask.rfind('/');
    std::string dir = slash == std::string::npos ? "" : mask.substr(0, slash + 1);
    std::string pattern = lower(slash == std::string::npos ? mask : mask.substr(slash + 1));
    if (pattern.empty() || !folder_inside(dir)) return;

    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (fnmatch(pattern.c_str(), lower(name).c_str(), FNM_NOESCAPE | FNM_PERIOD) != 0) continue;
        struct stat st;
        std::string path = dir + name;
        if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        doomed.push_back(path);
    }
    closedir(d);
    // Every match lies in one folder: the first refusal holds for all.
    for (const std::string& path : doomed) {
        if (check_write(path, false) == WriteCheck::refused) return;
        ::unlink(path.c_str());
    }
}

}  // namespace qor
