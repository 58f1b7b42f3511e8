// The fetch loop. It is the hottest code of the runtime: the machine state
// lives in locals, dispatch is a computed goto through a 256-entry table,
// and every access the game controls is guarded by one unsigned compare
// against `mem_limit` (the image, the fixed areas and the malloc arena lie
// below it). Value-stack pushes and pops check the stack bounds. Process
// structure instructions (calls, yields, returns) are out of line.
#include "runtime/interpreter.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/dispatch.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/opcodes.h"
#include "runtime/process_ops.h"
#include "runtime/ready_queue.h"
#include "runtime/scheduler.h"
#include "runtime/strings.h"
#include "runtime/watchdog.h"

namespace qor {

#ifdef QORVANE_TRACING_INTERPRETER
// The traced build (runtime/interpreter_traced.cpp): the reference loop
// below, under its own name, telling the tracer of every instruction. It
// always dispatches through the table and counts nothing.
#define QORVANE_PLAIN_INTERPRETER
#define nucleo_exec nucleo_exec_traced
#undef QORVANE_SWITCH_DISPATCH
#undef QORVANE_COUNT_INSTRUCTIONS
#endif
#ifdef QORVANE_PLAIN_INTERPRETER
// The reference build of this file (tests/runtime/interpreter_plain.cpp):
// the same loop under another name, without the fused sequences; the
// globals and fault helpers come from the shipped build.
#ifndef nucleo_exec
#define nucleo_exec nucleo_exec_plain
#endif
#else
void (*nucleo_exec_run)() = nucleo_exec;

int32_t pila[PILA_SIZE];
int32_t sp = 0;
int32_t ip = 0;
int32_t id = 0;
int32_t id2 = 0;
int32_t ide = 0;
int32_t id_max = 0;
int32_t inicio_privadas = 0;
int32_t nstring = 0;
int32_t procesos = 0;

void interp_fault(const char* what, int32_t at) {
    const char* name = nullptr;
    if (valid_word(at)) name = opcode_info(uint32_t(mem[at])).name;
    fatal_message("%s (%s at word %d).", what, name ? name : "instruction", at);
}

void address_fault(int64_t address, int32_t at) {
    char what[96];
    std::snprintf(what, sizeof what, "Address %lld is outside the program's memory",
                  static_cast<long long>(address));
    interp_fault(what, at);
}

#ifdef QORVANE_COUNT_INSTRUCTIONS
// Benchmark builds count the instructions they run and report the total
// on standard error at exit.
static uint64_t executed_instructions = 0;
static void report_instructions() {
    std::fprintf(stderr, "instructions executed: %llu\n", static_cast<unsigned long long>(executed_instructions));
}
static const int report_registered = std::atexit(report_instructions);
#endif

#ifdef QORVANE_FUZZING
int64_t instruction_budget = INT64_MAX;
#endif
#endif  // QORVANE_PLAIN_INTERPRETER

namespace {

// Two consecutive code words as one 64-bit value (the first in the low
// half), to match two instruction words with one compare.
inline uint64_t two_words(const int32_t* w) {
    uint64_t v;
    std::memcpy(&v, w, sizeof v);
    return v;
}
constexpr uint64_t word_pair(uint32_t first, uint32_t second) { return uint64_t(second) << 32 | first; }

inline int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrap_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t wrap_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t shl32(int32_t a, int32_t n) { return int32_t(uint32_t(a) << (n & 31)); }
inline int32_t shr32(int32_t a, int32_t n) { return a >> (n & 31); }
// Division never traps: the quotient of INT_MIN by -1 wraps to INT_MIN and
// its remainder is 0. Division by zero is stopped before these are called.
inline int32_t quot32(int32_t a, int32_t b) { return (b == -1) ? wrap_sub(0, a) : a / b; }
inline int32_t rem32(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }

// Read-modify-write in a byte or 16-bit unit. Returns false on division
// by zero.
inline bool unit_op(int code, uint32_t unit, uint32_t v, uint32_t mask, uint32_t& out) {
    v &= mask;
    switch (code) {
        case 0: out = unit + v; break;
        case 1: out = unit - v; break;
        case 2: out = unit * v; break;
        case 3: if (v == 0) return false; out = unit / v; break;
        case 4: if (v == 0) return false; out = unit % v; break;
        case 5: out = unit & v; break;
        case 6: out = unit | v; break;
        case 7: out = unit ^ v; break;
        case 8: out = unit >> (v & 31); break;
        default: out = unit << (v & 31); break;
    }
    out &= mask;
    return true;
}

}  // namespace

void nucleo_exec() {
    // Codes without an instruction are one-word no-ops.
    static void* table[256];
    static bool table_ready = false;
    if (!table_ready) {
        for (auto& t : table) t = &&op_NOP;
#define QOR_LABEL_SET(code, name, ...) table[code] = &&op_##name;
        QOR_OPCODES(QOR_LABEL_SET)
#undef QOR_LABEL_SET
        table_ready = true;
    }

    int32_t* const M = mem;
    uint8_t* const MB = memb;
    uint16_t* const MW = memw;
    const uint32_t LIM = mem_limit;
    // 64-bit indexes and unsigned addresses: no sign extension in the
    // hot path, and a negative address fails the same compare as a large one.
    // The stack is addressed through a pointer to its top element; the
    // bounds for the checks are kept as pointers too.
    int32_t* const P = pila;
    int32_t* S = P + sp;
    // The bounds for n values are words in memory, set once: a check is a
    // compare with a memory operand, and entering costs nothing.
    static int32_t* low[5];
    static int32_t* high[5];
    if (__builtin_expect(low[0] == nullptr, 0))
        for (int n = 0; n < 5; n++) {
            low[n] = P + n;
            high[n] = P + PILA_SIZE - 1 - n;
        }
    // Stores that land on a record's status, done flag or priority tell the
    // scheduler's pick (see ready_queue.h).
    const uint8_t* const WMAP = ready_watch;
    int64_t ipl = ip;
    uint32_t idl = uint32_t(id);
    int32_t fault_at = 0;
    int64_t bad = 0;

#ifdef QORVANE_COUNT_INSTRUCTIONS
#define COUNT() (executed_instructions++)
#elif defined(QORVANE_FUZZING)
#define COUNT() \
    if (__builtin_expect(--instruction_budget < 0, 0)) { fault_at = int32_t(ipl); goto budget_spent; }
#else
#define COUNT() ((void)0)
#endif
#ifdef QORVANE_FUZZING
// A built-in may walk a megabyte-long string: it is charged as many
// instructions, so the budget bounds the work of a run, not just its steps.
#define CHARGE_BUILTIN() (instruction_budget -= BUILTIN_CHARGE)
#else
#define CHARGE_BUILTIN() ((void)0)
#endif
// A fused sequence of n instructions counts as n: the dispatch counted
// the first. Under a budget it runs fused only when the budget covers it
// all, so a spent budget stops at the same instruction either way.
#ifdef QORVANE_COUNT_INSTRUCTIONS
#define FUSED_FITS(n) true
#define FUSED_COUNT(n) (executed_instructions += (n) - 1)
#elif defined(QORVANE_FUZZING)
#define FUSED_FITS(n) (instruction_budget >= (n) - 1)
#define FUSED_COUNT(n) (instruction_budget -= (n) - 1)
#else
#define FUSED_FITS(n) true
#define FUSED_COUNT(n) ((void)0)
#endif
#ifdef QORVANE_TRACING_INTERPRETER
// The tracer sees each instruction before it runs, with the stack as the
// instruction finds it.
#define TRACE_STEP() trace_step(int32_t(ipl), int32_t(S - P), int32_t(idl))
#else
#define TRACE_STEP() ((void)0)
#endif
#ifdef QORVANE_SWITCH_DISPATCH
    // One central switch, for comparison in the benchmarks.
#define DISPATCH() goto dispatch
#else
#define DISPATCH() \
    do {           \
        COUNT();   \
        TRACE_STEP(); \
        goto* table[uint32_t(M[ipl++]) & 0xFFu]; \
    } while (0)
#endif
#define AT() int32_t(ipl - 1)
#define NEED(n) \
    if (__builtin_expect(S < low[n], 0)) { fault_at = AT(); goto underflow; }
#define ROOM(n) \
    if (__builtin_expect(S > high[n], 0)) { fault_at = AT(); goto overflow; }
#define CHK(a) \
    if (__builtin_expect(uint32_t(a) >= LIM, 0)) { bad = int32_t(a); fault_at = AT(); goto bad_address; }
// `a` is below LIM here (checked before the store).
#define WATCH(a) \
    if (__builtin_expect(WMAP[a] != 0, 0)) ready_touch_word(uint32_t(a));
#define SYNC() (ip = int32_t(ipl), sp = int32_t(S - P), id = int32_t(idl))
#define RELOAD() (ipl = ip, S = P + sp, idl = uint32_t(id))
#define BINOP(expr)                 \
    NEED(2) {                       \
        int32_t s = S[-1];     \
        int32_t t = S[0];         \
        *--S = (expr);          \
    }                               \
    DISPATCH();
#define DIVOP(fn)                   \
    NEED(2) {                       \
        int32_t t = S[0];         \
        if (t == 0) { fault_at = AT(); goto div_zero; } \
        S[-1] = fn(S[-1], t); \
        S--;                      \
    }                               \
    DISPATCH();
#define SETOP(expr)                 \
    NEED(2) {                       \
        uint32_t a = uint32_t(S[-1]);     \
        int32_t t = S[0];         \
        CHK(a);                     \
        int32_t s = M[a];           \
        *--S = M[a] = (expr);   \
        WATCH(a);                   \
    }                               \
    DISPATCH();
#define DIVSETOP(fn)                \
    NEED(2) {                       \
        uint32_t a = uint32_t(S[-1]);     \
        int32_t t = S[0];         \
        CHK(a);                     \
        if (t == 0) { fault_at = AT(); goto div_zero; } \
        *--S = M[a] = fn(M[a], t); \
        WATCH(a);                   \
    }                               \
    DISPATCH();
// Every jump taken (loops jump back) looks at the watchdog's flag.
#define JUMP_TO(target)             \
    {                               \
        uint32_t tgt = uint32_t(target); \
        if (__builtin_expect(tgt >= LIM, 0)) { bad = int32_t(tgt); fault_at = AT(); goto bad_jump; } \
        ipl = tgt;                  \
        if (__builtin_expect(watchdog_due.load(std::memory_order_relaxed), 0)) goto watchdog; \
    }

#ifdef QORVANE_SWITCH_DISPATCH
dispatch:
    COUNT();
    switch (uint32_t(M[ipl++]) & 0xFFu) {
#define QOR_CASE(code, name, ...)  \
    case code:                    \
        goto op_##name;
        QOR_OPCODES(QOR_CASE)
#undef QOR_CASE
        default:
            goto op_NOP;
    }
#else
    DISPATCH();
#endif

op_NOP:
    DISPATCH();

    // Fused sequences: an instruction looks at the words that follow it
    // and, when they are exactly the commonest continuations, runs them
    // all in one step. The code is read as it stands, so a game that
    // rewrites its code is followed at once. A fused step takes place only
    // when no part of it could fault (stack room, addresses) and its store
    // cannot rewrite the sequence itself; otherwise the instructions run
    // one by one and stop where they would. Values left above the top of
    // the stack are the ones the single steps leave.
op_PUSH:
#ifndef QORVANE_PLAIN_INTERPRETER
    // PUSH g; PUSHL x; ADDSET; POP: add a local to a word.
    if (M[ipl + 1] == OP_PUSHL && two_words(M + ipl + 3) == word_pair(OP_ADDSET, OP_POP) && S <= high[2] &&
        FUSED_FITS(4)) {
        uint32_t a = uint32_t(M[ipl]);
        uint32_t b = uint32_t(wrap_add(int32_t(idl), M[ipl + 2]));
        // Both below LIM when their bitwise or is (a few pairs near the
        // top fail it and take the single steps).
        if ((a | b) < LIM && a != uint64_t(ipl + 4)) {
            FUSED_COUNT(4);
            int32_t v = M[b];
            int32_t r = wrap_add(M[a], v);
            M[a] = r;
            S[1] = r;
            S[2] = v;
            ipl += 5;
            WATCH(a);
            DISPATCH();
        }
    }
    // PUSH g; INCPRE; POP: add 1 to a word.
    if (two_words(M + ipl + 1) == word_pair(OP_INCPRE, OP_POP) && S <= high[1] && FUSED_FITS(3)) {
        uint32_t a = uint32_t(M[ipl]);
        if (a < LIM && a != uint64_t(ipl + 2)) {
            FUSED_COUNT(3);
            int32_t r = wrap_add(M[a], 1);
            M[a] = r;
            S[1] = r;
            ipl += 3;
            WATCH(a);
            DISPATCH();
        }
    }
#endif
    ROOM(1);
    *++S = M[ipl++];
    DISPATCH();
op_PUSH2:
    ROOM(2);
    S[1] = M[ipl];
    S[2] = M[ipl + 1];
    S += 2;
    ipl += 2;
    DISPATCH();
op_PUSH3:
    ROOM(3);
    S[1] = M[ipl];
    S[2] = M[ipl + 1];
    S[3] = M[ipl + 2];
    S += 3;
    ipl += 3;
    DISPATCH();
op_PUSH4:
    ROOM(4);
    S[1] = M[ipl];
    S[2] = M[ipl + 1];
    S[3] = M[ipl + 2];
    S[4] = M[ipl + 3];
    S += 4;
    ipl += 4;
    DISPATCH();
op_PUSHID:
    ROOM(1);
    *++S = int32_t(idl);
    DISPATCH();
op_POP:
    NEED(1);
    S--;
    DISPATCH();

op_OR: BINOP(s | t)
op_XOR: BINOP(s ^ t)
op_AND: BINOP(s & t)
op_EQ: BINOP(s == t)
op_NE: BINOP(s != t)
op_GT: BINOP(s > t)
op_LT: BINOP(s < t)
op_LE: BINOP(s <= t)
op_GE: BINOP(s >= t)
op_ADD: BINOP(wrap_add(s, t))
op_SUB: BINOP(wrap_sub(s, t))
op_MUL: BINOP(wrap_mul(s, t))
op_SHR: BINOP(shr32(s, t))
op_SHL: BINOP(shl32(s, t))
op_QUOT: DIVOP(quot32)
op_REM: DIVOP(rem32)

op_NEG:
    NEED(1);
    S[0] = wrap_sub(0, S[0]);
    DISPATCH();
op_NOT:
    NEED(1);
    S[0] = ~S[0];
    DISPATCH();
op_ADDI:
    NEED(1);
    S[0] = wrap_add(S[0], M[ipl++]);
    DISPATCH();
op_SUBI:
    NEED(1);
    S[0] = wrap_sub(S[0], M[ipl++]);
    DISPATCH();
op_MULI:
    NEED(1);
    S[0] = wrap_mul(S[0], M[ipl++]);
    DISPATCH();
op_QUOTI: {
    NEED(1);
    int32_t n = M[ipl];
    if (n == 0) { fault_at = AT(); goto div_zero; }
    S[0] = quot32(S[0], n);
    ipl++;
    DISPATCH();
}

op_LOAD: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    S[0] = M[a];
    DISPATCH();
}
op_PUSHG: {
    ROOM(1);
    uint32_t a = uint32_t(M[ipl]);
    CHK(a);
    *++S = M[a];
    ipl++;
    DISPATCH();
}
op_PUSHLADDR:
#ifndef QORVANE_PLAIN_INTERPRETER
    // PUSHLADDR x; INCPRE; POP: add 1 to a local.
    if (two_words(M + ipl + 1) == word_pair(OP_INCPRE, OP_POP) && S <= high[1] && FUSED_FITS(3)) {
        uint32_t a = uint32_t(wrap_add(int32_t(idl), M[ipl]));
        if (a < LIM && a != uint64_t(ipl + 2)) {
            FUSED_COUNT(3);
            int32_t r = wrap_add(M[a], 1);
            M[a] = r;
            S[1] = r;
            ipl += 3;
            WATCH(a);
            // A loop's step is followed by its jump back (read after the
            // store, which may have rewritten it).
            if (M[ipl] == OP_JMP && FUSED_FITS(2)) {
                FUSED_COUNT(2);
                ipl++;
                JUMP_TO(M[ipl]);
            }
            DISPATCH();
        }
    }
#endif
    ROOM(1);
    *++S = wrap_add(int32_t(idl), M[ipl++]);
    DISPATCH();
op_PUSHL: {
#ifndef QORVANE_PLAIN_INTERPRETER
    // PUSHL x; PUSH c; LT; JF L: a loop's test of a local against a
    // constant.
    if (M[ipl + 1] == OP_PUSH && two_words(M + ipl + 3) == word_pair(OP_LT, OP_JF) && S <= high[2] &&
        FUSED_FITS(4)) {
        uint32_t a = uint32_t(wrap_add(int32_t(idl), M[ipl]));
        if (a < LIM) {
            FUSED_COUNT(4);
            int32_t c = M[ipl + 2];
            int32_t r = M[a] < c;
            S[1] = r;
            S[2] = c;
            ipl += 6;  // past JF's operand
            if (!r) {
                ipl--;  // at JF's operand: a fault names JF
                JUMP_TO(M[ipl]);
            }
            DISPATCH();
        }
    }
#endif
    ROOM(1);
    uint32_t a = uint32_t(wrap_add(int32_t(idl), M[ipl]));
    CHK(a);
    *++S = M[a];
    ipl++;
    DISPATCH();
}
op_ADDID:
    NEED(1);
    S[0] = wrap_add(S[0], idl);
    DISPATCH();
op_LOADL: {
    NEED(1);
    uint32_t a = uint32_t(wrap_add(int32_t(idl), S[0]));
    CHK(a);
    S[0] = M[a];
    DISPATCH();
}
op_INDEX: {
    NEED(2);
    uint32_t a = uint32_t(wrap_add(S[-1], S[0]));
    CHK(a);
    *--S = M[a];
    DISPATCH();
}
op_LOADI: {
    NEED(1);
    uint32_t a = uint32_t(wrap_add(S[0], M[ipl]));
    CHK(a);
    S[0] = M[a];
    ipl++;
    DISPATCH();
}
op_INDEXSCALE:
    NEED(2);
    S[-1] = wrap_add(S[-1], wrap_mul(S[0], M[ipl++]));
    S--;
    DISPATCH();
op_ASSIGN: {
    NEED(2);
    uint32_t a = uint32_t(S[-1]);
    CHK(a);
    M[a] = S[0];
    WATCH(a);
    S[-1] = S[0];
    S--;
    DISPATCH();
}
op_ASSIGNPOP: {
    NEED(2);
    uint32_t a = uint32_t(S[-1]);
    CHK(a);
    M[a] = S[0];
    WATCH(a);
    S -= 2;
    DISPATCH();
}
op_STOREI: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    M[a] = M[ipl++];
    WATCH(a);
    S--;
    DISPATCH();
}
op_INCPRE: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    S[0] = M[a] = wrap_add(M[a], 1);
    WATCH(a);
    DISPATCH();
}
op_DECPRE: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    S[0] = M[a] = wrap_sub(M[a], 1);
    WATCH(a);
    DISPATCH();
}
op_INCPOST: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    S[0] = M[a];
    M[a] = wrap_add(M[a], 1);
    WATCH(a);
    DISPATCH();
}
op_DECPOST: {
    NEED(1);
    uint32_t a = uint32_t(S[0]);
    CHK(a);
    S[0] = M[a];
    M[a] = wrap_sub(M[a], 1);
    WATCH(a);
    DISPATCH();
}
op_ADDSET: SETOP(wrap_add(s, t))
op_SUBSET: SETOP(wrap_sub(s, t))
op_MULSET: SETOP(wrap_mul(s, t))
op_ANDSET: SETOP(s & t)
op_ORSET: SETOP(s | t)
op_XORSET: SETOP(s ^ t)
op_SHRSET: SETOP(shr32(s, t))
op_SHLSET: SETOP(shl32(s, t))
op_QUOTSET: DIVSETOP(quot32)
op_REMSET: DIVSETOP(rem32)

    // Byte and 16-bit views: (w, k) addresses byte 4w + k or unit 2w + k.
