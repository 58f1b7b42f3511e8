// The packfile: found once at start-up among the working directory's files
// by the identity of the running program; its entries are read on demand.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/host_shims.h"
#include "files/packfile_format.h"
#include "files/regular_file.h"
#include "files/resource.h"
#include "files/resource_names.h"
#include "runtime/memory.h"

namespace qor {

char packfile[PACKFILE_NAME_BYTES];
int32_t npackfiles = 0;
uint8_t* packptr = nullptr;

namespace {

uint8_t* packdir = nullptr;  // npackfiles entries of PACK_ENTRY_BYTES

void drop_packfile() {
    std::free(packdir);
    packdir = nullptr;
    npackfiles = 0;
    packfile[0] = '\0';
}

int64_t file_size(FILE* f) {
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

std::string data_archive;  // absolute "data.qor" of the game's folder

// The working directory's file `name` as an absolute path.
std::string absolute_path(const char* name) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return name;
    return std::string(cwd) + (cwd[1] ? "/" : "") + name;
}

enum class Candidate { not_ours, stop };

// Looks at one file of the listing. Once a file proves to be a packfile of
// this program the search stops, whether or not its directory can be used.
Candidate try_packfile(const char* name, uint32_t identity) {
    FILE* f = open_regular_file(name);
    if (!f) return Candidate::not_ours;
    uint8_t head[PACK_HEADER_BYTES];
    PackHeader h;
    if (std::fread(head, 1, sizeof head, f) != sizeof head || !read_pack_header(head, h) || h.count <= 0 ||
        !pack_belongs_to(h, identity)) {
        std::fclose(f);
        return Candidate::not_ours;
    }
    // A directory that cannot fit in the file is short: no need to
    // allocate what an absurd count asks for to find that out.
    uint64_t bytes = uint64_t(h.count) * PACK_ENTRY_BYTES;
    int64_t size = file_size(f);
    if (size >= 0 && PACK_HEADER_BYTES + bytes <= uint64_t(size)) {
        uint8_t* dir = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
        if (dir && std::fread(dir, 1, size_t(bytes), f) == bytes) {
            std::string where = absolute_path(name);
            if (where.size() < sizeof packfile) {
                std::snprintf(packfile, sizeof packfile, "%s", where.c_str());
            } else {
                std::free(dir);  // a path we cannot keep is a file we cannot use
                dir = nullptr;
            }
            packdir = dir;
            npackfiles = dir ? h.count : 0;
        } else {
            std::free(dir);
        }
    }
    std::fclose(f);
    return Candidate::stop;
}

int32_t read_entry(const std::string& name) {
    packptr = nullptr;  // the last buffer belongs to its caller now
    if (npackfiles <= 0 || name.size() > MAX_RESOURCE_NAME) return -1;
    int32_t index = find_pack_entry(packdir, npackfiles, pack_entry_name(name));
    if (index < 0) return -1;
    PackEntry e = read_pack_entry(packdir, size_t(index));
    if (e.unpacked_length == 0) return 0;  // an empty entry (error 200 for the loader)

    FILE* f = open_regular_file(packfile);
    if (!f) return -1;  // gone since start-up: the loader looks elsewhere
    // Damaged directory entries must not make us allocate or read beyond
    // what the file holds or what zlib can produce.
    int64_t size = file_size(f);
    bool plausible = e.packed_length > 0 && size >= 0 &&
                     uint64_t(e.data_offset) + e.packed_length <= uint64_t(size) &&
                     e.unpacked_length <= uint32_t(INT32_MAX) &&
                     uint64_t(e.unpacked_length) <= uint64_t(e.packed_length) * ZLIB_MAX_RATIO;
    uint8_t* out = plausible ? static_cast<uint8_t*>(std::malloc(e.unpacked_length)) : nullptr;
    uint8_t* stored = out ? static_cast<uint8_t*>(std::malloc(e.packed_length)) : nullptr;
    bool ok = stored && std::fseek(f, long(e.data_offset), SEEK_SET) == 0 &&
              std::fread(stored, 1, e.packed_length, f) == e.packed_length;
    std::fclose(f);
    ok = ok && unpack_entry(stored, e.packed_length, out, e.unpacked_length);
    std::free(stored);
    if (!ok) {
        std::free(out);
        return -2;
    }
    packptr = out;
    return int32_t(e.unpacked_length);
}

}  // namespace

void busca_packfile() {
    drop_packfile();
    data_archive = absolute_path("data.qor");
    if (!mem) return;
    int32_t header[9];
    std::memcpy(header, mem, sizeof header);
    uint32_t identity = program_identity(header);

    // Files of the working directory in alphabetical order; only names
    // with a dot match the mask.
    find_t found;
    for (unsigned r = _dos_findfirst("*.*", 0, &found); r == 0; r = _dos_findnext(&found))
        if (try_packfile(found.name, identity) == Candidate::stop) break;
}

const char* data_archive_path() { return data_archive.empty() ? "data.qor" : data_archive.c_str(); }

int32_t read_packfile(const char* name) {
    if (!name) return -1;
    return read_entry(to_slashes(std::string(name)));
}

int32_t read_packfile(char* name) {
    if (!name) return -1;
    to_slashes(name);
    return read_entry(name);
}

void packfile_del(const char* name) {
    if (!name || npackfiles <= 0) return;
    std::string entry = pack_entry_name(name);
    if (std::strlen(name) > MAX_RESOURCE_NAME) return;
    bool deleted = false;
    for (int32_t i; (i = find_pack_entry(packdir, npackfiles, entry)) >= 0; deleted = true)
        packdir[size_t(i) * PACK_ENTRY_BYTES] = 0;
    if (!deleted) return;
    // Marked in memory even when the packfile cannot be rewritten: the
    // file the game writes now must win over the packed one in this run.
    if (FILE* f = std::fopen(packfile, "rb+")) {
        if (std::fseek(f, long(PACK_HEADER_BYTES), SEEK_SET) == 0)
            std::fwrite(packdir, PACK_ENTRY_BYTES, size_t(npackfiles), f);
        std::fclose(f);
    }
}

}  // namespace qor
