/*
 * Renders an outline font through FreeType into FontData, one glyph per code in
 * opt.first..opt.last, each code mapped by cp437_unicode. A first pass renders every glyph into a
 * Rendered mask and raises the line top to the tallest glyph top above the font's ascender. The
 * second pass needs that final line top to set each y_offset, so it runs only afterwards and
 * copies each mask into its box in colour opt.colour. Once the face is open, it and the library
 * are released on every path, including size errors and over-wide glyphs.
 */
#include "tools/font/truetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "graphics/fonts.h"

namespace qorfont {

namespace {

// One rendered glyph before the line's top is known.
struct Rendered {
    bool present = false;
    int advance = 0, left = 0, top = 0, rows = 0, cols = 0;
    std::vector<uint8_t> lit;  // rows * cols, 1 where lit
};

// Fails, leaving r.present false, when the font has no glyph for the code point (index 0) or
// loading fails.
bool render(FT_Face face, uint32_t unicode, const TrueTypeOptions& opt, Rendered& r) {
    FT_UInt index = FT_Get_Char_Index(face, unicode);
    if (index == 0) return false;
    // A nonzero threshold renders grey levels and counts a pixel as lit at that level or above; a
    // threshold of 0 renders one bit per pixel instead.
    FT_Int32 flags = opt.threshold ? (FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)
                                   : (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    r.present = true;
    // The advance is in 1/64 pixel and is rounded to nearest; for example, 600 gives (600+32)>>6 =
    // 9.
    r.advance = int((slot->advance.x + 32) >> 6);
    r.left = slot->bitmap_left;
    r.top = slot->bitmap_top;
    r.rows = int(bm.rows);
    r.cols = int(bm.width);
    r.lit.assign(size_t(r.rows) * size_t(r.cols), 0);
    for (int y = 0; y < r.rows; y++) {
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < r.cols; x++) {
            // A monochrome row packs 8 pixels per byte with the leftmost pixel in the highest bit,
            // and rows are pitch bytes apart.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] & (0x80 >> (x % 8))) != 0
                                                          : row[x] >= opt.threshold;
            r.lit[size_t(y) * r.cols + x] = on;
        }
    }
    return true;
}

}  // namespace

bool font_from_truetype(const std::string& path, const TrueTypeOptions& opt, FontData& out, std::string& err) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) {
        err = "FreeType cannot start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        err = "not a font FreeType can read";
        return false;
    }
    bool ok = true;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(opt.pixel_size)) != 0) {
        err = "the font has no size " + std::to_string(opt.pixel_size);
        ok = false;
    }
    std::vector<Rendered> glyphs(256);
    // The ascender is rounded up to whole pixels; since line_top is at least every rendered top,
    // each y_offset = line_top - top is never negative.
    int line_top = ok ? int((face->size->metrics.ascender + 63) >> 6) : 0;
    for (int c = opt.first; ok && c <= opt.last; c++) {
        uint32_t u = cp437_unicode(c);
        if (u && render(face, u, opt, glyphs[c])) line_top = std::max(line_top, glyphs[c].top);
    }
    for (int c = opt.first; ok && c <= opt.last; c++) {
        const Rendered& r = glyphs[c];
        GlyphData& g = out.glyphs[c];
        // Every code in the range is cleared, so a code the font lacks becomes an empty glyph;
        // codes outside the range keep what out held.
        g = GlyphData{};
        if (!r.present) continue;
        // The glyph's box spans its advance and its ink, whichever is wider;
        // ink left of the pen (a negative bearing) moves into the box.
        const int x0 = std::min(0, r.left), x1 = std::max(r.advance, r.left + r.cols);
        // For example, with left -1, 6 ink columns and advance 5, x0 = -1 and x1 = 5, giving width
        // 6; ink column x lands at x + left - x0 = x.
        g.width = x1 - x0;
        if (g.width > qor::FNT_MAX_WIDTH) {
            err = "glyph " + std::to_string(c) + " is " + std::to_string(g.width) + " pixels wide; at most 255";
            ok = false;
            break;
        }
        if (g.width == 0) continue;
        // A space: width, no pixels.
        if (std::find(r.lit.begin(), r.lit.end(), 1) == r.lit.end()) continue;
        g.height = r.rows;
        g.y_offset = line_top - r.top;
        g.pixels.assign(size_t(g.width) * size_t(g.height), 0);
        for (int y = 0; y < r.rows; y++)
            for (int x = 0; x < r.cols; x++)
                if (r.lit[size_t(y) * r.cols + x]) g.pixels[size_t(y) * g.width + size_t(x + r.left - x0)] = uint8_t(opt.colour);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

}  // namespace qorfont
