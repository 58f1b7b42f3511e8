#include "runtime/clock.h"

#include <SDL.h>

#include "runtime/test_controls.h"

namespace qor {

int32_t reloj = 0;

namespace {
uint32_t o_reloj = 0;
double virtual_now = 0;  // hundredths of a second
}  // namespace

bool clock_is_virtual() { return virtual_clock_requested(); }

int32_t get_reloj() {
    if (clock_is_virtual()) {
        // The small margin keeps whole numbers whole despite rounding in
        // the sum of frame periods (24 periods of 100/24 are 100).
        reloj = int32_t(uint32_t(int64_t(virtual_now + 1e-7)));
        return reloj;
    }
    uint32_t t = SDL_GetTicks() / 10;
    // Wraps in 32 bits, like the timers that follow it.
    reloj = int32_t(uint32_t(reloj) + (t - o_reloj));
    o_reloj = t;
    return reloj;
}

uint32_t qor_ticks() {
    if (clock_is_virtual()) return uint32_t(virtual_now * 10);
    return SDL_GetTicks();
}

void clock_advance(double period) {
    if (clock_is_virtual()) virtual_now += period;
}

void clock_wait_until(int32_t target) {
    if (clock_is_virtual()) return;
    // Sleep in small steps: the clock has a resolution of 10 ms.
    while (get_reloj() < target) SDL_Delay(1);
}

void reset_clock() {
    reloj = 0;
    o_reloj = SDL_GetTicks() / 10;
    virtual_now = 0;
}

}  // namespace qor
