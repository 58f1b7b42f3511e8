// The game's random generator: rand, rand_seed and the steps the sort
// built-in's shuffle takes from the same sequence.
#include "library/builtins.h"
#include "library/maths.h"

namespace qor {

Keystream seed;

// The seed's four little-endian bytes in every group of the state, no key.
void init_rnd(int32_t v) { seed.init(v, nullptr); }

uint8_t rnd() { return seed.next(); }

int32_t _random(int32_t low, int32_t high) {
    if (high < low) {
        int32_t t = low;
        low = high;
        high = t;
    }
    uint32_t b1 = rnd(), b2 = rnd(), b3 = rnd(), b4 = rnd();
    int32_t r = int32_t((b1 % 128) << 24 | b2 << 16 | b3 << 8 | b4);
    // The full-range rule also covers the only spans whose 32-bit size is
    // 0 or -1, so the remainder below never divides by 0 and never
    // overflows.
    if (low < -2147483640 && high > 2147483640) return r;
    int32_t m = int32_t(uint32_t(high) - uint32_t(low) + 1u);
    // With a span over 2^31 the size wraps negative; C's remainder then
    // still lies in 0 .. |m| - 1, which keeps the result inside low..high.
    return int32_t(uint32_t(low) + uint32_t(r % m));
}

void bi_rand() { result(_random(arg(0), arg(1))); }

// Leaves its argument as the result.
void bi_rand_seed() { init_rnd(arg(0)); }

}  // namespace qor
