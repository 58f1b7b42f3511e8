#include "files/write_guard.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qor {

namespace {

bool settled = false;
std::string game_root;   // resolved; empty when it could not be resolved
std::string extra_root;  // resolved QORVANE_WRITE_ROOT, or empty

constexpr int MAX_LINK_DEPTH = 40;  // as the kernel's own limit on a chain

std::string resolved(const char* path) {
    char real[PATH_MAX];
    return realpath(path, real) ? std::string(real) : std::string();
}

bool below(const std::string& real, const std::string& root) {
    if (root.empty()) return false;
    if (root == "/") return true;
    return real.compare(0, root.size(), root) == 0 && (real.size() == root.size() || real[root.size()] == '/');
}

// The absolute, resolved path a write to `path` reaches. False with
// `absent` set when its folder does not exist, or with `absent` clear when
// it cannot be worked out (then nothing may be written).
bool resolve_target(const std::string& path, bool follow, int depth, std::string& out, bool& absent) {
    absent = false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) {
        absent = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    std::string folder = real;
    struct stat st;
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        absent = true;  // a file is no folder: nothing can be made in it
        return false;
    }
    if (base.empty() || base == "." || base == "..") {
        // A folder itself: resolve it whole.
        std::string whole = resolved((folder + "/" + (base.empty() ? "." : base)).c_str());
        if (whole.empty()) return false;
        out = whole;
        return true;
    }
    out = (folder == "/" ? "" : folder) + "/" + base;
    if (!follow) return true;
    if (lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    // Opening follows the link, also a dangling one (it creates the
    // target): what counts is where the chain ends.
    if (depth >= MAX_LINK_DEPTH) return false;
    char target[PATH_MAX];
    ssize_t n = readlink(out.c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    std::string next = target[0] == '/' ? std::string(target) : folder + "/" + target;
    return resolve_target(next, true, depth + 1, out, absent);
}

}  // namespace

void settle_game_folder() {
    settled = true;
    game_root = resolved(".");
    extra_root.clear();
    if (const char* w = std::getenv("QORVANE_WRITE_ROOT"); w && *w) {
        extra_root = resolved(w);
        if (extra_root.empty())
            std::fprintf(stderr, "qorvane: ignoring QORVANE_WRITE_ROOT=%s (no such folder)\n", w);
    }
}

void unsettle_game_folder() {
    settled = false;
    game_root.clear();
    extra_root.clear();
}

WriteCheck check_write(const std::string& path, bool follow_link) {
    std::string target;
    bool absent = false;
    bool known = resolve_target(path, follow_link, 0, target, absent);
    if (!known && absent) return WriteCheck::absent;
    const std::string root = settled ? game_root : resolved(".");
    if (known && (below(target, root) || below(target, extra_root))) return WriteCheck::allowed;
    std::fprintf(stderr, "qorvane: refused to write %s: it lies outside the game's folder %s\n", path.c_str(),
                 root.empty() ? "(unknown)" : root.c_str());
    return WriteCheck::refused;
}

}  // namespace qor
