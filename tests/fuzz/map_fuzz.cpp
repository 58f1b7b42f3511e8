// MAP files are outside input: a map is made in place only when its
// points and pixels lie inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* file = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(file, data, size);
    unsigned sum = 0;
    if (uint8_t* r = qor::map_record_in_place(file, size)) {
        int32_t x, y;
        qor::graph_reference_point(r, x, y);
        for (int32_t i = 0; i < qor::graph_point_count(r); i++) sum += qor::graph_point_x(r, i);
        const uint8_t* px = qor::graph_pixels(r);
        size_t n = size_t(qor::graph_width(r)) * size_t(qor::graph_height(r));
        for (size_t i = 0; i < n; i++) sum += px[i];
    }
    std::free(file);
    return int(sum & 0);
}
