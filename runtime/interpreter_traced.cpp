// The traced fetch loop, `qor::nucleo_exec_traced`: the shipped loop
// compiled again without its fused sequences (every instruction is a step
// of its own in the trace) and with a call to the tracer before each
// instruction. Start-up selects it only when a trace is asked for.
#define QORVANE_TRACING_INTERPRETER
#include "runtime/tracer.h"
#include "runtime/interpreter.cpp"
