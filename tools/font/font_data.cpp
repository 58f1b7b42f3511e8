/*
 * Builds and reads the bytes of an FNT font file, writes files whole, and maps character codes to
 * Unicode. fnt_bytes reserves a zero-filled area up to qor::FNT_PIXELS and fills it with an 8-byte
 * signature, the 768-byte palette and a table of 16-byte glyph entries. It then appends each
 * glyph's pixels in code order. read_fnt takes the same fields back out, but only after
 * qor::check_fnt accepts the data.
 */
#include "tools/font/font_data.h"

#include <cstdio>
#include <cstring>

#include "graphics/fonts.h"
#include "tools/gfx/image.h"

namespace qorfont {

namespace {

// Copies the integer's bytes as they lie in memory, so the file uses the host's byte order.
void put_i32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace

std::vector<uint8_t> fnt_bytes(const FontData& font) {
    std::vector<uint8_t> f(qor::FNT_PIXELS, 0);
    const uint8_t magic[8] = {'f', 'n', 't', 0x1A, 0x0D, 0x0A, 0x00, 0x00};
    std::memcpy(f.data(), magic, sizeof magic);
    std::memcpy(f.data() + qor::FNT_PALETTE, font.palette.data(), 768);
    for (int c = 0; c < 256; c++) {
        const GlyphData& g = font.glyphs[c];
        const size_t at = qor::FNT_GLYPHS + 16 * size_t(c);
        put_i32(f, at, g.width);
        put_i32(f, at + 4, g.height);
        put_i32(f, at + 8, g.y_offset);
        // The offset is the file's length before this glyph's pixels are appended, so it points at
        // those pixels; an empty glyph gets offset 0 and adds no bytes.
        put_i32(f, at + 12, g.pixels.empty() ? 0 : int32_t(f.size()));
        f.insert(f.end(), g.pixels.begin(), g.pixels.end());
    }
    return f;
}

bool read_fnt(const std::string& path, FontData& out, std::string& err) {
    std::vector<uint8_t> data;
    if (!qorgfx::read_file(path, data)) {
        err = "cannot be read";
        return false;
    }
    switch (qor::check_fnt(data.data(), data.size())) {
        case qor::FntCheck::ok:
            break;
        case qor::FntCheck::not_fnt:
            err = "not an FNT file";
            return false;
        case qor::FntCheck::damaged:
            err = "damaged FNT file (glyph table cut short, or glyphs outside the file)";
            return false;
    }
    std::memcpy(out.palette.data(), data.data() + qor::FNT_PALETTE, 768);
    for (int c = 0; c < 256; c++) {
        qor::Glyph e;
        std::memcpy(&e, data.data() + qor::FNT_GLYPHS + 16 * size_t(c), sizeof e);
        GlyphData& g = out.glyphs[c];
        g.width = e.width;
        g.height = e.height;
        g.y_offset = e.y_offset;
        g.pixels.clear();
        // Pixels are copied only for a glyph with positive width and height, and a width-only
        // glyph keeps its width with no pixels. The slice is taken without its own bounds test,
        // after check_fnt returned ok.
        if (e.width > 0 && e.height > 0)
            g.pixels.assign(data.begin() + e.offset, data.begin() + e.offset + int64_t(e.width) * e.height);
    }
    return true;
}

bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is called before ok is tested, so the file is always closed. A failure to write
    // buffered data at close also counts as an error, and any error removes the partial file.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

uint32_t cp437_unicode(int code) {
    static const uint16_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        // 0xB0..0xDF: box drawing, not taken from text fonts.
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E,
        0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219,
        0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    // Codes 32..126 map to themselves; codes 0..31, 127 and any value outside 0..255 give 0, and
    // codes 128..255 come from the table.
    if (code >= 32 && code < 127) return uint32_t(code);
    if (code >= 128 && code < 256) return high[code - 128];
    return 0;
}

}  // namespace qorfont
