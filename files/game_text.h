// Texts the game hands to the file built-ins: copied out of the program
// image with a bound, so a text that runs to the end of memory can never
// lead a host call past it.
#pragma once

#include <cstdint>
#include <string>

namespace qor {

// The text a string value stands for (a value 0..255 is one character).
std::string game_text(int32_t value);

// Turns the backslashes of the game's own text into slashes, in place;
// a character value has no text to change.
void game_text_to_slashes(int32_t value);

// Removes one trailing slash from the game's own text, in place.
void game_text_drop_trailing_slash(int32_t value);

}  // namespace qor