#define UNIT_ADDR(scale, limit_scale)                                   \
    int64_t ua = int64_t(S[-1]) * (scale) + S[0];                \
    if (__builtin_expect(uint64_t(ua) >= uint64_t(LIM) * (limit_scale), 0)) { \
        bad = ua; fault_at = AT(); goto bad_unit;                       \
    }
#define UNIT_LOAD(VIEW, scale)   \
    NEED(2) {                    \
        UNIT_ADDR(scale, scale)  \
        *--S = VIEW[ua];     \
    }                            \
    DISPATCH();
#define UNIT_ASSIGN(VIEW, scale, mask)       \
    NEED(3) {                                \
        S--;                               \
        UNIT_ADDR(scale, scale)              \
        uint32_t v = uint32_t(S[1]) & (mask); \
        VIEW[ua] = v;    \
        WATCH(ua / (scale));          \
        *--S = int32_t(v);               \
    }                                        \
    DISPATCH();
#define UNIT_STEP(VIEW, scale, mask, delta, post) \
    NEED(2) {                                     \
        UNIT_ADDR(scale, scale)                   \
        uint32_t old = VIEW[ua];                  \
        uint32_t nv = (old + uint32_t(delta)) & (mask); \
        VIEW[ua] = nv;        \
        WATCH(ua / (scale));          \
        *--S = int32_t((post) ? old : nv);    \
    }                                             \
    DISPATCH();
