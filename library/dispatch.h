// Built-in dispatch: `CALLB` and `CALLBD` hand over here with `ip` at the
// word that holds the built-in number.
#pragma once

namespace qor {

void function();

#ifdef QORVANE_FUZZING
// Fuzzing builds only: when set, a built-in whose number it refuses is
// skipped like an unknown number. Random bytecode can write any call into
// its own code; the harness keeps it away from files and the host.
extern bool (*builtin_filter)(int number);
#endif

}  // namespace qor
