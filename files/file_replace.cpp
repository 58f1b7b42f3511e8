#include "files/file_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/game_text.h"
#include "files/host_shims.h"
#include "files/resource.h"
#include "files/resource_names.h"
#include "files/safe_write.h"
#include "files/write_guard.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

constexpr int ERR_NO_MEMORY = 100;
constexpr int ERR_FILE = 105;
constexpr int ERR_READ_SHORT = 127;

// rename that refuses to replace an existing file: a user's file that
// happens to have the backup's name must survive.
bool rename_no_replace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: check first (we are the only writer).
    struct stat st;
    if (lstat(to, &st) == 0 || errno != ENOENT) return false;
    return ::rename(from, to) == 0;
}

}  // namespace

void walk_pattern(int32_t pattern, FileStep step, const char* key) {
    result(1);
    std::string mask = game_text(pattern);
    std::string dir = split_name(mask).dir;
    find_t entry;
    for (unsigned done = _dos_findfirst(mask.c_str(), 0, &entry); !done; done = _dos_findnext(&entry)) {
        int err = step(dir + entry.name, key);
        if (err) {
            result(0);
            e(err);
        }
    }
}

int read_whole_file(const std::string& path, Buffer& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ERR_FILE;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return ERR_FILE;
    }
    if (!out.allocate(size_t(length))) {
        std::fclose(f);
        return ERR_NO_MEMORY;
    }
    size_t got = std::fread(out.data(), 1, size_t(length), f);
    std::fclose(f);
    return got < size_t(length) ? ERR_READ_SHORT : 0;
}

std::string backup_name(const std::string& path, const char* suffix) {
    NameParts p = split_name(path);
    return p.dir + p.stem + suffix;
}

int replace_file(const std::string& path, const char* suffix, const uint8_t* head, size_t head_size,
                 const uint8_t* body, size_t body_size) {
    std::string backup = backup_name(path, suffix);
    // The name and its backup are renamed, created and deleted, never
    // followed: a link inside the folder is replaced, not its target.
    if (check_write(path, false) != WriteCheck::allowed) return ERR_FILE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return ERR_FILE;
    if (!rename_no_replace(path.c_str(), backup.c_str())) return ERR_FILE;

    packfile_del(path.c_str());
    // O_EXCL: whatever appears under the name meanwhile is not ours to
    // truncate.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    bool ok = fd >= 0;
    if (ok) {
        ok = fchmod(fd, st.st_mode & 07777) == 0;  // the umask must not change it
        ok = ok && write_all(fd, head, head_size) && write_all(fd, body, body_size);
        ok = ok && fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
    }
    if (ok) {
        ::unlink(backup.c_str());
        return 0;
    }
    if (fd >= 0) ::unlink(path.c_str());
    // Should the name be taken meanwhile, the backup keeps the content.
    rename_no_replace(backup.c_str(), path.c_str());
    return ERR_FILE;
}

}  // namespace qor
