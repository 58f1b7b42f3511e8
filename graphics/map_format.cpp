// MAP: one graph with its palette and control points.
#include <cstring>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"

namespace qor {

namespace {
const uint8_t kMapMagic[7] = {'m', 'a', 'p', 0x1A, 0x0D, 0x0A, 0x00};
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
}  // namespace

bool is_map_magic(const uint8_t* data, size_t size) {
    return size >= 7 && std::memcmp(data, kMapMagic, 7) == 0;
}

uint8_t* map_record_in_place(uint8_t* data, size_t size) {
    if (!is_map_magic(data, size) || size < MAP_HEADER) return nullptr;
    // Each side reaches 65535, so the pixel count is summed in 64 bits.
    const uint32_t width = u16(data + 8), height = u16(data + 10), points = u16(data + MAP_POINT_COUNT);
    const uint64_t need = MAP_HEADER + 4 * uint64_t(points) + uint64_t(width) * height;
    if (need > size) return nullptr;
    // The record overlaps the file's header; its point count (record offset 60) covers file bytes
    // 1390..1393, including the 16-bit count at 1392, which was read above before being
    // overwritten.
    uint8_t* r = data + MAP_LEAD;
    static_assert(MAP_LEAD + GRAPH_HEADER == MAP_HEADER, "a MAP's points must follow the record header");
    rec_set_i32(r, 52, int32_t(width));
    rec_set_i32(r, 56, int32_t(height));
    rec_set_i32(r, 60, int32_t(points));
    return r;
}

int graba_MAP(const uint8_t* pixels, int32_t width, int32_t height, FILE* f) {
    // The sizes are 16-bit fields: a larger graph cannot be told truthfully.
    if (width < 0 || height < 0 || width > 65535 || height > 65535) return 3;
    // All zero, so the 16-bit point count at 1392 says no points follow.
    uint8_t head[MAP_HEADER] = {};
    std::memcpy(head, kMapMagic, 7);
    head[8] = uint8_t(width);
    head[9] = uint8_t(width >> 8);
    head[10] = uint8_t(height);
    head[11] = uint8_t(height >> 8);
    head[12] = 1;
    std::memcpy(head + MAP_PALETTE, paleta, 768);
    uint8_t* ranges = head + MAP_PALETTE + 768;
    // Sixteen 36-byte range records follow the palette (48 + 768 = 816), ending exactly at byte
    // 1392, the point count.
    for (int k = 0; k < 16; k++) {
        uint8_t* rec = ranges + 36 * k;
        rec[0] = 16;
        std::memset(rec + 4, 16 * k, 32);
    }
    const size_t n = size_t(width) * size_t(height);
    // Pixels follow the header directly because there are no control points.
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(pixels, 1, n, f) == n;
    return ok ? 0 : 2;
}

}  // namespace qor
