#include "graphics/resource_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/resource.h"

namespace qor {

ResourceBuffer read_whole_resource(const char* name, size_t extra) {
    ResourceBuffer rb{nullptr, 0, 0, 0, false};
    if (npackfiles > 0) {
        int32_t n = read_packfile(name);
        rb.packed = n != -1;
        if (n > 0) {
            // The packfile's buffer has no slack: copy when some is asked.
            uint8_t* data = packptr;
            if (extra) {
                data = static_cast<uint8_t*>(std::realloc(packptr, size_t(n) + extra));
                if (!data) {
                    std::free(packptr);
                    rb.error = 100;
                    return rb;
                }
                std::memset(data + n, 0, extra);
            }
            rb.data = data;
            rb.size = size_t(n);
            rb.length = n;
            return rb;
        }
        if (n == -2) {
            rb.error = 100;
            return rb;
        }
        if (n != -1) {
            rb.error = 200;
            return rb;
        }
    }
    FILE* f = qor_open_file(name);
    if (!f) {
        rb.error = -1;
        return rb;
    }
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    std::rewind(f);
    // A stream that cannot tell its length reads as empty (and is then
    // refused by the format checks).
    if (length < 0) length = 0;
    // At least one byte, so an empty file is not taken for lack of memory.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size_t(length) + extra + 1));
    if (!data) {
        std::fclose(f);
        rb.error = 100;
        return rb;
    }
    size_t got = std::fread(data, 1, size_t(length), f);
    std::fclose(f);
    std::memset(data + got, 0, size_t(length) - got + extra + 1);
    rb.data = data;
    rb.size = got;
    rb.length = length;
    return rb;
}

}  // namespace qor
