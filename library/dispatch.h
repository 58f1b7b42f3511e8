// Built-in dispatch: `CALLB` and `CALLBD` hand over here with `ip` at the
// word that holds the built-in number.
#pragma once

#include <cstdint>

namespace qor {

void function();

// 1 for the built-ins that may write any word of game memory (table column
// `any`), 0 for the others and for numbers without a built-in. Indexed by
// the call's built-in number (0..255).
extern const uint8_t builtin_writes_any[256];

#ifdef QORVANE_FUZZING
// Fuzzing builds only: when set, a built-in whose number it refuses is
// skipped like an unknown number. Random bytecode can write any call into
// its own code; the harness keeps it away from files and the host.
extern bool (*builtin_filter)(int number);
#endif

}  // namespace qor
