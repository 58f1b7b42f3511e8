// A font as qorfont handles it: 256 glyphs with their own pixels, and the
// palette the pixels belong to. Written to and read from FNT files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorfont {

struct GlyphData {
    int32_t width = 0, height = 0, y_offset = 0;
    std::vector<uint8_t> pixels;  // width * height, row-major; colour 0 transparent
};

struct FontData {
    std::array<GlyphData, 256> glyphs;
    std::array<uint8_t, 768> palette{};  // 6-bit components
};

// The FNT file of a font: header, palette, glyph table, pixels in code
// order. Empty glyphs take no pixel bytes.
std::vector<uint8_t> fnt_bytes(const FontData& font);

// Reads an FNT file through the runtime's own checks. On failure `err`
// says why.
bool read_fnt(const std::string& path, FontData& out, std::string& err);

// Writes bytes whole, or removes what was begun.
bool write_whole(const std::string& path, const std::vector<uint8_t>& bytes);

// Character code (0..255) to Unicode, by code page 437 (codes 32..126 are
// ASCII); 0 where the code page has only box-drawing or control shapes.
uint32_t cp437_unicode(int code);

}  // namespace qorfont
