/*
 * Gives the runtime DOS-style path splitting and joining, case conversion, decimal text and a
 * directory search on a POSIX host. The search keeps its state in the one file-level `search`.
 * _dos_findfirst stores the lower-cased mask and kind, lists and sorts the working directory with
 * scandir, then hands off to _dos_findnext. _dos_findnext walks that listing and frees it once it
 * runs out. Only one search can be under way at a time, since a new _dos_findfirst drops whatever
 * listing the last one left.
 */
#include "files/host_shims.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/progress.h"

namespace qor {

void _splitpath(const char* path, char* /*drive*/, char* dir, char* name, char* ext) {
    const char* slash = std::strrchr(path, '/');
    const char* last = slash ? slash + 1 : path;
    if (dir) {
        size_t n = size_t(last - path);
        std::memmove(dir, path, n);
        dir[n] = 0;
    }
    // The first dot splits the last part: "arch.tar.gz" gives name "arch" and ext ".tar.gz", and
    // ".cfg" gives an empty name.
    const char* dot = std::strchr(last, '.');
    size_t name_len = dot ? size_t(dot - last) : std::strlen(last);
    if (ext) {
        if (dot)
            std::memmove(ext, dot, std::strlen(dot) + 1);
        else
            ext[0] = 0;
    }
    if (name) {
        std::memmove(name, last, name_len);
        name[name_len] = 0;
    }
}

void _makepath(char* to, const char* a, const char* b, const char* c, const char* d) {
    const char* parts[] = {a, b, c, d};
    to[0] = 0;
    for (const char* part : parts)
        if (part) std::strcat(to, part);
}

char* _fullpath(char* to, const char* from, int size) {
    if (size <= 0) return to;
    std::snprintf(to, size_t(size), "%s", from);
    return to;
}

char* strupr(char* s) {
    for (char* p = s; *p; p++) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return s;
}

char* strlwr(char* s) {
    for (char* p = s; *p; p++) *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

char* itoa(int32_t value, char* buffer, int radix) {
    if (radix < 0) radix = 0;
    // With radix 3, the value 12345 gets 4 bytes of room, so only "123" is written.
    size_t room = size_t(radix) + 1 + (value < 0 ? 1 : 0);
    std::snprintf(buffer, room, "%d", int(value));
    return buffer;
}

namespace {

constexpr size_t MASK_MAX = 254;

// State of the walk between _dos_findfirst and the end of the listing.
struct Search {
    char mask[MASK_MAX + 1] = {};
    unsigned kind = 0;
    dirent** list = nullptr;
    int count = 0;
    int next = 0;
};
Search search;

void drop_listing() {
    for (int i = 0; i < search.count; i++) std::free(search.list[i]);
    std::free(search.list);
    search.list = nullptr;
    search.count = search.next = 0;
}

bool is_directory(const dirent* d) {
    if (d->d_type == DT_DIR) return true;
    if (d->d_type == DT_REG) return false;
    // Links and file systems that do not report the type: ask the entry.
    struct stat st;
    // The name is relative to the working directory, which is the one scandir listed.
    return stat(d->d_name, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

unsigned _dos_findfirst(const char* mask, unsigned kind, find_t* record) {
    progress("name is %s\n", mask);
    std::snprintf(search.mask, sizeof search.mask, "%s", mask);
    // Names are lower-cased too before matching, so the search ignores case.
    strlwr(search.mask);
    search.kind = kind;
    drop_listing();
    int n = scandir(".", &search.list, nullptr, alphasort);
    if (n < 0) {
        // A failed listing counts as empty, so _dos_findnext reports the end at once.
        search.list = nullptr;
        n = 0;
    }
    search.count = n;
    return _dos_findnext(record);
}

unsigned _dos_findnext(find_t* record) {
    while (search.next < search.count) {
        const dirent* d = search.list[search.next++];
        const char* name = d->d_name;
        // Skips "." and names such as ".cfg", but keeps "..".
        if (name[0] == '.' && name[1] != '.') continue;
        bool dir = is_directory(d);
        uint8_t attrib = 0;
        bool take = false;
        // Directories are taken without matching their names, and only for kind 16 with a mask
        // that holds '*'.
        if (dir && search.kind == ATTR_DIRECTORY && std::strchr(search.mask, '*')) {
            take = true;
            attrib = ATTR_DIRECTORY;
        } else if (!dir && search.kind == 0) {
            char lower[FIND_NAME_BYTES];
            std::snprintf(lower, sizeof lower, "%s", name);
            strlwr(lower);
            take = fnmatch(search.mask, lower, FNM_NOESCAPE) == 0;
        }
        if (!take) continue;
        record->attrib = attrib;
        std::snprintf(record->name, sizeof record->name, "%s", name);
        return 0;
    }
    // The listing is freed as soon as the walk runs out, so a finished search holds no memory.
    drop_listing();
    return 1;
}

unsigned _dos_setfileattr(const char*, unsigned) { return 0; }

void _dos_setdrive(unsigned, unsigned*) {}

void _mkdir(const char* path) { progress("mkdir %s\n", path); }

}  // namespace qor
