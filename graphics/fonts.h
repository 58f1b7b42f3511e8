// Fonts: the table of 32 fonts (0 the built-in 6x8 system font, 1..31
// loaded FNT files), their information records, and the FNT layout.
//
// An FNT image: magic "fnt" 1A 0D 0A 00, a version byte, a 768-byte
// palette (6-bit components), 576 + 4 bytes not interpreted, then a glyph
// table of 256 entries of four int32 (width, height, y_offset, offset),
// then the glyph pixels, each width x height bytes at its offset from the
// start of the file. Colour 0 is transparent; width 0 is a missing glyph.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

constexpr int32_t MAX_FONTS = 32;
constexpr size_t FNT_MAGIC_BYTES = 7;
constexpr size_t FNT_PALETTE = 8;
constexpr size_t FNT_GLYPHS = 1356;       // glyph table
constexpr size_t FNT_PIXELS = 5452;       // first byte after the glyph table
constexpr size_t SYSTEM_FONT_BYTES = FNT_PIXELS + 256 * 48;  // 17740

// Limits of a glyph the runtime accepts from a file. Widths are 8-bit in
// the text layer; heights and offsets are bounded so that every sum of
// them stays far inside 32 bits.
constexpr int32_t FNT_MAX_WIDTH = 255;
constexpr int32_t FNT_MAX_HEIGHT = 4096;
constexpr int32_t FNT_MAX_Y_OFFSET = 4096;  // |y_offset|

struct Glyph {
    int32_t width, height, y_offset, offset;
};

// The information record of one font.
struct FontInfo {
    int32_t average_width;
    int32_t space_width;
    int32_t reserved;
    int32_t line_height;
    int32_t palette_crc;
    int32_t adapted_crc;
    int32_t file_length;
    char file_name[80];
};

// Owned here; the text layer reads them through this header.
extern uint8_t* fonts[MAX_FONTS];
extern FontInfo f_i[MAX_FONTS];
// Rows from the top of the text line to the highest glyph row drawn: 0,
// or the most negative y_offset of a glyph with pixels. The text layer
// widens its dirty box by it, so glyphs that reach above the line leave
// no trail.
extern int32_t font_top[MAX_FONTS];
// Changes whenever the pixels of any font may have changed (a load, an
// unload, a palette's recolouring or remapping): the text layer keeps
// texts it drew as pictures and redraws them when this moves.
extern uint32_t font_generation;

// The glyph table of a font image (the image's glyph entries are stored
// little-endian int32, as on the host).
inline const Glyph* glyph_table(const uint8_t* font) {
    return reinterpret_cast<const Glyph*>(font + FNT_GLYPHS);
}

// Packed 6x8 system font: 256 glyphs of 48 bits, most significant bit
// first, rows of 6 pixels running on. Generated at build time from the
// text art in graphics/system_font/; weak so that a build without the
// generated object (the fuzz harnesses) gets a blank font.
extern const uint8_t _06x08[1536] __attribute__((weak));

// Start-up.
void clear_font_table();
void system_font();

// Why an FNT image is refused.
enum class FntCheck { ok, not_fnt, damaged };

// Checks an FNT image as read from a file, before anything trusts it: the
// magic, a whole glyph table, every glyph with pixels inside the file and
// width 0..255, height 0..4096, |y_offset| <= 4096. Never reads outside
// [data, data + length).
FntCheck check_fnt(const uint8_t* data, size_t length);

// The metrics of a checked font image. A font in which no glyph has a
// width gets the system font's average width (6, so spaces advance 3):
// the mean is undefined and the game must keep running.
struct FontMetrics {
    int32_t average_width, space_width, line_height, top;
};
FontMetrics measure_font(const uint8_t* font);

// Brings loaded font n (1..31) in step with the current palette: reloads
// pixels remapped earlier and remaps them again while a palette is forced.
void checkpal_font(int32_t n);

// The font number whose image is `font`, or -1.
int32_t font_number(const uint8_t* font);

}  // namespace qor
