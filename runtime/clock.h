// The run-time clock in hundredths of a second, read from SDL's tick
// counter, or a virtual clock that advances exactly one frame period per
// frame (QORVANE_CLOCK=virtual) so runs are reproducible.
#pragma once

#include <cstdint>

namespace qor {

extern int32_t reloj;

int32_t get_reloj();
// Milliseconds since start (SDL ticks, or the virtual clock's).
uint32_t qor_ticks();
bool clock_is_virtual();
// Virtual clock only: advance by one frame period of `period` hundredths.
void clock_advance(double period);
// Waits until the clock reaches `target` (never waits on the virtual clock).
void clock_wait_until(int32_t target);
void reset_clock();

}  // namespace qor
