/*
 * Reads a whole file into a byte vector, or writes a byte buffer to a file. Each returns false on
 * failure and leaves the C library's errno text in `error`.
 */
#include "tools/asm/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qor::asmtool {

bool read_file(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    out.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returning 0 can mean end of file or a read failure; ferror tells them apart, so a
    // failed read returns false even after some bytes were appended.
    bool ok = !std::ferror(f);
    if (!ok) error = std::strerror(errno);
    std::fclose(f);
    return ok;
}

bool write_file(const std::string& path, const void* data, size_t size, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose flushes buffered data, so a failed close also fails the write, even when fwrite
    // accepted every byte.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) error = std::strerror(errno);
    return ok;
}

}  // namespace qor::asmtool
