// BMP files of every common kind, read here rather than by SDL (which
// refuses run-length data): 1, 4 and 8 bits with a palette, uncompressed or
// run-length (RLE4, RLE8), and 16, 24 and 32 bits of colour, with or
// without bit-field masks; bottom-up or top-down; the OS/2 12-byte header
// and the Windows headers of 40 to 124 bytes. Every read is checked
// against the file's length.
#include <bit>
#include <cstring>

#include "tools/gfx/image.h"

namespace qorgfx {

namespace {

enum Compression : uint32_t { RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, JPEG = 4, PNG = 5, ALPHABITFIELDS = 6 };

uint32_t u16(const std::vector<uint8_t>& d, size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8; }
uint32_t u32(const std::vector<uint8_t>& d, size_t at) { return u16(d, at) | u16(d, at + 2) << 16; }

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    // The span from the lowest to the highest bit of the mask: a mask with
    // gaps still gives values below 2^bits. An empty mask reads as 0.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        bits = 32 - std::countl_zero(m) - shift;
    }
    uint8_t get(uint32_t px) const {
        if (!mask) return 0;
        uint32_t v = (px & mask) >> shift;
        if (bits >= 8) return uint8_t(v >> (bits - 8));
        return uint8_t(v * 255 / ((1u << bits) - 1));
    }
};