#define UNIT_SET(VIEW, scale, mask, code)         \
    NEED(3) {                                     \
        S--;                                    \
        UNIT_ADDR(scale, scale)                   \
        uint32_t nv;                              \
        if (!unit_op(code, VIEW[ua], uint32_t(S[1]), mask, nv)) { fault_at = AT(); goto div_zero; } \
        VIEW[ua] = nv;        \
        WATCH(ua / (scale));          \
        *--S = int32_t(nv);                   \
    }                                             \
    DISPATCH();

op_BLOAD: UNIT_LOAD(MB, 4)
op_BASSIGN: UNIT_ASSIGN(MB, 4, 0xFFu)
op_BINCPRE: UNIT_STEP(MB, 4, 0xFFu, 1, false)
op_BINCPOST: UNIT_STEP(MB, 4, 0xFFu, 1, true)
op_BDECPRE: UNIT_STEP(MB, 4, 0xFFu, -1, false)
op_BDECPOST: UNIT_STEP(MB, 4, 0xFFu, -1, true)
op_BADDSET: UNIT_SET(MB, 4, 0xFFu, 0)
op_BSUBSET: UNIT_SET(MB, 4, 0xFFu, 1)
op_BMULSET: UNIT_SET(MB, 4, 0xFFu, 2)
op_BQUOTSET: UNIT_SET(MB, 4, 0xFFu, 3)
op_BREMSET: UNIT_SET(MB, 4, 0xFFu, 4)
op_BANDSET: UNIT_SET(MB, 4, 0xFFu, 5)
op_BORSET: UNIT_SET(MB, 4, 0xFFu, 6)
op_BXORSET: UNIT_SET(MB, 4, 0xFFu, 7)
op_BSHRSET: UNIT_SET(MB, 4, 0xFFu, 8)
op_BSHLSET: UNIT_SET(MB, 4, 0xFFu, 9)
op_WLOAD: UNIT_LOAD(MW, 2)
op_WASSIGN: UNIT_ASSIGN(MW, 2, 0xFFFFu)
op_WINCPRE: UNIT_STEP(MW, 2, 0xFFFFu, 1, false)
op_WINCPOST: UNIT_STEP(MW, 2, 0xFFFFu, 1, true)
op_WDECPRE: UNIT_STEP(MW, 2, 0xFFFFu, -1, false)
op_WDECPOST: UNIT_STEP(MW, 2, 0xFFFFu, -1, true)
op_WADDSET: UNIT_SET(MW, 2, 0xFFFFu, 0)
op_WSUBSET: UNIT_SET(MW, 2, 0xFFFFu, 1)
op_WMULSET: UNIT_SET(MW, 2, 0xFFFFu, 2)
op_WQUOTSET: UNIT_SET(MW, 2, 0xFFFFu, 3)
op_WREMSET: UNIT_SET(MW, 2, 0xFFFFu, 4)
op_WANDSET: UNIT_SET(MW, 2, 0xFFFFu, 5)
op_WORSET: UNIT_SET(MW, 2, 0xFFFFu, 6)
op_WXORSET: UNIT_SET(MW, 2, 0xFFFFu, 7)
op_WSHRSET: UNIT_SET(MW, 2, 0xFFFFu, 8)
op_WSHLSET: UNIT_SET(MW, 2, 0xFFFFu, 9)

