// memz_open_file: a zip member as a read-only stream.
#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/resource.h"
#include "files/resource_names.h"
#include "runtime/progress.h"

namespace qor {

namespace {

// The stream owns the member's bytes and frees them when it is closed.
// A stream merely looking at `zipptr` would be left dangling by the next
// zip read, and the file built-ins keep streams open across lookups.
struct MemberStream {
    uint8_t* data;
    size_t size;
    size_t pos;
};

ssize_t member_read(void* cookie, char* buf, size_t n) {
    MemberStream* m = static_cast<MemberStream*>(cookie);
    size_t left = m->pos < m->size ? m->size - m->pos : 0;
    if (n > left) n = left;
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return ssize_t(n);
}

int member_seek(void* cookie, off64_t* offset, int whence) {
    MemberStream* m = static_cast<MemberStream*>(cookie);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(m->pos) : int64_t(m->size);
    if (*offset > INT64_MAX - from) return -1;
    int64_t to = from + *offset;
    if (to < 0) return -1;
    m->pos = size_t(to);
    *offset = to;
    return 0;
}

int member_close(void* cookie) {
    MemberStream* m = static_cast<MemberStream*>(cookie);
    std::free(m->data);
    std::free(m);
    return 0;
}

}  // namespace

FILE* memz_open_file(const char* name) {
    if (!name) return nullptr;
    std::string whole = to_slashes(std::string(name));
    if (whole.empty() || whole.size() > MAX_RESOURCE_NAME) return nullptr;
    NameParts p = split_name(whole);
    int32_t n = qorz_open_file(p.file().c_str());
    if (n == 0) {
        std::string ext = p.ext_word();
        n = qorz_open_file(lower(ext.empty() ? p.file() : ext + "/" + p.file()).c_str());
    }
    if (n == 0) return nullptr;

    MemberStream* m = static_cast<MemberStream*>(std::malloc(sizeof(MemberStream)));
    if (!m) return nullptr;
    *m = MemberStream{zipptr, size_t(n), 0};
    cookie_io_functions_t io{member_read, nullptr, member_seek, member_close};
    FILE* f = fopencookie(m, "rb", io);
    if (!f) {
        std::free(m);
        return nullptr;
    }
    progress("zipptr %x, len: %d\n", unsigned(uintptr_t(zipptr)), n);
    zipptr = nullptr;  // the stream has it now
    return f;
}

}  // namespace qor