std::string plural(uint32_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// Run-length data (bottom-up): pixels it skips with a delta or an early
// end of line stay 0, which the graph shows as transparent.
bool decode_rle(const std::vector<uint8_t>& d, size_t at, int32_t w, int32_t h, bool four,
                std::vector<uint8_t>& px, std::string& err) {
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    auto put = [&](uint8_t v) {
        if (x < w && y < h) px[size_t((h - 1 - y) * w + x)] = v;
        x++;
    };
    while (true) {
        if (at + 2 > d.size()) break;  // data ends without its end mark: keep what came
        const uint8_t n = d[at], v = d[at + 1];
        at += 2;
        if (n > 0) {
            for (int i = 0; i < n; i++) put(four ? uint8_t(i % 2 ? v & 15 : v >> 4) : v);
        } else if (v == 0) {
            x = 0;
            y++;
        } else if (v == 1) {
            return true;
        } else if (v == 2) {
            if (at + 2 > d.size()) break;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else {
            // v literal pixels, padded to a whole 16-bit word.
            const size_t bytes = four ? (size_t(v) + 1) / 2 : v;
            if (at + bytes > d.size()) {
                err = "damaged BMP: its run-length data ends inside a run";
                return false;
            }
            for (int i = 0; i < v; i++) put(four ? uint8_t(i % 2 ? d[at + size_t(i / 2)] & 15 : d[at + size_t(i / 2)] >> 4)
                                                 : d[at + size_t(i)]);
            at += (bytes + 1) & ~size_t(1);
        }
        if (y >= h) return true;
    }
    return true;
}

}  // namespace

bool read_bmp(const std::vector<uint8_t>& d, Image& out, std::string& err) {
    if (d.size() < 26) {
        err = "damaged BMP: shorter than its header";
        return false;
    }
    const uint32_t offset = u32(d, 10), header = u32(d, 14);
    const bool core = header == 12;  // OS/2: 16-bit sizes, 3-byte palette entries
    if (!core && header != 40 && header != 52 && header != 56 && header != 108 && header != 124) {
        err = "a BMP with a header of " + std::to_string(header) + " bytes: " + READABLE +
              " (BMP headers of 12, 40, 52, 56, 108 or 124 bytes)";
        return false;
    }
    if (d.size() < 14 + size_t(header)) {
        err = "damaged BMP: shorter than its header";
        return false;
    }
    const int64_t w = core ? int64_t(u16(d, 18)) : int64_t(int32_t(u32(d, 18)));
    int64_t h = core ? int64_t(u16(d, 20)) : int64_t(int32_t(u32(d, 22)));
    const uint32_t bits = core ? u16(d, 24) : u16(d, 28);
    const uint32_t compression = core ? RGB : u32(d, 30);
    const bool top_down = h < 0;
    if (top_down) h = -h;

    const bool bits_ok = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool kind_ok = compression == RGB ? bits_ok
                         : compression == RLE8 ? bits == 8
                         : compression == RLE4 ? bits == 4
                         : (compression == BITFIELDS || compression == ALPHABITFIELDS) && (bits == 16 || bits == 32);
    if (!kind_ok || (top_down && (compression == RLE8 || compression == RLE4))) {
        std::string what = compression == JPEG ? "a BMP holding a JPEG picture"
                           : compression == PNG ? "a BMP holding a PNG picture"
                           : compression > ALPHABITFIELDS ? "a BMP of compression " + std::to_string(compression)
                           : "a BMP of " + plural(bits, "bit") + " a pixel" +
                                 (compression == RGB ? "" : " with compression " + std::to_string(compression));
        err = what + ": qorgfx reads BMP of 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed, run-length " +
              "(4 and 8 bits) or with bit fields (16 and 32 bits)";
        return false;
    }
    if (!size_ok(w, h, err)) return false;
    const int32_t width = int32_t(w), height = int32_t(h);

    // Bit-field masks follow a 40-byte header, or sit inside a longer one.
    Channel r(0x00FF0000), g(0x0000FF00), b(0x000000FF), a;
    if (bits == 16) r = Channel(0x7C00), g = Channel(0x03E0), b = Channel(0x001F);
    size_t palette_at = 14 + header;
    if (compression == BITFIELDS || compression == ALPHABITFIELDS) {
        const size_t masks = 54;
        const bool with_alpha = compression == ALPHABITFIELDS || header >= 56;
        const size_t need = masks + (with_alpha ? 16 : 12);
        if (d.size() < need) {
            err = "damaged BMP: shorter than its colour masks";
            return false;
        }
        r = Channel(u32(d, masks)), g = Channel(u32(d, masks + 4)), b = Channel(u32(d, masks + 8));
        if (with_alpha) a = Channel(u32(d, masks + 12));
        if (header == 40) palette_at = need;
    } else if (header >= 56 && bits == 32) {
        a = Channel(u32(d, 66));  // an alpha mask may come with uncompressed 32-bit data
    }

    out.width = width;
    out.height = height;
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    const size_t row_bytes = (size_t(width) * bits + 7) / 8;
    const bool rle = compression == RLE8 || compression == RLE4;
    // Checked before any allocation, so that a short file cannot ask for a
    // large picture.
    if (offset >= d.size() || (!rle && size_t(offset) + stride * size_t(height - 1) + row_bytes > d.size())) {
        err = "damaged BMP: its pixel data ends early";
        return false;
    }
    if (bits <= 8) {
        // Indices keep their values; the palette gives as many entries as
        // the header says, or as the depth allows, within the file.
        const size_t entry = core ? 3 : 4;
        uint32_t count = core ? 0 : u32(d, 46);
        if (count == 0 || count > (1u << bits)) count = 1u << bits;
        if (palette_at + count * entry > d.size()) {
            err = "damaged BMP: shorter than its palette";
            return false;
        }
        for (uint32_t i = 0; i < count; i++) {
            const size_t at = palette_at + i * entry;
            out.palette[3 * i] = uint8_t(d[at + 2] >> 2);
            out.palette[3 * i + 1] = uint8_t(d[at + 1] >> 2);
            out.palette[3 * i + 2] = uint8_t(d[at] >> 2);
        }
        out.pixels.assign(size_t(width) * size_t(height), 0);
        if (rle) return decode_rle(d, offset, width, height, compression == RLE4, out.pixels, err);
    } else {
        out.rgba.assign(size_t(width) * size_t(height) * 4, 255);
    }
    bool any_alpha = false;
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* row = d.data() + offset + stride * size_t(top_down ? y : height - 1 - y);
        for (int32_t x = 0; x < width; x++) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            if (bits <= 8) {
                const uint32_t bit = uint32_t(x) * bits;
                out.pixels[at] = uint8_t((row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
                continue;
            }
            uint8_t* p = &out.rgba[4 * at];
            if (bits == 24) {
                p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
                continue;
            }
            uint32_t v = bits == 16 ? uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8
                                    : uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 |
                                          uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 3]) << 24;
            p[0] = r.get(v), p[1] = g.get(v), p[2] = b.get(v);
            if (a.mask) {
                p[3] = a.get(v);
                any_alpha = any_alpha || p[3] != 0;
            }
        }
    }
    // Many writers leave the alpha byte 0 throughout; a picture that would
    // be wholly invisible is taken as opaque instead.
    if (a.mask && !any_alpha)
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

}  // namespace qorgfx
