// The plain reference interpreter for the differential check: the
// shipped fetch loop compiled again without its fused sequences, as
// `qor::nucleo_exec_plain`.
#define QORVANE_PLAIN_INTERPRETER
#include "runtime/interpreter.cpp"
