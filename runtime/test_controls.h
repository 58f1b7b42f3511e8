// Environment variables that tests, demos and users rely on:
//   QORVANE_SPLASH_MS     how long the start-up image shows (default 5000)
//   QORVANE_CLOCK=virtual deterministic clock, one frame period per frame
//   QORVANE_MAX_FRAMES=N  end normally after N frames
//   QORVANE_SHOT=file.pcx frame dump on every way out
//   QORVANE_EVENTS=file   scripted input
//   QORVANE_SCALE=N       window scale factor (default: from the desktop size)
//   QORVANE_ASPECT=4:3    320x200 and 640x400 shown with 4:3 pixel aspect
//   QORVANE_QUIET=1       no progress lines on standard output
#pragma once

#include <cstdint>

namespace qor {

void read_test_controls();
uint32_t splash_duration_ms();
bool virtual_clock_requested();
// Negative: no limit.
int64_t max_frames();
const char* shot_path();    // nullptr: none
const char* events_path();  // nullptr: none
int32_t scale_setting();    // 0: worked out from the desktop
bool aspect_correction_requested();
bool quiet_output();

}  // namespace qor
