// fopen and fclose, and the table they keep.
#include "files/open_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/files.h"
#include "files/game_text.h"
#include "files/resource.h"
#include "files/resource_names.h"
#include "files/write_guard.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

FILE* tabfiles[MAX_OPEN_FILES];

namespace {

constexpr size_t MAX_MODE = 126;

bool valid_mode(const std::string& mode) {
    for (char c : mode)
        if (c != 'r' && c != 'w' && c != 'a' && c != '+') return false;
    return true;
}

int free_slot() {
    for (int s = 0; s < MAX_OPEN_FILES; s++)
        if (!tabfiles[s]) return s;
    return -1;
}

}  // namespace

void clear_open_files() {
    for (FILE*& f : tabfiles) {
        if (f) std::fclose(f);
        f = nullptr;
    }
}

FILE* file_of_handle(int32_t handle) {
    if (handle < 1 || handle > 2 * MAX_OPEN_FILES - 1 || (handle & 1) == 0) return nullptr;
    return tabfiles[handle / 2];
}

int32_t file_unit() {
    int32_t& u = mem[G_file_unit_size];
    if (u <= 0) u = 1;
    return u;
}

int32_t units_rounded_up(int64_t bytes, int32_t unit) {
    if (bytes < 0) return -1;
    int64_t units = (bytes + unit - 1) / unit;
    return units > INT32_MAX ? INT32_MAX : int32_t(units);
}

void bi_fopen() {
    std::string name = game_text(arg(0));
    std::string mode = game_text(arg(1));
    result(0);
    if (name.size() > MAX_RESOURCE_NAME || mode.size() > MAX_MODE) return;
    if (!valid_mode(mode)) {
        e(166);  // when ignored, the host gets to judge the mode
    }
    // The free slot is found before anything is opened: opening for writing
    // truncates, and a file truncated only to be refused would be lost.
    int slot = free_slot();
    if (slot < 0) {
        e(169);
        return;
    }
    bool writes = mode.find_first_of("wa+") != std::string::npos;
    mode += "b";

    NameParts p = split_name(name);
    std::string ext = p.ext_word();
    std::string file = p.file();
    const std::string forms[] = {
        name,
        ext.empty() ? name : ext + (name[0] == '/' ? "" : "/") + name,
        file,
        ext.empty() ? file : ext + "/" + file,
    };
    int last_error = 0;
    bool entry_dropped = false;
    for (const std::string& path : forms) {
        if (writes) {
            // The first form whose folder exists decides: a name that
            // reaches outside the game's folder is refused, not sent to
            // another form.
            WriteCheck c = check_write(path, true);
            if (c == WriteCheck::absent) {
                last_error = ENOENT;
                continue;
            }
            if (c == WriteCheck::refused) return;
            if (!entry_dropped) packfile_del(name.c_str());
            entry_dropped = true;
        }
        FILE* f = std::fopen(path.c_str(), mode.c_str());
        if (!f) {
            last_error = errno;
            continue;
        }
        // A folder opens for reading on this host and then fails every
        // read: a folder called like the file must not hide the file.
        struct stat st;
        if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(f);
            last_error = EISDIR;
            continue;
        }
        tabfiles[slot] = f;
        std::snprintf(full, sizeof full, "%s", path.c_str());
        result(2 * slot + 1);
        return;
    }
    if (last_error == EMFILE) e(169);
}

void bi_fclose() {
    int32_t h = arg(0);
    if (h == 0) {
        // Forgets every handle without closing its file.
        for (FILE*& f : tabfiles) f = nullptr;
        result(0);
        return;
    }
    if (h < 1 || h > 2 * MAX_OPEN_FILES - 1 || (h & 1) == 0) {
        result(0);
        return;
    }
    FILE*& f = tabfiles[h / 2];
    if (!f) {
        e(170);
        return;
    }
    int rc = std::fclose(f);
    f = nullptr;
    result(rc == 0 ? 1 : 0);
}

}  // namespace qor
