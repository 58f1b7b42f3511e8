// The bytecode interpreter: machine state and `nucleo_exec`.
#pragma once

#include <cstdint>

#include "runtime/memory.h"

namespace qor {

constexpr int32_t PILA_SIZE = 2624;
constexpr int32_t CALL_STACK_LIMIT = 2048;  // process calls refused above this

extern int32_t pila[PILA_SIZE];
extern int32_t sp;    // index of the top of `pila`; 0 = empty
extern int32_t ip;    // word index of the next word to read
extern int32_t id;    // process whose code runs
extern int32_t id2;   // creator during a process call or clone
extern int32_t ide;   // process picked by the scheduler
extern int32_t id_max;
extern int32_t inicio_privadas;
extern int32_t nstring;
extern int32_t procesos;

// Runs the process described by `id`, `ip`, `sp` until its chain of calls
// yields or ends.
void nucleo_exec();

// What the frame cycle runs: `nucleo_exec`, the traced loop while a trace
// is written (runtime/tracer.h), or the differential check's plain
// reference (the same loop, nothing fused).
extern void (*nucleo_exec_run)();

#ifdef QORVANE_FUZZING
// Fuzzing builds only: instructions left to run. When it is spent the run
// stops with a fault, so random bytecode always ends.
extern int64_t instruction_budget;
constexpr int64_t BUILTIN_CHARGE = 500;  // instructions a built-in call costs
#endif

// A fault of the running bytecode (bad address, stack over- or underflow,
// division by zero, bad jump): prints what happened, naming the
// instruction at word `at`, and ends with status 26.
[[noreturn]] void interp_fault(const char* what, int32_t at);
[[noreturn]] void address_fault(int64_t address, int32_t at);

// Word `w` of the image, stopping with a fault naming the instruction at
// `at` when `w` is outside the game's reach.
inline int32_t& checked_word(int64_t w, int32_t at) {
    if (__builtin_expect(uint64_t(w) >= mem_limit, 0)) address_fault(w, at);
    return mem[w];
}

}  // namespace qor
