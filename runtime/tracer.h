// The instruction trace: one line for every instruction a game runs and
// one for every built-in it calls, for game makers watching their game.
//
// The shipped fetch loop knows nothing of it. A second build of the same
// loop (runtime/interpreter_traced.cpp, nothing fused) calls trace_step()
// before every instruction; start-up makes the frame cycle run that build
// instead when QORVANE_TRACE names a file (see trace_settings.h).
//
// Lines, fields separated by one space (docs/reference.md, "The trace"):
//   F<frame> P<process> <type> @<address> <file:line> <INSTRUCTION operands> ; [<depth>] <values>
//   F<frame> P<process> <type> @<address> <file:line> <builtin>(<arguments>) -> <result>
// <type> is the process's block name when the line map gives one, else
// its type code; <file:line> is "-" without a map. The values are the top
// of the value stack before the instruction runs, the topmost last.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qor {

// The traced fetch loop: `nucleo_exec` with a call to trace_step() before
// every instruction.
void nucleo_exec_traced();

struct TraceFilter {
    int64_t from = 0, to = INT64_MAX;  // word addresses of the instruction, inclusive
    int32_t type = -1;                 // only processes of this type code; -1: all
};

// Starts tracing into `file` (already open for writing; the tracer gives
// it a large buffer and owns it from now on). Source lines and type names
// come from the line map when the program has one, so the program must be
// loaded first.
void trace_begin(FILE* file, const char* path, const TraceFilter& filter);

// The instruction at word `at` is about to run in process `process`, with
// `depth` values on the stack. Also completes the line of a built-in
// called by the instruction before.
void trace_step(int32_t at, int32_t depth, int32_t process);

// Every way out of the runtime calls this (qor_exit): writes the line of
// a built-in that never returned (exit, a run-time error), flushes and
// closes the file. Does nothing when no trace is being written.
void finish_trace();

}  // namespace qor
