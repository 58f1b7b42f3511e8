// PCX: 8-bit single-plane pictures with run-length data and a palette of
// 8-bit components after it.
#include <cstdlib>
#include <cstring>

#include "graphics/graphic_formats.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"

namespace qor {

namespace {

int16_t s16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

bool is_pcx_signature(const uint8_t* data, size_t size) {
    return size >= PCX_HEADER && data[2] == 1 && data[3] == 8 && data[65] == 1;
}

bool pcx_header(const uint8_t* data, size_t size, PcxHeader& h) {
    if (size < PCX_HEADER) return false;
    h.width = int32_t(s16(data + 8)) - s16(data + 4) + 1;
    h.height = int32_t(s16(data + 10)) - s16(data + 6) + 1;
    h.bytes_per_line = u16(data + 66);
    h.planes = data[65];
    return true;
}

PcxDecoded pcx_decode(const uint8_t* data, size_t size, uint8_t* out, int32_t width, int32_t height,
                      int32_t bytes_per_line, int32_t planes) {
    const int64_t cap = (width > 0 && height > 0) ? int64_t(width) * height : 0;
    if (cap > 0) std::memset(out, 0, size_t(cap));
    const int64_t line = int64_t(bytes_per_line) * planes;
    const int64_t total_wanted = int64_t(height > 0 ? height : 0) * line;
    // The bytes each scanline carries beyond the picture, kept to 8 bits.
    const int32_t pad = int32_t(uint8_t(line - width));
    int64_t total = 0, pos = 0, o = 0;
    size_t i = 0;
    auto put = [&](int64_t count, uint8_t value) {
        // A run that crosses a scanline end (which well-made files never
        // have) shifts what follows; it must still stay inside the picture.
        if (count > cap - o) count = cap - o;
        if (count <= 0) return;
        std::memset(out + o, value, size_t(count));
        o += count;
    };
    for (;;) {
        if (i >= size) return {i, false};
        uint8_t b = data[i++];
        int64_t count = 1;
        uint8_t value = b;
        if ((b & 0xC0) == 0xC0) {
            if (i >= size) return {i, false};
            count = b & 63;
            value = data[i++];
        }
        total += count;
        if (total > total_wanted) {
            put(count - (total - total_wanted), value);
            return {i, true};
        }
        pos += count;
        if (pos == line) {
            // The scanline's padding is not part of the picture; a run
            // shorter than the padding writes nothing.
            count -= pad;
            pos = 0;
        }
        put(count, value);
    }
}

PcxRead pcx_to_map(const uint8_t* data, size_t size, uint8_t*& record, uint8_t palette[768]) {
    record = nullptr;
    PcxHeader h;
    if (!is_pcx_signature(data, size) || !pcx_header(data, size, h)) return PcxRead::rejected;
    // A picture without pixels is as useless as a negative one.
    if (h.width <= 0 || h.height <= 0) return PcxRead::rejected;
    const int64_t line = int64_t(h.bytes_per_line) * h.planes;
    if (line < h.width) return PcxRead::rejected;
    // Two data bytes make at most 63 pixels: a header that wants more than
    // the data could hold is refused before anything is allocated.
    const size_t data_size = size - PCX_HEADER;
    if (uint64_t(h.height) * uint64_t(line) > uint64_t(data_size) * 32) return PcxRead::rejected;
    uint8_t* r = alloc_map_record(h.width, h.height, 0);
    if (!r) return PcxRead::no_memory;
    PcxDecoded d = pcx_decode(data + PCX_HEADER, data_size, graph_pixels(r), h.width, h.height,
                              h.bytes_per_line, h.planes);
    // The palette starts right after the last byte the decoder took.
    if (!d.complete || data_size - d.consumed < 768) {
        free_map_record(r);
        return PcxRead::rejected;
    }
    const uint8_t* pal = data + PCX_HEADER + d.consumed;
    for (int k = 0; k < 768; k++) palette[k] = pal[k] >> 2;
    record = r;
    return PcxRead::ok;
}

size_t pcx_encode(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* out) {
    const int64_t n = int64_t(width) * height;
    int64_t i = 0;
    int32_t col = 0;
    size_t o = 0;
    while (i < n) {
        const uint8_t v = pixels[i];
        int32_t count = 0;
        for (;;) {
            count++;
            i++;
            if (++col == width) {
                col = 0;
                break;
            }
            if (count == 63 || i >= n || pixels[i] != v) break;
        }
        if (count == 1 && v < 64) {
            out[o++] = v;
        } else {
            out[o++] = uint8_t(0xC0 + count);
            out[o++] = v;
        }
    }
    return o;
}

int graba_PCX_pal(const uint8_t* pixels, int32_t width, int32_t height, FILE* f, const uint8_t* palette768) {
    // xmax and ymax are signed 16-bit fields: beyond 32768 a reader would
    // see another size, and an empty picture cannot be told at all.
    if (width < 1 || height < 1 || width > 32768 || height > 32768) return 3;
    const size_t n = size_t(width) * size_t(height);
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(2 * n + 1));
    if (!buf) return 1;
    uint8_t head[PCX_HEADER] = {};
    head[0] = 10;
    head[1] = 5;
    head[2] = 1;
    head[3] = 8;
    put16(head + 8, uint32_t(width - 1));
    put16(head + 10, uint32_t(height - 1));
    put16(head + 12, uint32_t(width));
    put16(head + 14, uint32_t(height));
    head[65] = 1;
    put16(head + 66, uint32_t(width));
    put16(head + 70, uint32_t(width));
    put16(head + 72, uint32_t(height));
    size_t len = pcx_encode(pixels, width, height, buf);
    uint8_t tail[769];
    tail[0] = 12;
    for (int k = 0; k < 768; k++) tail[1 + k] = uint8_t(palette768[k] * 4);
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(buf, 1, len, f) == len &&
              std::fwrite(tail, 1, sizeof tail, f) == sizeof tail;
    std::free(buf);
    return ok ? 0 : 2;
}

int graba_PCX(const uint8_t* pixels, int32_t width, int32_t height, FILE* f) {
    return graba_PCX_pal(pixels, width, height, f, paleta);
}

bool save_pcx_image(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                    const uint8_t* palette768) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    int r = graba_PCX_pal(pixels, width, height, f, palette768);
    // Buffered bytes reach the file only at close: its failure is a failed write.
    bool closed = std::fclose(f) == 0;
    return r == 0 && closed;
}

}  // namespace qor
