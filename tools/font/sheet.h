// Glyph sheets: a picture holding a font's glyphs in a grid of cells.
//
// Layout: 16 cells a row, cell (column, row) holding character code
// first + 16 * row + column; the cells are `cell_w` x `cell_h` pixels
// from the picture's top-left (by default a sixteenth of the picture's
// width and height). Colour 0 is transparent. Each cell's row 0 is the
// top of the text line.
// - proportional (default): a glyph is the cell's ink, trimmed of empty
//   columns on the left and right and of empty rows above and below (its
//   y_offset is the first row with ink), plus one empty column after it
//   as spacing; an empty cell is a missing glyph, which texts advance by
//   the font's space width;
// - fixed: every glyph is the whole cell width, its rows trimmed the same
//   way; an empty cell is a blank glyph of the cell's width.
#pragma once

#include <string>

#include "tools/font/font_data.h"
#include "tools/gfx/image.h"

namespace qorfont {

struct SheetOptions {
    int cell_w = 0, cell_h = 0;  // 0: a sixteenth of the picture
    int first = 0;               // code of the top-left cell
    bool fixed = false;
};

bool font_from_sheet(const qorgfx::Image& img, const SheetOptions& opt, FontData& out, std::string& err);

// A sheet of all 256 codes for viewing: cells as wide as the widest glyph
// and as tall as the line (from the highest row any glyph reaches), each
// glyph at its cell's left, at its y_offset below the line's top.
// `cell_w`, `cell_h` give the cell size used.
qorgfx::Image sheet_from_font(const FontData& font, int& cell_w, int& cell_h);

}  // namespace qorfont
