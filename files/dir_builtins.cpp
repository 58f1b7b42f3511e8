// Directory listings and the working directory: get_dirinfo, chdir, mkdir.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/game_text.h"
#include "files/host_shims.h"
#include "library/builtins.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

namespace {

constexpr int MAX_LISTED = 1025;
constexpr int NAME_SLOT_BYTES = 16;

}  // namespace

void bi_get_dirinfo() {
    std::string mask = game_text(arg(0));
    int32_t kind = arg(1);
    int32_t* dirinfo = mem + G_dirinfo;
    std::memset(dirinfo, 0, (MAX_LISTED + 1) * sizeof(int32_t));
    int n = 0;
    find_t entry;
    unsigned done = _dos_findfirst(mask.c_str(), unsigned(kind), &entry);
    while (!done) {
        if (n < MAX_LISTED) {
            char* slot = filenames + NAME_SLOT_BYTES * n;
            size_t len = strnlen(entry.name, NAME_SLOT_BYTES - 1);  // longer names are cut
            std::memset(slot, 0, NAME_SLOT_BYTES);
            std::memcpy(slot, entry.name, len);
            n++;
        }
        done = _dos_findnext(&entry);
    }
    // The slots themselves are put in byte order; their indexes stay in
    // ascending order, so word 1 + k names the k-th name.
    std::qsort(filenames, size_t(n), NAME_SLOT_BYTES, [](const void* a, const void* b) {
        return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    });
    for (int k = 0; k < n; k++) dirinfo[1 + k] = imem_max + FIXED_TAIL_WORDS + 4 * k;
    dirinfo[0] = n;
    result(n);
}

void bi_chdir() {
    std::string dir = game_text(arg(0));
    result(::chdir(dir.c_str()) == 0 ? 1 : 0);
}

// Reports every folder of the path, outermost first, to the directory
// shim, which creates nothing.
void bi_mkdir() {
    game_text_drop_trailing_slash(arg(0));
    std::string path = game_text(arg(0));
    if (!path.empty() && path.back() == '/') path.pop_back();  // a character value
    for (size_t i = 0; i < path.size(); i++)
        if (path[i] == '/' && (i == 0 || path[i - 1] != ':')) _mkdir(path.substr(0, i).c_str());
    _mkdir(path.c_str());
    result(0);
}

}  // namespace qor
