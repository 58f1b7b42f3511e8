// The frame cycle: scheduling processes by priority, the frame start,
// removal of processes and the saved value-stack segments of callers that
// wait for a function.
#pragma once

#include <cstdint>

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
void elimina_proceso(int32_t p);

// First free record for a new process, or a new one past `id_end`
// (fatal stop 2 when none is left). `for_call` also raises `id_max`.
int32_t find_free_slot(bool for_call);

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

// Built-in 42.
void bi_set_fps();

// Start-of-run defaults of the pacing state.
void reset_pacing();

}  // namespace qor

namespace qor {
// After `mainloop`: did it run a frame (rather than wait out the splash)?
bool frame_ran();
}  // namespace qor
