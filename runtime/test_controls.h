// Environment variables that tests, demos and users rely on:
//   QORVANE_SPLASH_MS     how long the start-up image shows (default 5000)
//   QORVANE_CLOCK=virtual deterministic clock, one frame period per frame
//   QORVANE_MAX_FRAMES=N  end normally after N frames
//   QORVANE_SHOT=file.pcx frame dump on every way out
//   QORVANE_EVENTS=file   scripted input
//   QORVANE_SEED=N        seed of the random generator (else the calendar,
//                         or VIRTUAL_CLOCK_SEED under the virtual clock)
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

// The seed the virtual clock implies when QORVANE_SEED is not given: a
// scripted headless run then plays the same game every time.
constexpr int32_t VIRTUAL_CLOCK_SEED = 0;
// The random generator's seed at start-up: QORVANE_SEED, else
// VIRTUAL_CLOCK_SEED under the virtual clock, else `calendar`.
int32_t start_seed(int32_t calendar);

}  // namespace qor
