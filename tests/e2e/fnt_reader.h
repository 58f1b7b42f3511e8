// A minimal reader of FNT files for tests, written from the file layout
// rather than from the runtime's own reader: palette at 8, glyph table of
// 256 x (width, height, y_offset, offset) at 1356.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fnttest {

struct ReadGlyph {
    int32_t width = 0, height = 0, y_offset = 0;
    std::vector<uint8_t> px;
};

struct ReadFont {
    std::string error;  // "" when read
    std::vector<uint8_t> palette;
    std::array<ReadGlyph, 256> g;
    // The metrics a text is laid out with.
    int32_t average_width() const {
        int64_t sum = 0, n = 0;
        for (const ReadGlyph& x : g)
            if (x.width) sum += x.width, n++;
        return n ? int32_t(sum / n) : 6;
    }
    int32_t space_width() const { return average_width() / 2; }
    int32_t line_height() const {
        int32_t h = 0;
        for (const ReadGlyph& x : g)
            if (x.height) h = std::max(h, x.height + x.y_offset);
        return h;
    }
    int32_t text_width(const std::string& s) const {
        int32_t w = 0;
        for (unsigned char c : s) w += g[c].width ? g[c].width : space_width();
        return w;
    }
};

inline ReadFont read_fnt(const std::string& b) {
    ReadFont f;
    auto i32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    if (b.size() < 5452 || b.compare(0, 3, "fnt") != 0 || b[3] != 0x1A) {
        f.error = "not an FNT file";
        return f;
    }
    f.palette.assign(b.begin() + 8, b.begin() + 776);
    for (int c = 0; c < 256; c++) {
        size_t at = 1356 + 16 * size_t(c);
        ReadGlyph& g = f.g[c];
        g.width = i32(at), g.height = i32(at + 4), g.y_offset = i32(at + 8);
        int32_t off = i32(at + 12);
        size_t n = size_t(std::max(g.width, 0)) * size_t(std::max(g.height, 0));
        if (n && (off < 0 || size_t(off) + n > b.size())) {
            f.error = "glyph " + std::to_string(c) + " outside the file";
            return f;
        }
        if (n) g.px.assign(b.begin() + off, b.begin() + off + int64_t(n));
    }
    return f;
}

}  // namespace fnttest
