// FNT files made in the test: glyphs given by their sizes and pixels, laid
// out one after the other from the end of the glyph table.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/fonts.h"

namespace fnttest {

using Bytes = std::vector<uint8_t>;

struct FntGlyph {
    int code;
    int32_t width, height, y_offset;
    Bytes pixels;  // width * height, unless a test wants it otherwise
};

// A glyph of one colour with its top-left pixel transparent, so a test
// sees both the copy and the transparency.
inline FntGlyph solid(int code, int32_t w, int32_t h, uint8_t colour, int32_t y_offset = 0) {
    FntGlyph g{code, w, h, y_offset, Bytes(size_t(w) * size_t(h), colour)};
    if (!g.pixels.empty()) g.pixels[0] = 0;
    return g;
}

inline void put_i32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

inline Bytes fnt_file(const std::vector<FntGlyph>& glyphs, const Bytes& palette = Bytes(768, 0)) {
    Bytes f(qor::FNT_PIXELS, 0);
    const uint8_t magic[8] = {'f', 'n', 't', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    std::memcpy(f.data(), magic, 8);
    std::memcpy(f.data() + qor::FNT_PALETTE, palette.data(), 768);
    for (const FntGlyph& g : glyphs) {
        size_t at = qor::FNT_GLYPHS + 16 * size_t(g.code);
        put_i32(f, at, g.width);
        put_i32(f, at + 4, g.height);
        put_i32(f, at + 8, g.y_offset);
        put_i32(f, at + 12, int32_t(f.size()));
        f.insert(f.end(), g.pixels.begin(), g.pixels.end());
    }
    return f;
}

// The four words of glyph entry c, for tests that damage one.
inline void set_glyph(Bytes& f, int c, int32_t w, int32_t h, int32_t y_offset, int32_t offset) {
    size_t at = qor::FNT_GLYPHS + 16 * size_t(c);
    put_i32(f, at, w);
    put_i32(f, at + 4, h);
    put_i32(f, at + 8, y_offset);
    put_i32(f, at + 12, offset);
}

}  // namespace fnttest
