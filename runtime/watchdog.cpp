#include "runtime/watchdog.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "input/input.h"
#include "runtime/errors.h"
#include "runtime/startup.h"

namespace qor {

std::atomic<bool> watchdog_due{false};

namespace {

// Short enough that a quit request is answered within a fraction of a
// second, long enough that a game whose frames come slowly (a long frame
// period, a slow machine) is rarely interrupted at all.
constexpr auto TICK = std::chrono::milliseconds(100);

std::atomic<uint64_t> frames_started{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is raised from a signal handler");

void tick_forever() {
    uint64_t seen = frames_started.load(std::memory_order_relaxed);
    for (;;) {
        std::this_thread::sleep_for(TICK);
        uint64_t now = frames_started.load(std::memory_order_relaxed);
        if (now == seen) watchdog_due.store(true, std::memory_order_relaxed);
        seen = now;
    }
}

}  // namespace

void start_watchdog() {
    static bool started = false;
    if (started) return;
    started = true;
    // Detached: it touches nothing but two atomics, so it may simply
    // vanish when the process exits.
    std::thread(tick_forever).detach();
}

void watchdog_frame_started() { frames_started.fetch_add(1, std::memory_order_relaxed); }

void watchdog_wake() { watchdog_due.store(true, std::memory_order_relaxed); }

void watchdog_fire() {
    watchdog_due.store(false, std::memory_order_relaxed);
    if (!quit_requested_now()) return;
    shut_down();
    qor_exit(26);
}

}  // namespace qor
