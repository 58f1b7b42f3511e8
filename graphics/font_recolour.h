// The system font's colours follow the palette: each time a palette is
// installed its lit pixels become the new palette's nearest white and the
// pixel to the right of each lit run its nearest black.
#pragma once

#include <cstdint>

namespace qor {

// Recolours font 0: pixels of colour `old_lit` become `white`, each
// followed (unless at a glyph row's end or another lit pixel) by a `black`
// shadow. Called by nueva_paleta, which then sets `last_c1` = white. The
// fonts subsystem defines it; until then a weak stand-in does nothing.
void recolour_system_font(int32_t old_lit, uint8_t white, uint8_t black);

}  // namespace qor
