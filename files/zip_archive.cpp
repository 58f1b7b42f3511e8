// Zip lookup: members of the archive appended to the runtime after a
// bundled game, or of "data.qor" in the working directory, read through
// minizip.
#include <ioapi.h>
#include <sys/stat.h>
#include <unzip.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/packfile_format.h"
#include "files/regular_file.h"
#include "files/resource.h"
#include "runtime/loader.h"
#include "runtime/program_header.h"

namespace qor {

uint8_t* zipptr = nullptr;

namespace {

unzFile zip = nullptr;  // open only during one lookup

// The archive as a byte range [base, end) of a file: every position minizip
// asks for counts from `base`, and "the end" is `end`, so the search for
// the end record starts there.
struct RangeFile {
    FILE* f;
    int64_t base;
    int64_t end;
};

struct ArchiveRange {
    int64_t base;
    bool trailer;  // the range stops before the runtime's 10-byte trailer
};

voidpf ZCALLBACK range_open(voidpf opaque, const void* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !filename) return nullptr;
    const ArchiveRange* range = static_cast<const ArchiveRange*>(opaque);
    FILE* f = open_regular_file(static_cast<const char*>(filename));
    if (!f) return nullptr;
    struct stat st;
    int64_t end = 0;
    if (fstat(fileno(f), &st) == 0) end = st.st_size - (range->trailer ? TRAILER_BYTES : 0);
    if (end <= range->base || fseeko(f, range->base, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    RangeFile* r = static_cast<RangeFile*>(std::malloc(sizeof(RangeFile)));
    if (!r) {
        std::fclose(f);
        return nullptr;
    }
    *r = RangeFile{f, range->base, end};
    return r;
}

uLong ZCALLBACK range_read(voidpf, voidpf stream, void* buf, uLong size) {
    RangeFile* r = static_cast<RangeFile*>(stream);
    int64_t pos = ftello(r->f);
    if (pos < r->base || pos >= r->end) return 0;
    if (int64_t(size) > r->end - pos) size = uLong(r->end - pos);
    return uLong(std::fread(buf, 1, size, r->f));
}

uLong ZCALLBACK range_write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK range_tell(voidpf, voidpf stream) {
    RangeFile* r = static_cast<RangeFile*>(stream);
    int64_t pos = ftello(r->f);
    return pos < r->base ? ZPOS64_T(-1) : ZPOS64_T(pos - r->base);
}

long ZCALLBACK range_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    RangeFile* r = static_cast<RangeFile*>(stream);
    int64_t from;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: from = r->base; break;
        case ZLIB_FILEFUNC_SEEK_CUR: from = ftello(r->f); break;
        case ZLIB_FILEFUNC_SEEK_END: from = r->end; break;
        default: return -1;
    }
    // Offsets are unsigned; a damaged archive can name any position, and
    // none outside the range may be reached.
    if (offset > ZPOS64_T(r->end - r->base)) return -1;
    int64_t pos = from + int64_t(offset);
    if (pos < r->base || pos > r->end) return -1;
    return fseeko(r->f, pos, SEEK_SET) == 0 ? 0 : -1;
}

int ZCALLBACK range_close(voidpf, voidpf stream) {
    RangeFile* r = static_cast<RangeFile*>(stream);
    int rc = std::fclose(r->f);
    std::free(r);
    return rc;
}

int ZCALLBACK range_error(voidpf, voidpf stream) { return std::ferror(static_cast<RangeFile*>(stream)->f); }

unzFile open_archive() {
    static ArchiveRange range;
    range.base = datastartpos;
    range.trailer = datastartpos != 0;
    zlib_filefunc64_def io{};
    io.zopen64_file = range_open;
    io.zread_file = range_read;
    io.zwrite_file = range_write;
    io.ztell64_file = range_tell;
    io.zseek64_file = range_seek;
    io.zclose_file = range_close;
    io.zerror_file = range_error;
    io.opaque = &range;
    return unzOpen2_64(datastartpos != 0 ? exebin : data_archive_path(), &io);
}

// Reads the current member whole into a new buffer. Returns the bytes read
// (fewer than `size` when its data are damaged or cut short), or -1 when
// the size is impossible or cannot be allocated.
int64_t read_member(uint64_t size, uint64_t compressed, uint8_t*& out) {
    out = nullptr;
    // A damaged directory must not make us allocate what no deflated or
    // stored member of that compressed size can hold.
    if (size == 0 || size > uint64_t(INT32_MAX) || size > compressed * ZLIB_MAX_RATIO + 64) return -1;
    out = static_cast<uint8_t*>(std::malloc(size_t(size)));
    if (!out) return -1;
    uint64_t done = 0;
    while (done < size) {
        uint64_t chunk = size - done < (1u << 30) ? size - done : (1u << 30);
        int n = unzReadCurrentFile(zip, out + done, unsigned(chunk));
        if (n <= 0) break;
        done += uint64_t(n);
    }
    return int64_t(done);
}

}  // namespace

int32_t qorz_open_file(const char* name) {
    std::printf("qorz open file: [%s]\n", name);
    if (zip) {
        unzClose(zip);
        zip = nullptr;
    }
    zip = open_archive();
    std::printf("loaded zip: %x %s %d\n", unsigned(uintptr_t(zip)), exebin, int(datastartpos));
    std::printf("Looking for %s\n", name);
    if (!zip) return 0;
    int32_t result = 0;
    if (unzGoToFirstFile(zip) == UNZ_OK && unzLocateFile(zip, name, 2) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        std::printf("FOUND IT!");
        unz_file_info64 info;
        uint64_t size = 0, compressed = 0;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK) {
            size = info.uncompressed_size;
            compressed = info.compressed_size;
        }
        std::free(zipptr);
        zipptr = nullptr;
        uint8_t* data = nullptr;
        int64_t got = read_member(size, compressed, data);
        // A short read, a damaged stream or a wrong CRC (minizip checks it
        // once the whole member was read) count as not found rather than
        // handing damaged data on.
        bool sound = unzCloseCurrentFile(zip) == UNZ_OK && got == int64_t(size) && got > 0;
        std::printf("Read %d of %d byte\n", int(got < 0 ? 0 : got), int(size));
        if (sound) {
            zipptr = data;
            result = int32_t(got);
        } else {
            std::free(data);
        }
    }
    unzClose(zip);
    zip = nullptr;
    return result;
}

}  // namespace qor
