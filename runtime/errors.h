// Fatal stops, numbered run-time errors, interpreter faults and the one
// way out of the runtime.
#pragma once

#include <cstdint>

namespace qor {

extern int32_t v_function;   // built-in being executed; -1 silences errors
extern int32_t ignore_errors;
extern int32_t trace_program;
extern int32_t omitidos[128];
extern int32_t nomitidos;

// Ends the process: restores the video mode and keyboard, writes the
// frame dump when one is asked for, returns to the start directory.
[[noreturn]] void qor_exit(int status);

// Null in the runtime. A harness that runs many games in one process
// (the bytecode fuzzer) sets it: qor_exit then calls it first, and it
// must not return (it jumps back into the harness).
extern void (*qor_exit_handler)(int status);

// Fatal stop n: prints "Error: " and its message, exit status 26.
[[noreturn]] void exer(int n);

// Run-time error n. Returns only when the error is silenced.
void e(int n);

// Prints "Error: " + text and ends with status 26. For failures that have
// no number: damaged program files and faults of the running bytecode.
[[noreturn]] void fatal_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Built-in 139.
void bi_ignore_error();

// Debug log writers (append one line to DEBUGSRC.TXT).
constexpr const char* DEBUG_LOG = "DEBUGSRC.TXT";
void debug_text(const char* s);
void debug_number(int n);

}  // namespace qor
