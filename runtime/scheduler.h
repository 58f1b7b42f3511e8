// The frame cycle: scheduling processes by priority, the frame start,
// removal of processes and the saved value-stack segments of callers that
// wait for a function.
#pragma once

#include <cstdint>

#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/interpreter.h"
#include "runtime/memory.h"
#include "runtime/record_words.h"
#include "runtime/ready_queue.h"

namespace qor {

extern int32_t id_init;   // init process: root of the tree, never runs
extern int32_t id_start;  // main process; first record the scheduler runs
extern int32_t id_end;    // highest record in use
extern int32_t iloc;      // word index of the local template
extern int32_t iloc_pub_len;

// Frame pacing.
extern double ireloj;        // frame period, hundredths of a second
extern double freloj;        // clock value at which the next frame is due
extern int32_t max_saltos;   // late frames in a row that may skip presentation
extern int32_t volcados_saltados;
extern int32_t saltar_volcado;  // 1: the frame end must not present
extern int32_t ultimo_reloj;
extern float ffps;
extern int32_t old_restore_type, old_dump_type;

// Splash phase: set by the first video-mode set.
// Frames in which processes ran (frame 1 is the first after the splash).
extern int64_t frame_count;

extern uint32_t splashtime;
extern uint32_t oldticks;

void mainloop();
void frame_start();

// First free record for a new process, or a new one past `id_end`
// (fatal stop 2 when none is left). `for_call` also raises `id_max`.
int32_t find_free_slot_scan(bool for_call);
inline int32_t new_slot_past_end(bool for_call) {
    int32_t n = id_end + iloc_len;
    if (n > imem_max - iloc_len) exer(2);
    id_end = n;
    if (for_call && n > id_max) id_max = n;
    return n;
}
// By the count of `live` processes (the init process not counted), every
// record from id_start to id_end is in use: a slot scan cannot succeed.
// id_end - id_start is a whole number of records.
inline bool records_all_in_use(int32_t live) {
    return int64_t(live) * iloc_len >= int64_t(id_end) - id_start + iloc_len;
}
inline int32_t find_free_slot(bool for_call) {
    // Calls skip the scan when it cannot succeed (a chain of calls, the
    // usual case); `procesos` already counts the new process.
    if (for_call && records_all_in_use(procesos - 1)) return new_slot_past_end(true);
    return find_free_slot_scan(for_call);
}

// Saved stack segments. A handle is 0 (none) or an index into the
// segment table plus one; handles read from a record are validated.
int32_t save_stack_segment(int32_t first, int32_t last);
// Puts segment `handle` back into `pila`; returns the last index, or -1
// when the handle is not a live segment.
int32_t restore_stack_segment(int32_t handle);
// Writes `v` into the top slot of a saved segment.
void set_segment_top(int32_t handle, int32_t v);
void release_stack_segment(int32_t handle);
// Forgets every saved segment (a harness that runs many games in one
// process starts each with none).
void clear_stack_segments();
inline void free_stack_segment(int32_t handle) {
    if (handle != 0) release_stack_segment(handle);
}

// The rare parts of removing a process, out of line.
void adopt_orphans(int32_t child);  // its children go to the init process
void wake_caller(int32_t a);        // a caller asleep waiting for it wakes

// The parent's side of removing `p`: its youngest-child link moves on,
// and a caller asleep waiting for this function wakes. `word(q, off)`
// reaches the parent's words.
template <typename Word>
__attribute__((always_inline)) inline void unlink_from_parent(int32_t p, int32_t a, Word word) {
    int32_t* const m = mem;
    int32_t& youngest = word(a, L_child_id);
    if (youngest == p) {
        youngest = m[p + L_older_sibling];
        note_store(int64_t(a) + L_child_id);
    }
    if (m[p + L_function_depth] > 0 && __builtin_expect(word(a, L_status) == ST_ASLEEP, 0)) wake_caller(a);
}

// Removes process `p`, a record of ours, from the tree. The words its
// links lead to are checked (the game can overwrite the links), and a
// write through a link that lands on a record's status, done flag or
// priority is noted for the pick.
void elimina_proceso(int32_t p);
// The same, expanded where it is hot (a function's return).
__attribute__((always_inline)) inline void remove_process(int32_t p) {
    int32_t* const m = mem;
    m[p + L_status] = ST_FREE;
    ready_may_free(p);
    ready_not_ready(p);
    procesos--;
    // A process removed while it waits for a function still holds its
    // saved stack; nothing can resume it, so the segment goes with it.
    if (int32_t saved = m[p + L_saved_stack]; __builtin_expect(saved != 0, 0)) {
        release_stack_segment(saved);
        m[p + L_saved_stack] = 0;
    }
    if (int32_t a = m[p + L_parent_id]; a != 0) {
        // One check for the parent's words (a caller, the usual parent, is
        // always whole); a link the game bent elsewhere is checked word by word.
        if (__builtin_expect(named_words_inside(a), 1))
            unlink_from_parent(p, a, [m](int64_t q, int32_t off) -> int32_t& { return m[q + off]; });
        else
            unlink_from_parent(p, a, rec);
    }
    int32_t older = m[p + L_older_sibling], younger = m[p + L_younger_sibling];
    if (older != 0) {
        rec(older, L_younger_sibling) = younger;
        note_store(int64_t(older) + L_younger_sibling);
    }
    if (younger != 0) {
        rec(younger, L_older_sibling) = older;
        note_store(int64_t(younger) + L_older_sibling);
    }
    if (int32_t child = m[p + L_child_id]; __builtin_expect(child != 0, 0)) adopt_orphans(child);
    // id_end drops below the records freed at the end.
    // (A function's return usually frees the last record itself.)
    if (int32_t e = id_end; e == p || m[e + L_status] == ST_FREE) {
        const int32_t first = id_start, step = iloc_len;
        while (e > first && m[e + L_status] == ST_FREE) e -= step;
        id_end = e;
    }
}

// Built-in 42.
void bi_set_fps();

// Start-of-run defaults of the pacing state.
void reset_pacing();

}  // namespace qor

namespace qor {
// After `mainloop`: did it run a frame (rather than wait out the splash)?
bool frame_ran();
}  // namespace qor
