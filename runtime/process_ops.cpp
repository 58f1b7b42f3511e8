#include "runtime/process_ops.h"

#include <cstdio>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/progress.h"
#include "runtime/ready_queue.h"
#include "runtime/scheduler.h"
#include "runtime/strings.h"

namespace qor {

int32_t op_at = 0;

namespace {

// Stack index computed from a process record: the game can overwrite
// those words, so it is checked before it is used.
int32_t stack_index(int64_t v) {
    if (v < 0 || v >= PILA_SIZE) interp_fault("A process record holds a value-stack position out of range", op_at);
    return int32_t(v);
}

[[noreturn]] __attribute__((noinline, cold)) void bad_jump(int32_t a) {
    char what[80];
    std::snprintf(what, sizeof what, "Jump to %d, outside the program's memory", a);
    interp_fault(what, op_at);
}

// One compare: a negative target is a huge unsigned one.
inline int32_t jump_target(int32_t a, int extra = 0) {
    if (__builtin_expect(uint64_t(uint32_t(a)) + uint32_t(extra) >= mem_limit, 0)) bad_jump(a);
    return a;
}

// A caller link (odd: a process to continue in) is a word the game can
// write. The process it names becomes the running one, whose record words
// the interpreter and the built-ins then use without a check, so the whole
// record must lie inside the game's memory, not just the word first read.
int32_t resumed_caller(int32_t y) {
    if (!valid_words(y, iloc_len)) {
        char what[96];
        std::snprintf(what, sizeof what, "A process link names record %d, outside the program's memory", y);
        interp_fault(what, op_at);
    }
    return y;
}

int32_t next_param() {
    int32_t& cursor = rec(id, L_param_cursor);
    int32_t pc = stack_index(cursor);
    cursor = pc + 1;
    return pila[pc];
}

}  // namespace

void op_callp() {
    op_at = ip - 1;
    int32_t x = id;  // the running process: a valid record
    int32_t a = mem[ip];
    mem[x + L_resume_ip] = op_at + 2;
    if (sp > CALL_STACK_LIMIT) exer(3);
    // The entry and the word two past it (the function mark) must be ours.
    jump_target(a, 2);
    int32_t n = new_call_record(x, a);
    id = n;
    ip = a;
}

void op_clone() {
    op_at = ip - 1;
    int32_t x = id;
    int32_t a = jump_target(mem[ip]);
    procesos++;
    id2 = x;
    int32_t n = find_free_slot(false);
    std::memcpy(mem + n, mem + x, size_t(iloc_len) * 4);
    ready_touch(n);
    mem[n + L_self_id] = n;
    mem[n + L_resume_ip] = op_at + 2;
    mem[n + L_caller_id] = 0;
    link_as_youngest_child(x, n, op_at);
    mem[n + L_younger_sibling] = 0;
    mem[n + L_child_id] = 0;
    ip = a;
}

// `x` is always a whole record inside memory (the running process, then
// callers validated by `resumed_caller`), and so is `ide`: their words are
// used without a check.
bool op_frame(bool with_percent, int32_t percent) {
    op_at = ip - 1;
    int32_t x = id;
    if (with_percent) {
        int32_t& fp = mem[x + L_frame_percent];
        // 32-bit sum, wrapping like the game's own arithmetic: a huge
        // percentage turns negative and the process simply runs again.
        fp = int32_t(uint32_t(fp) + uint32_t(percent));
        if (fp > 99) {
            fp -= 100;
            mem[x + L_done_flag] = 1;
            ready_touch(x);
        }
    }
    mem[x + L_resume_ip] = op_at + 1;
    sp = stack_index(int64_t(mem[x + L_param_cursor]) - mem[x + L_param_count]);
    for (;;) {
        mem[x + L_search_cursor] = 0;
        mem[x + L_search_type] = 0;
        pila[sp] = x;
        int32_t y = mem[x + L_caller_id];
        if ((y & 1) == 0) {
            id = y;
            // The top of the chain is the process the frame cycle picked,
            // unless the game rewrote a caller link: a record called in
            // this run then stays ready without the pick having heard.
            if (x != ide) ready_touch(x);
            if (!with_percent) {
                mem[ide + L_done_flag] = 1;
                ready_not_ready(ide);
            } else {
                ready_touch(ide);
            }
            return false;
        }
        id = resumed_caller(y);
        ip = jump_target(rec(y, L_resume_ip));
        if (mem[x + L_function_depth] <= 0) {
            mem[x + L_caller_id] = 0;
            if (!with_percent) mem[x + L_done_flag] = 1;
            ready_touch(x);
            return true;
        }
        // x is a function: its caller y sleeps until it returns, keeping
        // its stack segment (whose top slot receives the result). x itself
        // stays ready: the pick hears of it here (its call did not tell it).
        mem[x + L_caller_id] = y + 1;
        ready_touch(x);
        int32_t first = stack_index(int64_t(rec(y, L_param_cursor)) - rec(y, L_param_count));
        if (first > sp) interp_fault("A process record holds a value-stack position out of range", op_at);
        rec(y, L_saved_stack) = save_stack_segment(first, sp);
        sp = first;
        rec(y, L_status) = ST_ASLEEP;
        ready_touch(y);
        x = y;
    }
}

bool op_return(bool with_value) {
    op_at = ip - 1;
    int32_t x = id;
    int32_t v = x;
    if (with_value) v = pila[sp--];
    sp = stack_index(int64_t(mem[x + L_param_cursor]) - mem[x + L_param_count]);
    pila[sp] = v;
    int32_t y = mem[x + L_caller_id];
    if (y & 1) resumed_caller(y);
    id = y;
    elimina_proceso(x);
    if (y & 1) {
        ip = jump_target(rec(y, L_resume_ip));
        return true;
    }
    if (y != 0 && with_value) set_segment_top(rec(int64_t(y) - 1, L_saved_stack), v);
    rec(ide, L_done_flag) = 1;
    ready_not_ready(ide);
    return false;
}

void op_params() {
    op_at = ip - 1;
    int32_t n = mem[ip++];
    rec(id, L_param_count) = n;
    rec(id, L_param_cursor) = int32_t(uint32_t(sp) - uint32_t(n) + 1u);
}

void op_param() {
    op_at = ip - 1;
    if (sp < 1) interp_fault("Stack underflow: the instruction takes more values than the stack holds", op_at);
    int32_t a = pila[sp--];
    int32_t v = next_param();
    checked_word(a, op_at) = v;
    note_store(a);
}

void op_paraml() {
    op_at = ip - 1;
    int32_t n = mem[ip++];
    int32_t v = next_param();
    checked_word(int64_t(id) + n, op_at) = v;
    note_store(int64_t(id) + n);
}

void op_unit_param(int width) {
    op_at = ip - 1;
    if (sp < 2) interp_fault("Stack underflow: the instruction takes more values than the stack holds", op_at);
    int32_t w = pila[sp - 1], k = pila[sp];
    sp -= 2;
    int32_t p = next_param();
    bool is_string = p > 255 && p <= imem_max + 1031;
    int64_t addr = int64_t(w) * (width == 1 ? 4 : 2) + k;
    int64_t units = int64_t(mem_limit) * (width == 1 ? 4 : 2);
    if (addr < 0 || addr >= units) {
        char what[96];
        std::snprintf(what, sizeof what, "Byte or 16-bit address %lld is outside the program's memory",
                      static_cast<long long>(addr));
        interp_fault(what, op_at);
    }
    if (width == 1)
        memb[addr] = is_string ? memb[int64_t(p) * 4] : uint8_t(p);
    else
        memw[addr] = is_string ? memw[int64_t(p) * 2] : uint16_t(p);
    note_store(addr / (width == 1 ? 4 : 2));
}

void op_sparam() {
    op_at = ip - 1;
    if (sp < 1) interp_fault("Stack underflow: the instruction takes more values than the stack holds", op_at);
    int32_t d = pila[sp--];
    int32_t p = next_param();
    StringRef s = string_ref(p, op_at);
    store_string(d, s.bytes, s.length, op_at);
}

void op_privdata() {
    op_at = ip - 1;
    int32_t e = mem[ip];
    int64_t first = int64_t(op_at) + 2;
    int64_t n = int64_t(e) - first;
    int64_t dest = int64_t(id) + inicio_privadas;
    if (n < 0 || !valid_words(first, n) || !valid_words(dest, n) || !valid_word(e))
        interp_fault("Private data block out of range", op_at);
    std::memmove(mem + dest, mem + first, size_t(n) * 4);
    note_store_bytes(dest * 4, (dest + n) * 4 - 1);
    inicio_privadas += int32_t(n);
    ip = e;
}

void op_import() {
    op_at = ip - 1;
    int32_t a = mem[ip++];
    StringRef s = string_ref(a, op_at);
    progress("skipping dll %.*s\n", int(s.length), reinterpret_cast<const char*>(s.bytes));
}

}  // namespace qor
