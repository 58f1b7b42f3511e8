// String values of the interpreter: a value 0..255 is a character, any
// other value the word index of a zero-terminated byte string. Reads stop
// at the end of the game's memory; writes beyond it stop with a fault.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

struct StringRef {
    const uint8_t* bytes;
    size_t length;
    uint8_t ch[2];  // storage for a character taken as a string
};

// The string a value stands for (a character gives a one-character
// string, character 0 the empty string). `at` names the instruction in
// fault lines.
StringRef string_ref(int32_t value, int32_t at);

inline bool is_char_value(int32_t v) { return uint32_t(v) <= 255u; }

// Writes `length` bytes and a terminating zero at word index `dest`.
void store_string(int32_t dest, const uint8_t* src, size_t length, int32_t at);

// Signed result of comparing two string values as the comparison
// instructions do.
int compare_values(int32_t a, int32_t b, int32_t at);

// The string instructions, on the global machine state.
void op_scopy();
void op_scat();
void op_sadd();
void op_ssub();
void op_ssubset();
void op_spad();
void op_slen();
void op_seq();
void op_sne();
void op_sgt();
void op_slt();
void op_sle();
void op_sge();

}  // namespace qor
