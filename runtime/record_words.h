// Words of process records reached through links the game can overwrite:
// each access is checked and a bad one stops naming the instruction.
#pragma once

#include <cstdint>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"

namespace qor {

// Instruction being executed, named in fault lines (set by the process
// operations before they follow a link).
extern int32_t op_at;

// Word `off` of record `p`, checked against the game's memory.
inline int32_t& rec(int64_t p, int32_t off) { return checked_word(p + off, op_at); }

// All the named words of a record at `p` lie inside the game's memory, so
// one check stands for the checks of every word it reaches.
inline bool named_words_inside(int32_t p) {
    return uint64_t(uint32_t(p)) + uint64_t(FIXED_LOCAL_WORDS) <= uint64_t(mem_limit);
}

}  // namespace qor
