// The fixed-point sine and cosine tables of the mode-7 renderer.
#include <cmath>

#include "library/maths.h"
#include "library/maths_units.h"

namespace qor {

int32_t seno[SIN_TABLE_STEPS + 1];
int32_t coseno[SIN_TABLE_STEPS + 1];

// One quarter turn is computed and mirrored into the other three. The
// step 1131 / 737280 radians (taken in single precision) stands in for
// 2 pi / 4096, so the quarter ends a little short of pi / 2; the four
// axis entries are then set exactly.
void init_sin_cos() {
    constexpr int Q = SIN_TABLE_STEPS / 4;
    for (int k = 0; k < Q; k++) {
        float x = float(k) * 1131.0f / 737280.0f;
        int32_t v = truncate_i32(std::sin(double(x)) * 256.0 * 65536.0);
        seno[k] = seno[2 * Q - k] = v;
        seno[2 * Q + k] = seno[4 * Q - k] = -v;
        coseno[Q - k] = coseno[3 * Q + k] = v;
        coseno[Q + k] = coseno[3 * Q - k] = -v;
    }
    constexpr int32_t ONE = 1 << 24;
    seno[0] = 0, seno[Q] = ONE, seno[2 * Q] = 0, seno[3 * Q] = -ONE, seno[4 * Q] = 0;
    coseno[0] = ONE, coseno[Q] = 0, coseno[2 * Q] = -ONE, coseno[3 * Q] = 0, coseno[4 * Q] = ONE;
}

}  // namespace qor
