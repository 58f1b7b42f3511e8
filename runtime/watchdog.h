// The watchdog: lets the person stop a game whose process runs on and on
// without a frame statement. Processes may run as long as they like before
// yielding, and events are read only at frame starts, so without this a
// runaway loop would ignore closing the window, Control+Escape, Alt+X,
// SIGINT and SIGTERM for ever.
//
// A ticker thread raises `watchdog_due` when no frame has started for a
// tick (about a tenth of a second), and a quit signal raises it at once.
// The interpreter tests it at every jump it takes and every process call,
// a load and a branch that is never taken in a game that keeps its frames
// coming; when taken, watchdog_fire() looks for the person's quit requests
// and ends the game the way they always end it.
#pragma once

#include <atomic>

namespace qor {

extern std::atomic<bool> watchdog_due;

// Starts the ticker (once; later calls do nothing).
void start_watchdog();
// Called at every frame start: the game is alive.
void watchdog_frame_started();
// Raises the flag now. Safe in a signal handler.
void watchdog_wake();
// The interpreter saw the flag: clears it and, when the person asked to
// quit, fades out, writes the frame dump and exits with status 26.
void watchdog_fire();

}  // namespace qor
