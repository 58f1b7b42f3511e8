// One palette for a set of graphs (all the graphs of an FPG, or the one
// graph of a conversion), and every graph's pixels moved onto it.
//
// Colour 0 is transparent and no opaque pixel ever takes it:
// - in a picture with a palette (MAP, PCX, FPG, BMP of 1 to 8 bits) the
//   pixels of index 0 are transparent and every other index is opaque;
// - in a true-colour picture (PNG, BMP of 16 to 32 bits, 24-bit PCX) a
//   pixel whose alpha is below OPAQUE_ALPHA is transparent, every other
//   pixel is opaque and keeps its colour (alpha is not blended: an 8-bit
//   graph has no partial transparency).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/gfx/image.h"

namespace qorgfx {

constexpr int OPAQUE_ALPHA = 128;

struct PaletteOutcome {
    std::vector<size_t> moved;  // graphs whose pixels were moved to another palette's colours
    bool made = false;          // the palette was made from the graphs' colours
    int colours = 0;            // how many colours it has then (1..255)
};

// Settles `palette` for `images` and rewrites each image's pixels and
// palette to it, clearing any RGBA pixels:
// - `forced` (a palette file) is taken as it is;
// - otherwise, when every image carries the same palette, that one is kept
//   and no pixel changes;
// - otherwise a palette is made from all the images' opaque colours: the
//   colours themselves when there are at most 255 of them, else 255 chosen
//   by the quantiser. Colours are 6-bit, as the runtime shows them.
// Pixels are moved to the nearest colour (squared distance, lowest index
// on ties) among colours 1..255. False with `err` when quantising fails.
bool settle_palette(const std::vector<Image*>& images, const std::array<uint8_t, 768>* forced,
                    std::array<uint8_t, 768>& palette, PaletteOutcome& outcome, std::string& err);

}  // namespace qorgfx
