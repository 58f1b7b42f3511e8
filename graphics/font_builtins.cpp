// load_fnt, unload_fnt and write_in_map.
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/game_text.h"
#include "graphics/fonts.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "graphics/resource_buffer.h"
#include "library/builtins.h"
#include "runtime/errors.h"

namespace qor {

namespace {

// Bytes after a loaded font's data: the text layer copies glyph rows 16
// bytes at a time and may read past the last glyph.
constexpr size_t FONT_SLACK = 16;

int32_t load_font(int32_t name_value) {
    int32_t slot = 1;
    while (slot < MAX_FONTS && fonts[slot]) slot++;
    if (slot == MAX_FONTS) {
        e(113);
        return 0;
    }
    game_text_to_slashes(name_value);
    std::string name = game_text(name_value);
    ResourceBuffer rb = read_whole_resource(name.c_str(), FONT_SLACK);
    if (rb.error) {
        // No memory for the buffer of a font file is error 118; the
        // packfile's own failures keep their numbers (100, 200).
        e(rb.error == -1 ? 114 : rb.error == 100 && !rb.packed ? 118 : rb.error);
        return 0;
    }
    // A damaged file (too short for its glyph table, glyphs outside the
    // file or of impossible sizes) is refused like any other non-font.
    if (check_fnt(rb.data, rb.size) != FntCheck::ok) {
        std::free(rb.data);
        e(115);
        return 0;
    }
    uint8_t* font = rb.data;
    FontMetrics m = measure_font(font);
    FontInfo& fi = f_i[slot];
    fi = FontInfo{};
    if (name.size() <= 79) std::memcpy(fi.file_name, name.c_str(), name.size() + 1);
    fi.file_length = int32_t(rb.size);
    fi.palette_crc = fi.adapted_crc = palette_crc(font + FNT_PALETTE);
    fi.line_height = m.line_height;
    fi.average_width = m.average_width;
    fi.space_width = m.space_width;
    font_top[slot] = m.top;
    fonts[slot] = font;
    font_generation++;
    if (adaptar_paleta) {
        adaptar(font + FNT_PIXELS, int64_t(rb.size) - int64_t(FNT_PIXELS), font + FNT_PALETTE, nullptr);
        fi.adapted_crc = palcrc;
    }
    return slot;
}

// The widest map a text is rendered into; a longer text is refused as
// memory exhausted rather than allocated.
constexpr int64_t MAX_TEXT_MAP_WIDTH = MAX_NEW_MAP_SIDE;

int32_t text_into_map(int32_t font_no, int32_t text_value, int32_t alignment) {
    if (font_no < 0 || font_no >= MAX_FONTS || !fonts[font_no]) {
        e(116);
        return 0;
    }
    if (alignment < 0 || alignment > 8) {
        e(117);
        return 0;
    }
    if (font_no > 0) checkpal_font(font_no);
    const uint8_t* font = fonts[font_no];
    const Glyph* glyphs = glyph_table(font);
    const FontInfo& fi = f_i[font_no];
    const std::string text = game_text(text_value);

    int64_t w = 0;
    for (unsigned char c : text) w += glyphs[c].width ? glyphs[c].width : fi.space_width;
    const int32_t h = fi.line_height;
    if (w > MAX_TEXT_MAP_WIDTH) {
        e(100);
        return 0;
    }
    const int32_t cx[3] = {0, int32_t(w) / 2, int32_t(w) - 1};
    const int32_t cy[3] = {0, h / 2, h - 1};
    uint8_t* r = alloc_map_record(int32_t(w), h, 1);
    if (!r) {
        e(100);
        return 0;
    }
    uint8_t* pt = graph_points(r);
    const int32_t px = cx[alignment % 3], py = cy[alignment / 3];
    pt[0] = uint8_t(px);
    pt[1] = uint8_t(px >> 8);
    pt[2] = uint8_t(py);
    pt[3] = uint8_t(py >> 8);
    uint8_t* map = graph_pixels(r);
    std::memset(map, 0, size_t(w) * size_t(h));
    int32_t code = add_map(r);
    if (!code) {
        free_map_record(r);
        return 0;
    }
    int32_t x = 0;
    for (unsigned char c : text) {
        const Glyph& g = glyphs[c];
        if (g.width == 0) {
            x += fi.space_width;
            continue;
        }
        if (x + g.width > w) break;
        const uint8_t* src = font + g.offset;
        for (int32_t row = 0; row < g.height; row++) {
            // Rows above the line (negative y_offset) have no place in the
            // map; they are cut rather than written before it.
            const int32_t y = g.y_offset + row;
            if (y < 0 || y >= h) continue;
            uint8_t* dst = map + size_t(y) * size_t(w) + size_t(x);
            const uint8_t* s = src + size_t(row) * size_t(g.width);
            for (int32_t col = 0; col < g.width; col++)
                if (s[col]) dst[col] = s[col];
        }
        x += g.width;
    }
    return code;
}

}  // namespace

void bi_load_fnt() { result(load_font(arg(0))); }

void bi_unload_fnt() {
    const int32_t n = arg(0);
    if (n < 1 || n >= MAX_FONTS || !fonts[n]) return;
    std::free(fonts[n]);
    fonts[n] = nullptr;
    font_generation++;
}

void bi_write_in_map() { result(text_into_map(arg(0), arg(1), arg(2))); }

}  // namespace qor