op_JMP:
    JUMP_TO(M[ipl]);
    DISPATCH();
op_JF:
    NEED(1);
    if (*S-- & 1) {
        ipl++;
    } else {
        JUMP_TO(M[ipl]);
    }
    DISPATCH();
op_CASE:
    NEED(2);
    S--;
    if (S[0] != S[1]) {
        JUMP_TO(M[ipl]);
    } else {
        ipl++;
    }
    DISPATCH();
op_CASERANGE: {
    NEED(3);
    int32_t u = S[-2], lo = S[-1], hi = S[0];
    S -= 2;
    if (lo <= u && u <= hi) {
        ipl++;
    } else {
        JUMP_TO(M[ipl]);
    }
    DISPATCH();
}
op_SKIP:
    ipl++;
    DISPATCH();

    // A built-in that may write anywhere (a string copy, a file read, a
    // signal) has the pick recheck every record; the others cannot change
    // who runs next.
op_CALLB: {
    CHARGE_BUILTIN();
    SYNC();
    uint32_t number = uint32_t(M[ipl]) & 0xFFu;
    function();
    if (builtin_writes_any[number]) ready_touch_all();
    RELOAD();
    DISPATCH();
}
op_CALLBD: {
    CHARGE_BUILTIN();
    SYNC();
    uint32_t number = uint32_t(M[ipl]) & 0xFFu;
    function();
    if (builtin_writes_any[number]) ready_touch_all();
    RELOAD();
    NEED(1);
    S--;
    DISPATCH();
}
op_IMPORT:
    SYNC();
    op_import();
    RELOAD();
    DISPATCH();

    // Process structure: out of line, on the globals.
