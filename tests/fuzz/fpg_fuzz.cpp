// FPG files are outside input: the record walk must turn any bytes into a
// set of graphs that lie wholly inside the file, never read past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An allocation of exactly the file's size, so a read past it is seen.
    uint8_t* file = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(file, data, size);
    std::vector<uint8_t*> table(qor::FPG_CODES, nullptr);
    qor::fpg_walk(file, size, table.data());
    unsigned sum = 0;
    for (uint8_t* r : table) {
        if (!r) continue;
        // Everything a renderer reads of a record: sizes, points, pixels.
        int32_t x, y;
        qor::graph_reference_point(r, x, y);
        for (int32_t i = 0; i < qor::graph_point_count(r); i++) sum += qor::graph_point_y(r, i);
        const uint8_t* px = qor::graph_pixels(r);
        size_t n = size_t(qor::graph_width(r)) * size_t(qor::graph_height(r));
        for (size_t i = 0; i < n; i++) sum += px[i];
    }
    std::free(file);
    return int(sum & 0);
}
