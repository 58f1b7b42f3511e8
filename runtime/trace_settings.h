// What to trace, from the environment:
//   QORVANE_TRACE=file                  a line for every instruction run and
//                                       every built-in called, into `file`
//   QORVANE_TRACE_PROCESS=name|code     only processes of that type (a block
//                                       name from the line map, or the code)
//   QORVANE_TRACE_ADDRESS=FROM-TO       only instructions at word addresses
//                                       FROM..TO, inclusive
// The file is the person's own choice, written where they say, apart from
// the game's files. The program header's trace flag has no part in this:
// a shipped game never starts writing such a file on a player's disk.
//
// A value that cannot be used stops the runtime before the game starts,
// with a line on standard error and status 26: a long run that traces the
// wrong thing, or nothing, helps nobody.
#pragma once

#include <cstdint>

namespace qor {

// "FROM-TO", decimal word addresses, FROM not above TO. Returns nullptr,
// or what is wrong with the text.
const char* parse_trace_range(const char* text, int64_t& from, int64_t& to);

// A type code (decimal, 1 or more), or a block name to look up in the line
// map once the program is loaded (then `code` is -1). Returns nullptr, or
// what is wrong with the text.
const char* parse_trace_process(const char* text, int32_t& code);

// At start-up, before the program is loaded: reads and checks the three
// variables and opens the trace file.
void read_trace_settings();

// Once the program is loaded, before it runs: looks a block name up in the
// line map and, when a trace is asked for, starts it and makes the frame
// cycle run the traced fetch loop.
void start_trace();

}  // namespace qor