op_CALLP:
#ifndef QORVANE_PLAIN_INTERPRETER
    // The usual call, as op_callp makes it, without leaving the loop:
    // every record up to id_end is in use (a chain of calls), so the new
    // record goes right past the end. Any other case (a free record to
    // find, memory or the call stack full, a bad entry, the watchdog's
    // flag) takes the general way.
    {
        uint32_t a = uint32_t(M[ipl]);
        const int32_t step = iloc_len;
        const int32_t n = id_end + step;
        if (__builtin_expect(uint64_t(a) + 2u < LIM && S - P <= CALL_STACK_LIMIT &&
                                 !watchdog_due.load(std::memory_order_relaxed) && records_all_in_use(procesos) &&
                                 n <= imem_max - step,
                             1)) {
            int32_t x = int32_t(idl);
            M[x + L_resume_ip] = int32_t(ipl) + 1;
            id2 = x;
            procesos++;
            id_end = n;
            if (n > id_max) id_max = n;
            fill_call_record(x, n, int32_t(a), AT());
            id = n;
            idl = uint32_t(n);
            ipl = a;
            DISPATCH();
        }
    }
#endif
    SYNC();
    // Calls alone can run for ever too (a tree of nested calls).
    if (__builtin_expect(watchdog_due.load(std::memory_order_relaxed), 0)) watchdog_fire();
    op_callp();
    RELOAD();
    DISPATCH();
