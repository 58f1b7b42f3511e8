// PCX files are outside input: decoding must refuse what it cannot read
// and never leave the file or the picture. A picture it does read must
// survive the writer's encoding and a second decoding unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* file = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(file, data, size);
    uint8_t* r = nullptr;
    uint8_t pal[768];
    qor::PcxRead got = qor::pcx_to_map(file, size, r, pal);
    std::free(file);
    if (got != qor::PcxRead::ok) return 0;
    const int32_t w = qor::graph_width(r), h = qor::graph_height(r);
    const size_t n = size_t(w) * size_t(h);
    const uint8_t* px = qor::graph_pixels(r);
    std::vector<uint8_t> coded(2 * n + 1);
    coded.resize(qor::pcx_encode(px, w, h, coded.data()));
    coded.push_back(12);
    std::vector<uint8_t> back(n);
    qor::PcxDecoded d = qor::pcx_decode(coded.data(), coded.size(), back.data(), w, h, w, 1);
    if (!d.complete || d.consumed != coded.size() || std::memcmp(back.data(), px, n) != 0) std::abort();
    qor::free_map_record(r);
    return 0;
}
