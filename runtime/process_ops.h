// Process-structure instructions of the interpreter, run out of line on
// the global machine state (`ip` at the first operand word).
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/ready_queue.h"
#include "runtime/record_words.h"
#include "runtime/scheduler.h"

namespace qor {

void op_callp();
void op_clone();
// Return true to continue in the caller, false to go back to the scheduler.
bool op_frame(bool with_percent, int32_t percent);
bool op_return(bool with_value);
void op_params();
void op_param();
void op_paraml();
void op_unit_param(int width);  // BPARAM (1), WPARAM (2)
void op_sparam();
void op_privdata();
void op_import();


// Both records are valid (the running process and a new slot); only the
// sibling found through the parent's link needs a check, which names the
// instruction at word `at` when it fails.
inline void link_as_youngest_child(int32_t parent, int32_t child, int32_t at) {
    int32_t* const m = mem;
    int32_t older = m[parent + L_child_id];
    m[child + L_older_sibling] = older;
    if (older != 0) {
        // The link is game-writable: the word it leads to may be any
        // record's status or priority, which the pick must hear about.
        checked_word(int64_t(older) + L_younger_sibling, at) = child;
        note_store(int64_t(older) + L_younger_sibling);
    }
    m[parent + L_child_id] = child;
    m[child + L_parent_id] = parent;
}

// Copies `n` words, `from` and `to` apart: every call copies the local
// template into its new record. Up to 64 words (the usual templates) it
// is a jump into a run of 16-byte moves, the last one overlapping, with
// no loop and no library call.
__attribute__((always_inline)) inline void copy_template_words(int32_t* to, const int32_t* from, int32_t n) {
    if (__builtin_expect(uint32_t(n - 4) > 60u, 0)) {  // n < 4 or n > 64
        __builtin_memcpy(to, from, size_t(n > 0 ? n : 0) * 4);
        return;
    }
    __builtin_memcpy(to + n - 4, from + n - 4, 16);
#define QOR_COPY_CHUNK(k) \
    case k + 1:           \
        __builtin_memcpy(to + 4 * k, from + 4 * k, 16); \
        [[fallthrough]];
    switch (uint32_t(n - 1) >> 2) {  // whole chunks before the last four words
        QOR_COPY_CHUNK(14)
        QOR_COPY_CHUNK(13)
        QOR_COPY_CHUNK(12)
        QOR_COPY_CHUNK(11)
        QOR_COPY_CHUNK(10)
        QOR_COPY_CHUNK(9)
        QOR_COPY_CHUNK(8)
        QOR_COPY_CHUNK(7)
        QOR_COPY_CHUNK(6)
        QOR_COPY_CHUNK(5)
        QOR_COPY_CHUNK(4)
        QOR_COPY_CHUNK(3)
        QOR_COPY_CHUNK(2)
        QOR_COPY_CHUNK(1)
        QOR_COPY_CHUNK(0)
        case 0:  // four words: the last move alone
            break;
        default:
            __builtin_unreachable();  // 4 <= n <= 64: the index is 0 to 15
    }
#undef QOR_COPY_CHUNK
}

// Fills slot `n` as the record of a call from the running process `x` to
// the block at `a` (whose entry and function mark are inside memory): a
// copy of the template, linked as x's youngest child. `at` is the CALLP.
__attribute__((always_inline)) inline void fill_call_record(int32_t x, int32_t n, int32_t a, int32_t at) {
    int32_t* const m = mem;
    copy_template_words(m + n, m + iloc, iloc_pub_len);
    // No notice to the pick here: the new process runs at once, and the
    // pick is next consulted only after it has ended (its removal tells
    // the pick) or yielded (op_frame tells it of every record in the chain
    // that stays ready).
    m[n + L_self_id] = n;
    link_as_youngest_child(x, n, at);
    m[n + L_caller_id] = x;
    // The caller's depth is a game-writable word: at INT_MAX it wraps.
    if (m[a + 2] == 0) m[n + L_function_depth] = int32_t(uint32_t(m[x + L_function_depth]) + 1u);
}

// A call's new record in the first free slot (fatal stop 2 when none).
inline int32_t new_call_record(int32_t x, int32_t a) {
    id2 = x;
    procesos++;
    int32_t n = find_free_slot(true);
    fill_call_record(x, n, a, op_at);
    return n;
}

}  // namespace qor