op_CLONE:
    SYNC();
    op_clone();
    RELOAD();
    DISPATCH();
op_FRAME:
    SYNC();
    if (!op_frame(false, 0)) return;
    RELOAD();
    DISPATCH();
op_FRAMEP:
    NEED(1);
    SYNC();
    sp = int32_t(S - P) - 1;
    if (!op_frame(true, S[0])) return;
    RELOAD();
    DISPATCH();
op_RET:
    SYNC();
    if (!op_return(false)) return;
    RELOAD();
    DISPATCH();
op_RETV:
    NEED(1);
#ifndef QORVANE_PLAIN_INTERPRETER
    // A function's return into the process that called it, as op_return
    // makes it, without leaving the loop; other returns take the general way.
    {
        const int32_t* r = M + idl;
        int64_t base = int64_t(r[L_param_cursor]) - r[L_param_count];
        int32_t y = r[L_caller_id];
        if (__builtin_expect(uint64_t(base) < uint64_t(PILA_SIZE) && (y & 1) &&
                                 uint64_t(uint32_t(y)) + uint32_t(iloc_len) <= LIM,
                             1)) {
            int32_t v = *S;
            S = P + base;
            *S = v;
            // The globals ip and sp are left behind: everything that reads
            // them from here on starts with a SYNC.
            op_at = AT();
            id = y;
            remove_process(int32_t(idl));
            idl = uint32_t(y);
            uint32_t tgt = uint32_t(M[y + L_resume_ip]);
            if (__builtin_expect(tgt >= LIM, 0)) { bad = int32_t(tgt); fault_at = AT(); goto bad_jump; }
            ipl = tgt;
            DISPATCH();
        }
    }
