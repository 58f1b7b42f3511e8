// The string built-ins: helpers they share and the case tables.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

// Case tables: the entry of a byte is its converted form, or a space when
// the byte is left as it is. `strupper` also folds the accented letters of
// the game's 8-bit character set to their plain capitals.
using CaseTable = std::array<uint8_t, 256>;
extern const CaseTable strupper;
extern const CaseTable strlower;

// A string variable the built-ins may write: its first word and how many
// characters it holds at most (the capacity word's low 20 bits plus one).
struct StringVariable {
    int32_t word;
    int64_t capacity;
};

// Checks that `dest` is a string variable: the word before it is a
// capacity word and its storage lies inside the game's memory. Otherwise
// raises error 164 and returns false (the caller then leaves everything
// untouched).
bool string_variable(int32_t dest, StringVariable& out);

// The word of the built-in call being run, for fault lines.
int32_t builtin_at();

}  // namespace qor
