// Process-structure instructions of the interpreter, run out of line on
// the global machine state (`ip` at the first operand word).
#pragma once

#include <cstdint>

#include "runtime/interpreter.h"

namespace qor {

void op_callp();
void op_clone();
// Return true to continue in the caller, false to go back to the scheduler.
bool op_frame(bool with_percent, int32_t percent);
bool op_return(bool with_value);
void op_params();
void op_param();
void op_paraml();
void op_unit_param(int width);  // BPARAM (1), WPARAM (2)
void op_sparam();
void op_privdata();
void op_import();

// Instruction being executed, named in fault lines.
extern int32_t op_at;

// Word `off` of record `p`, checked against the game's memory: record
// links are plain words the game can overwrite.
inline int32_t& rec(int64_t p, int32_t off) { return checked_word(p + off, op_at); }

}  // namespace qor