#endif
    SYNC();
    if (!op_return(true)) return;
    RELOAD();
    DISPATCH();
    // The running process's record is always a valid one: its words are
    // written without a check.
op_TYPE:
    M[idl + L_type_code] = M[ipl];
    inicio_privadas = M[H_PUBLIC_COUNT];
#ifndef QORVANE_PLAIN_INTERPRETER
    // A function's entry, TYPE t; NOP (its mark); PARAMS k, in one step
    // when the record's words it writes (offsets 2 to 6) are not these.
    if (two_words(M + ipl + 1) == word_pair(OP_NOP, OP_PARAMS) && uint32_t(ipl - idl + 2) > 8u &&
        FUSED_FITS(3)) {
        FUSED_COUNT(3);
        int32_t n = M[ipl + 3];
        M[idl + L_param_count] = n;
        int32_t* const cursor_word = M + idl + L_param_cursor;
        int32_t cursor = wrap_add(wrap_sub(int32_t(S - P), n), 1);
        *cursor_word = cursor;
        ipl += 4;
        // The parameters' PARAML x that follow, each a step of this loop
        // with the cursor in a register (its word is still written after
        // each one: the code may lie there). A parameter that would fault
        // is left to the single instruction, which stops there.
        while (M[ipl] == OP_PARAML && FUSED_FITS(2)) {
            uint32_t a = idl + uint32_t(M[ipl + 1]);
            if (uint32_t(cursor) >= uint32_t(PILA_SIZE) || a >= LIM) break;
            FUSED_COUNT(2);
            M[a] = P[cursor];
            WATCH(a);
            *cursor_word = ++cursor;
            ipl += 2;
        }
        DISPATCH();
    }
