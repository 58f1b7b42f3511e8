#include "runtime/test_controls.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qor {

namespace {
uint32_t splash_ms = 5000;
bool virtual_clock = false;
int64_t frame_limit = -1;
const char* shot = nullptr;
const char* events = nullptr;
bool seed_given = false;
int32_t seed = 0;

// A malformed number is reported and ignored rather than guessed at.
bool parse_count(const char* name, const char* text, int64_t& out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) {
        std::fprintf(stderr, "qorvane: ignoring %s=%s (not a number of 0 or more)\n", name, text);
        return false;
    }
    out = v;
    return true;
}
// Any 32-bit value, signed or not: the seed is a word of the game.
bool parse_seed(const char* text, int32_t& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < INT32_MIN || v > int64_t(UINT32_MAX)) {
        std::fprintf(stderr, "qorvane: ignoring QORVANE_SEED=%s (not a 32-bit number)\n", text);
        return false;
    }
    out = int32_t(uint32_t(v));
    return true;
}
}  // namespace

void read_test_controls() {
    // Each reading starts from the defaults: a variable that is gone now
    // leaves no trace of an earlier reading.
    splash_ms = 5000;
    virtual_clock = false;
    frame_limit = -1;
    shot = events = nullptr;
    int64_t v;
    if (const char* s = std::getenv("QORVANE_SPLASH_MS"))
        if (parse_count("QORVANE_SPLASH_MS", s, v)) splash_ms = uint32_t(v > 0xFFFFFFFFll ? 0xFFFFFFFFll : v);
    if (const char* s = std::getenv("QORVANE_CLOCK")) virtual_clock = std::strcmp(s, "virtual") == 0;
    if (const char* s = std::getenv("QORVANE_MAX_FRAMES"))
        if (parse_count("QORVANE_MAX_FRAMES", s, v)) frame_limit = v;
    if (const char* s = std::getenv("QORVANE_SHOT"); s && *s) shot = s;
    if (const char* s = std::getenv("QORVANE_EVENTS"); s && *s) events = s;
    seed_given = false;
    if (const char* s = std::getenv("QORVANE_SEED")) seed_given = parse_seed(s, seed);
}

uint32_t splash_duration_ms() { return splash_ms; }
bool virtual_clock_requested() { return virtual_clock; }
int64_t max_frames() { return frame_limit; }
const char* shot_path() { return shot; }
const char* events_path() { return events; }

int32_t start_seed(int32_t calendar) {
    if (seed_given) return seed;
    return virtual_clock ? VIRTUAL_CLOCK_SEED : calendar;
}

}  // namespace qor
