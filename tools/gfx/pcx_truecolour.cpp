// True-colour PCX: 8 bits in 3 planes (red, green, blue) or 4 (and alpha),
// each scan line holding one run of `bytes per line` for each plane in
// turn. Runs may cross planes and lines, as some writers let them.
#include "tools/gfx/image.h"

namespace qorgfx {

bool read_pcx_truecolour(const std::vector<uint8_t>& d, Image& out, std::string& err) {
    auto u16 = [&](size_t at) { return int64_t(d[at]) | int64_t(d[at + 1]) << 8; };
    const int64_t w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1;
    const int64_t line = u16(66);
    const int planes = d[65];
    const bool compressed = d[2] == 1;
    if (!size_ok(w, h, err)) return false;
    if (line < w) {
        err = "damaged PCX: its lines are shorter than its width";
        return false;
    }
    const size_t scan = size_t(line) * size_t(planes);
    // A run of two bytes gives at most 63: a file too short for its sizes
    // is refused before the picture is allocated.
    const size_t data = d.size() - 128, need = scan * size_t(h);
    if (compressed ? need > data / 2 * 63 + data % 2 : need > data) {
        err = "damaged PCX: its pixel data ends early";
        return false;
    }
    std::vector<uint8_t> raw(need);
    size_t at = 128, n = 0;
    while (n < raw.size()) {
        if (at >= d.size()) {
            err = "damaged PCX: its pixel data ends early";
            return false;
        }
        uint8_t c = d[at++];
        size_t count = 1;
        if (compressed && (c & 0xC0) == 0xC0) {
            if (at >= d.size()) {
                err = "damaged PCX: its pixel data ends early";
                return false;
            }
            count = c & 0x3F;
            c = d[at++];
        }
        for (; count > 0 && n < raw.size(); count--) raw[n++] = c;
    }
    out.width = int32_t(w);
    out.height = int32_t(h);
    out.rgba.assign(size_t(w) * size_t(h) * 4, 255);
    for (int64_t y = 0; y < h; y++)
        for (int p = 0; p < planes; p++) {
            const uint8_t* src = &raw[size_t(y) * scan + size_t(p) * size_t(line)];
            uint8_t* dst = &out.rgba[size_t(y) * size_t(w) * 4 + size_t(p)];
            for (int64_t x = 0; x < w; x++) dst[4 * x] = src[x];
        }
    return true;
}

}  // namespace qorgfx
