// get_fileinfo: the fileinfo record of one file or folder.
#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "files/game_text.h"
#include "files/host_shims.h"
#include "files/open_files.h"
#include "files/resource_names.h"
#include "library/builtins.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// Word offsets inside the fileinfo record.
enum : int {
    FI_PATH = 1,       // 256 bytes
    FI_DRIVE = 65,
    FI_DIR = 67,       // 256 bytes
    FI_NAME = 132,     // 12 bytes
    FI_EXT = 136,      // 8 bytes
    FI_SIZE = 138,
    FI_DAY = 139,
    FI_MONTH = 140,
    FI_YEAR = 141,
    FI_HOUR = 142,
    FI_MINUTE = 143,
    FI_SECOND = 144,
    FI_ATTRIB = 145,
};

constexpr uint8_t ATTR_READ_ONLY = 1;
constexpr uint8_t ATTR_HIDDEN = 2;

// A text field of `bytes` bytes: the text cut to fit, zeros after it.
void put_text(int32_t* record, int word, size_t bytes, const std::string& text) {
    uint8_t* at = reinterpret_cast<uint8_t*>(record + word);
    std::memset(at, 0, bytes);
    std::memcpy(at, text.data(), text.size() < bytes ? text.size() : bytes - 1);
}

// Absolute path of the entry without following a link in its last part,
// so a link reports its own name.
bool absolute_path(const std::string& name, std::string& out) {
    NameParts p = split_name(name);
    std::string last = p.file();
    char real[PATH_MAX];
    if (last.empty() || last == "." || last == "..") {
        if (!realpath(name.c_str(), real)) return false;
        out = real;
        return true;
    }
    if (!realpath(p.dir.empty() ? "." : p.dir.c_str(), real)) return false;
    out = real;
    if (out.back() != '/') out += '/';
    out += last;
    return true;
}

}  // namespace

// The entry is looked up directly (folders included) rather than through
// the directory search, which carries no size or dates. Choices for what
// this host lacks: the drive number is 0 (no drive letters); the time is
// the last modification in local time, to the second; the attribute byte
// has 16 for a folder, 1 when nobody may write the entry, 2 for a name
// that starts with a dot.
void bi_get_fileinfo() {
    std::string name = to_slashes(game_text(arg(0)));
    result(0);
    struct stat st;
    std::string path;
    if (name.empty() || stat(name.c_str(), &st) != 0 || !absolute_path(name, path)) return;

    int32_t* fi = mem + G_fileinfo;
    put_text(fi, FI_PATH, 256, upper(path));
    fi[FI_DRIVE] = 0;
    NameParts p = split_name(path);
    put_text(fi, FI_DIR, 256, p.dir);
    put_text(fi, FI_NAME, 12, p.stem);
    put_text(fi, FI_EXT, 8, p.ext);
    fi[FI_SIZE] = units_rounded_up(st.st_size, file_unit());
    struct tm t {};
    time_t when = st.st_mtime;
    localtime_r(&when, &t);
    fi[FI_DAY] = t.tm_mday;
    fi[FI_MONTH] = t.tm_mon + 1;
    fi[FI_YEAR] = t.tm_year + 1900;
    fi[FI_HOUR] = t.tm_hour;
    fi[FI_MINUTE] = t.tm_min;
    fi[FI_SECOND] = t.tm_sec;
    int32_t attrib = 0;
    if (S_ISDIR(st.st_mode)) attrib |= ATTR_DIRECTORY;
    if ((st.st_mode & 0222) == 0) attrib |= ATTR_READ_ONLY;
    if (p.stem.empty() && !p.ext.empty()) attrib |= ATTR_HIDDEN;
    fi[FI_ATTRIB] = attrib;
    result(1);
}

}  // namespace qor