#endif
    ipl++;
    DISPATCH();
op_PARAMS: {
    int32_t n = M[ipl++];
    M[idl + L_param_count] = n;
    // Wrapping: the count is any word (PARAMS 0x80000000); a cursor out
    // of the stack is refused when a parameter is read.
    M[idl + L_param_cursor] = wrap_add(wrap_sub(int32_t(S - P), n), 1);
    DISPATCH();
}
op_PARAM:
    SYNC();
    op_param();
    RELOAD();
    DISPATCH();
op_PARAML: {
    uint32_t cursor = uint32_t(M[idl + L_param_cursor]);
    if (__builtin_expect(cursor >= uint32_t(PILA_SIZE), 0)) {
        fault_at = AT();
        goto bad_cursor;
    }
    uint32_t a = idl + uint32_t(M[ipl]);
    CHK(a);
    M[a] = P[cursor];
    WATCH(a);
    M[idl + L_param_cursor] = int32_t(cursor + 1);
    ipl++;
    DISPATCH();
}
op_BPARAM:
    SYNC();
    op_unit_param(1);
    RELOAD();
    DISPATCH();
op_WPARAM:
    SYNC();
    op_unit_param(2);
    RELOAD();
    DISPATCH();
op_SPARAM:
    SYNC();
    op_sparam();
    RELOAD();
    DISPATCH();
op_PRIVDATA:
    SYNC();
    op_privdata();
    RELOAD();
    DISPATCH();
op_PRIVSKIP:
    inicio_privadas = wrap_add(inicio_privadas, M[ipl++]);
    DISPATCH();

    // Strings: out of line as well (they copy bytes anyway).
#define STRING_OP(fn, need) \
    NEED(need);             \
    SYNC();                 \
    fn();                   \
    RELOAD();               \
    DISPATCH();
op_SCOPY: STRING_OP(op_scopy, 2)
op_SCAT: STRING_OP(op_scat, 2)
op_SADD: STRING_OP(op_sadd, 2)
op_SSUB: STRING_OP(op_ssub, 2)
op_SSUBSET: STRING_OP(op_ssubset, 2)
op_SPAD: STRING_OP(op_spad, 3)
op_SLEN: STRING_OP(op_slen, 1)
op_SEQ: STRING_OP(op_seq, 2)
op_SNE: STRING_OP(op_sne, 2)
op_SGT: STRING_OP(op_sgt, 2)
op_SLT: STRING_OP(op_slt, 2)
op_SLE: STRING_OP(op_sle, 2)
op_SGE: STRING_OP(op_sge, 2)

watchdog:
    // Ends the game when the person asked to quit; else the loop goes on.
    SYNC();
    watchdog_fire();
    DISPATCH();
underflow:
    interp_fault("Stack underflow: the instruction takes more values than the stack holds", fault_at);
overflow:
    interp_fault("Stack overflow!", fault_at);
bad_address:
    address_fault(bad, fault_at);
bad_jump: {
    char what[80];
    std::snprintf(what, sizeof what, "Jump to %lld, outside the program's memory", static_cast<long long>(bad));
    interp_fault(what, fault_at);
}
bad_unit: {
    char what[96];
    std::snprintf(what, sizeof what, "Byte or 16-bit address %lld is outside the program's memory",
                  static_cast<long long>(bad));
    interp_fault(what, fault_at);
}
div_zero:
    interp_fault("Division by zero", fault_at);
bad_cursor:
    interp_fault("A process record holds a value-stack position out of range", fault_at);
#ifdef QORVANE_FUZZING
budget_spent:
    SYNC();
    interp_fault("Instruction budget spent", fault_at);
#endif
}

#ifdef QORVANE_PLAIN_INTERPRETER
#undef nucleo_exec
#endif

}  // namespace qor
