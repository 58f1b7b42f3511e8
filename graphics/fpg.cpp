// FPG: a palette and a run of graph records, each `length` bytes long.
#include <cstring>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"

namespace qor {

namespace {
const uint8_t kFpgMagic[7] = {'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00};
}  // namespace

bool is_fpg_magic(const uint8_t* data, size_t size) {
    return size >= 7 && std::memcmp(data, kFpgMagic, 7) == 0;
}

FpgWalk fpg_walk(uint8_t* data, size_t size, uint8_t** table) {
    FpgWalk w{FPG_FIRST_RECORD, 0, false};
    size_t p = FPG_FIRST_RECORD;
    while (p < size && size - p >= 4) {
        uint8_t* r = data + p;
        const int32_t code = rec_i32(r, 0);
        if (code < 1 || code >= FPG_CODES) break;
        // A record that cannot be measured, or whose parts do not fit in
        // it or in the file, ends the walk: nothing after it can be found
        // reliably, and nothing of it may be read.
        if (size - p < GRAPH_HEADER) {
            w.damaged = true;
            break;
        }
        const int32_t length = rec_i32(r, 4);
        const int32_t width = graph_width(r), height = graph_height(r), points = graph_point_count(r);
        if (length <= 0 || uint64_t(length) > size - p || width < 0 || height < 0 || points < 0 ||
            GRAPH_HEADER + 4 * uint64_t(points) + uint64_t(width) * uint64_t(height) > uint64_t(length)) {
            w.damaged = true;
            break;
        }
        table[code] = r;
        w.entered++;
        p += size_t(length);
    }
    w.end = p;
    return w;
}

}  // namespace qor
