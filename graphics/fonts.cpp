// The font table, the system font, and the checks every FNT image passes
// before the runtime trusts its glyph table.
#include "graphics/fonts.h"

#include <cstdlib>
#include <cstring>

#include "graphics/colour_tables.h"
#include "graphics/font_recolour.h"
#include "graphics/palette.h"
#include "graphics/resource_buffer.h"
#include "runtime/errors.h"

namespace qor {

uint8_t* fonts[MAX_FONTS];
FontInfo f_i[MAX_FONTS];
int32_t font_top[MAX_FONTS];
uint32_t font_generation = 0;

namespace {

constexpr uint8_t FNT_MAGIC[FNT_MAGIC_BYTES] = {'f', 'n', 't', 0x1A, 0x0D, 0x0A, 0x00};

Glyph read_glyph(const uint8_t* data, int c) {
    Glyph g;
    std::memcpy(&g, data + FNT_GLYPHS + 16 * size_t(c), sizeof g);
    return g;
}

}  // namespace

void clear_font_table() {
    // Font 0 lives for the whole run; loaded fonts are freed by unload_fnt.
    for (int i = 1; i < MAX_FONTS; i++) {
        std::free(fonts[i]);
        fonts[i] = nullptr;
    }
    std::memset(f_i, 0, sizeof f_i);
    std::memset(font_top, 0, sizeof font_top);
    font_generation++;
}

void system_font() {
    // 16 bytes of slack after the pixels: the glyph copy reads whole
    // 16-byte rows.
    static uint8_t* image = nullptr;
    if (!image) image = static_cast<uint8_t*>(std::calloc(SYSTEM_FONT_BYTES + 16, 1));
    if (!image) exer(1);
    std::memset(image, 0, SYSTEM_FONT_BYTES + 16);
    uint8_t* px = image + FNT_PIXELS;
    for (int bit = 0; bit < 256 * 48; bit++) px[bit] = (_06x08 && (_06x08[bit / 8] & (0x80 >> (bit % 8)))) ? 1 : 0;
    for (int c = 0; c < 256; c++) {
        Glyph g{6, 8, 0, int32_t(FNT_PIXELS) + 48 * c};
        std::memcpy(image + FNT_GLYPHS + 16 * size_t(c), &g, sizeof g);
    }
    fonts[0] = image;
    f_i[0] = FontInfo{};
    f_i[0].average_width = 6;
    f_i[0].space_width = 3;
    f_i[0].line_height = 8;
    font_top[0] = 0;
    last_c1 = 1;
    font_generation++;
}

void recolour_system_font(int32_t old_lit, uint8_t white, uint8_t black) {
    if (!fonts[0]) return;
    uint8_t* px = fonts[0] + FNT_PIXELS;
    font_generation++;
    // The shadow rule counts rows of 8, so a shadow may fall on the next
    // row's first pixel; i mod 8 = 7 at the last pixel keeps it inside.
    for (int i = 0; i < 256 * 48; i++) {
        if (px[i] != old_lit) continue;
        px[i] = white;
        if (i % 8 != 7 && px[i + 1] != old_lit) px[++i] = black;
    }
}

FntCheck check_fnt(const uint8_t* data, size_t length) {
    if (!data || length < FNT_MAGIC_BYTES || std::memcmp(data, FNT_MAGIC, FNT_MAGIC_BYTES) != 0)
        return FntCheck::not_fnt;
    if (length < FNT_PIXELS) return FntCheck::damaged;
    for (int c = 0; c < 256; c++) {
        Glyph g = read_glyph(data, c);
        if (g.width < 0 || g.width > FNT_MAX_WIDTH || g.height < 0 || g.height > FNT_MAX_HEIGHT ||
            g.y_offset < -FNT_MAX_Y_OFFSET || g.y_offset > FNT_MAX_Y_OFFSET)
            return FntCheck::damaged;
        if (g.width == 0 || g.height == 0) continue;
        int64_t end = int64_t(g.offset) + int64_t(g.width) * g.height;
        if (g.offset < 0 || end > int64_t(length)) return FntCheck::damaged;
    }
    return FntCheck::ok;
}

FontMetrics measure_font(const uint8_t* font) {
    int64_t sum = 0;
    int32_t count = 0, line = 0, top = 0;
    for (int c = 0; c < 256; c++) {
        Glyph g = read_glyph(font, c);
        if (g.width != 0) sum += g.width, count++;
        // A line never reaches above its own top: a font whose glyphs all
        // sit above it gets height 0 rather than a negative one.
        if (g.height != 0 && g.height + g.y_offset > line) line = g.height + g.y_offset;
        if (g.width != 0 && g.height != 0 && g.y_offset < top) top = g.y_offset;
    }
    FontMetrics m;
    m.average_width = count ? int32_t(sum / count) : 6;
    m.space_width = m.average_width / 2;
    m.line_height = line;
    m.top = top;
    return m;
}

int32_t font_number(const uint8_t* font) {
    if (!font) return -1;
    for (int32_t j = 0; j < MAX_FONTS; j++)
        if (fonts[j] == font) return j;
    return -1;
}

void checkpal_font(int32_t n) {
    if (n < 1 || n >= MAX_FONTS || !fonts[n]) return;
    FontInfo& fi = f_i[n];
    if (fi.adapted_crc == palcrc) return;
    uint8_t* font = fonts[n];
    const size_t length = size_t(fi.file_length);
    if (fi.adapted_crc != fi.palette_crc) {
        // The pixels were remapped before: their own colours come back only
        // from the file. Anything but the same font (same length, a valid
        // image, the same glyph table) leaves the font as it is, so the
        // layout the text layer measured stays true.
        if (!fi.file_name[0]) return;
        ResourceBuffer rb = read_whole_resource(fi.file_name, 0);
        if (rb.error) return;
        bool same = rb.size == length && check_fnt(rb.data, rb.size) == FntCheck::ok &&
                    std::memcmp(rb.data + FNT_GLYPHS, font + FNT_GLYPHS, FNT_PIXELS - FNT_GLYPHS) == 0;
        if (same) std::memcpy(font, rb.data, length);
        std::free(rb.data);
        if (!same) return;
        font_generation++;
        if (palette_crc(font + FNT_PALETTE) == palcrc) {
            fi.adapted_crc = palcrc;
            return;
        }
    }
    adaptar(font + FNT_PIXELS, int64_t(length) - int64_t(FNT_PIXELS), font + FNT_PALETTE, nullptr);
    fi.adapted_crc = palcrc;
    font_generation++;
}

}  // namespace qor
