/*
 * Converts between a paletted picture and FontData in both directions, following the grid layout
 * described in sheet.h. font_from_sheet works out the cell size and checks it against the FNT
 * limits. It then scans each cell for the bounding box of its non-zero pixels and copies that box
 * into the glyph for the cell's code. sheet_from_font does the reverse, sizing cells to fit every
 * glyph. The palette is copied unchanged in both directions.
 */
#include "tools/font/sheet.h"

#include <algorithm>

#include "graphics/fonts.h"

namespace qorfont {

bool font_from_sheet(const qorgfx::Image& img, const SheetOptions& opt, FontData& out, std::string& err) {
    // A cell size of 0 means a sixteenth of the picture; for example, a 128x64 picture gives 8x4
    // cells.
    const int cw = opt.cell_w ? opt.cell_w : img.width / 16, ch = opt.cell_h ? opt.cell_h : img.height / 16;
    if (cw < 1 || ch < 1) {
        err = "the picture is too small for a grid of 16 cells a row";
        return false;
    }
    if (cw > qor::FNT_MAX_WIDTH) {
        err = "cells are at most 255 pixels wide";
        return false;
    }
    if (ch > qor::FNT_MAX_HEIGHT) {
        err = "cells are at most 4096 pixels tall";
        return false;
    }
    // A picture with a single row may hold fewer than 16 cells, but a picture with several rows
    // must be full width, because otherwise the codes of later rows would not match their cells.
    const int columns = std::min(16, img.width / cw), rows = img.height / ch;
    if (columns < 16 && rows > 1) {
        err = "the picture is narrower than 16 cells of " + std::to_string(cw) + " pixels";
        return false;
    }
    out.palette = img.palette;
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < columns; col++) {
            const int code = opt.first + 16 * row + col;
            // A large opt.first can push cells past code 255, and those cells are skipped rather
            // than wrapped.
            if (code < 0 || code > 255) continue;
            auto px = [&](int x, int y) { return img.pixels[size_t(row * ch + y) * img.width + size_t(col * cw + x)]; };
            // The bounds start inverted, so x1 stays -1 when the cell has no ink at all.
            int x0 = cw, x1 = -1, y0 = ch, y1 = -1;
            for (int y = 0; y < ch; y++)
                for (int x = 0; x < cw; x++)
                    if (px(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            GlyphData& g = out.glyphs[code];
            g = GlyphData{};
            if (x1 < 0) {
                // An empty cell in fixed mode becomes a blank glyph with the cell's width, zero
                // height and no pixels.
                if (opt.fixed) g.width = cw;
                continue;
            }
            if (opt.fixed) x0 = 0, x1 = cw - 1;
            // The proportional width is the ink width plus one column; for example, ink in columns
            // 2..5 gives width 5, and the extra column stays colour 0 as spacing.
            g.width = opt.fixed ? cw : std::min(x1 - x0 + 2, qor::FNT_MAX_WIDTH);
            g.height = y1 - y0 + 1;
            g.y_offset = y0;
            g.pixels.assign(size_t(g.width) * size_t(g.height), 0);
            for (int y = y0; y <= y1; y++)
                for (int x = x0; x <= x1; x++) g.pixels[size_t(y - y0) * g.width + size_t(x - x0)] = px(x, y);
        }
    return true;
}

qorgfx::Image sheet_from_font(const FontData& font, int& cell_w, int& cell_h) {
    // Starting at top 0, bottom 1 and widest 1 keeps each cell at least 1x1 even for an empty
    // font; a negative y_offset raises top above row 0.
    int top = 0, bottom = 1, widest = 1;
    for (const GlyphData& g : font.glyphs) {
        widest = std::max(widest, g.width);
        if (g.height > 0) top = std::min(top, g.y_offset), bottom = std::max(bottom, g.y_offset + g.height);
    }
    cell_w = widest;
    cell_h = bottom - top;
    qorgfx::Image img;
    img.width = 16 * cell_w;
    img.height = 16 * cell_h;
    img.pixels.assign(size_t(img.width) * size_t(img.height), 0);
    img.palette = font.palette;
    for (int c = 0; c < 256; c++) {
        const GlyphData& g = font.glyphs[c];
        // Subtracting top shifts every glyph down by the same amount; for example, with top -2, a
        // glyph at y_offset 0 is drawn 2 rows below its cell's top.
        const int ox = (c % 16) * cell_w, oy = (c / 16) * cell_h + g.y_offset - top;
        for (int y = 0; y < g.height; y++)
            for (int x = 0; x < g.width; x++)
                img.pixels[size_t(oy + y) * img.width + size_t(ox + x)] = g.pixels[size_t(y) * g.width + x];
    }
    return img;
}

}  // namespace qorfont
