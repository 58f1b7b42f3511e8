// TrueType / OpenType glyphs rendered by FreeType into a FontData.
#pragma once

#include <string>

#include "tools/font/font_data.h"

namespace qorfont {

struct TrueTypeOptions {
    int pixel_size = 16;  // FreeType's pixel size (the em height)
    int threshold = 0;    // 0: FreeType's monochrome renderer; 1..255: grey level from which a pixel is lit
    int colour = 15;      // colour of lit pixels
    int first = 32, last = 126;  // character codes taken
};

// Renders every code of the range that the face maps to a glyph. Codes
// are read as code page 437. The text line's top is the highest row any
// glyph reaches (at least the face's ascender), so no y_offset is
// negative. On failure `err` says why.
bool font_from_truetype(const std::string& path, const TrueTypeOptions& opt, FontData& out, std::string& err);

}  // namespace qorfont
