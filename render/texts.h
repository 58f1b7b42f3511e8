// The text layer: up to 255 texts kept on the screen, each a string or an
// integer variable of the game, drawn every frame with its value then.
#pragma once

#include <cstdint>

namespace qor {

constexpr int32_t TEXT_SLOTS = 256;  // slot 0 is never handed out

// One slot of the text table, 14 words.
struct TextSlot {
    int32_t kind;           // 0 string, 1 integer
    int32_t unused1;
    const uint8_t* font;    // font image (an entry of `fonts`); set while in use
    int32_t x, y;           // position given by the game
    int32_t value;          // word index of the string or of the variable
    int32_t alignment;      // 0..8
    int32_t unused8;
    int32_t box_x, box_y, box_w, box_h;  // where it was last drawn; box_w 0 when not
    int32_t unused13;
};
static_assert(sizeof(TextSlot) == 56, "a text slot is 14 words");

// Owned here.
extern TextSlot texto[TEXT_SLOTS];
// Texts are kept as pictures of their own between frames (redrawn when
// their characters or font change) up to this many bytes; longer ones are
// drawn glyph by glyph every frame. Tests lower it to reach both ways.
extern int64_t text_strip_limit;

// Draws one glyph of `width` x `height` pixels with its top-left at (x, y)
// into `copia`, cut to the screen; colour 0 is transparent.
void texc(const uint8_t* pixels, int64_t x, int64_t y, int32_t width, int32_t height);

// The characters a slot shows now: a string in the game's memory, or the
// decimal text of its integer variable written into `digits` (12 bytes).
// Sets `length`; nullptr when the value names no memory of the game.
const uint8_t* text_of_slot(const TextSlot& t, char digits[12], int64_t& length);

// Decimal text of v into `out` (at least 12 bytes); returns its length.
// INT32_MIN is "-2147483648".
int32_t int_text(int32_t v, char* out);

}  // namespace qor
