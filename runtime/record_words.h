// Words of process records reached through links the game can overwrite:
// each access is checked and a bad one stops naming the instruction.
#pragma once

#include <cstdint>

#include "runtime/interpreter.h"

namespace qor {

// Instruction being executed, named in fault lines (set by the process
// operations before they follow a link).
extern int32_t op_at;

// Word `off` of record `p`, checked against the game's memory.
inline int32_t& rec(int64_t p, int32_t off) { return checked_word(p + off, op_at); }

}  // namespace qor
