/*
 * Replaces a file's content by writing a synced temporary file and renaming it over the target. It
 * writes in place instead when the target is not a regular file or no temporary file can be made.
 */
#include "files/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace qor {

bool write_all(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

namespace {

mode_t default_mode() {
    // The umask can only be read by setting it, so it is put back at once; a mask of 022 gives
    // mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

WriteOutcome write_in_place(const char* path, const uint8_t* data, size_t size) {
    int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return WriteOutcome::cannot_create;
    bool ok = write_all(fd, data, size);
    // A failing close counts as a failure too, since some write errors only show up there.
    ok = (::close(fd) == 0) && ok;
    return ok ? WriteOutcome::written : WriteOutcome::failed;
}

}  // namespace

WriteOutcome write_whole_file(const char* path, const uint8_t* data, size_t size) {
    std::string target = path;
    mode_t mode = default_mode();
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return WriteOutcome::cannot_create;
        if (!S_ISREG(st.st_mode)) return write_in_place(path, data, size);
        mode = st.st_mode & 07777;
        char real[PATH_MAX];
        // realpath resolves a link, so the rename replaces the file it points to and leaves the
        // link itself in place.
        if (realpath(path, real)) target = real;
    }
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    // A file the game may write in a folder it may not add to: the old way
    // is the only way.
    if (fd < 0) return exists ? write_in_place(target.c_str(), data, size) : WriteOutcome::cannot_create;
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && write_all(fd, data, size);
    // Syncing before the rename means the target's name never points at data that has not yet
    // reached the disk.
    ok = ok && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return WriteOutcome::failed;
    }
    return WriteOutcome::written;
}

}  // namespace qor
