// The palette built-ins that work on the palette in memory: fades, single
// colours, rotation, graph recolouring and the nearest-colour search.
#include <cstdint>

#include "graphics/colour_tables.h"
#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "library/builtins.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// |v| without overflow for the most negative value.
inline int64_t abs64(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// A fade target from a percentage: 100 % is the normal picture (0), 0 %
// black (64), 200 % white (-64).
int32_t fade_target(int32_t percent) {
    if (percent < 0) percent = 0;
    if (percent > 200) percent = 200;
    // Example: 50 % gives 64 - 3200 / 100 = 32, half way to black; the clamps above keep every
    // result between -64 and 64.
    return 64 - percent * 64 / 100;
}

void ask_upload() {
    // A request already pending keeps its value, so several calls before an upload leave a single
    // request.
    if (activar_paleta == 0) activar_paleta = 1;
}

}  // namespace

void bi_fade() {
    dacout_r = fade_target(arg(0));
    dacout_g = fade_target(arg(1));
    dacout_b = fade_target(arg(2));
    dacout_speed = arg(3);
    // The fading flag is raised only when the new target differs from the current offsets; a
    // target already reached leaves it untouched.
    if (fade_pending()) mem[G_fading] = 1;
    result(0);
}

void bi_fade_on() {
    start_fade_on();
    result(0);
}

void bi_fade_off() {
    start_fade_off();
    result(0);
}

void bi_set_color() {
    // Negative arguments count by their size: -5 picks colour 5, 260 wraps to 4, and a component
    // of 70 keeps its low 6 bits as 6.
    uint8_t* c = paleta + 3 * (abs64(arg(0)) & 255);
    c[0] = uint8_t(abs64(arg(1)) & 63);
    c[1] = uint8_t(abs64(arg(2)) & 63);
    c[2] = uint8_t(abs64(arg(3)) & 63);
    ask_upload();
}

void bi_roll_palette() {
    const int64_t first = abs64(arg(0)) & 255;
    int64_t count = abs64(arg(1));
    // The range is cut at the palette's end: first 250 with count 10 rotates only colours 250 to
    // 255.
    if (first + count > 256) count = 256 - first;
    const int64_t shift = arg(2);
    if (count > 0) {
        uint8_t old[768];
        // The range is copied first so each move reads the colour from before the rotation.
        for (int64_t i = 0; i < 3 * count; i++) old[i] = paleta[3 * first + i];
        for (int64_t j = 0; j < count; j++) {
            // The double modulo keeps negative shifts in range: with count 6 and shift -1, colour
            // 0 goes to slot 5.
            int64_t to = ((j + shift) % count + count) % count;
            for (int k = 0; k < 3; k++) paleta[3 * (first + to) + k] = old[3 * j + k];
        }
    }
    ask_upload();
}

void bi_convert_palette() {
    const int32_t t = arg(2);
    if (!data_range_ok(t, int64_t(t) + 256)) {
        e(136);
        return;
    }
    uint8_t* r = graph_lookup(arg(0), arg(1));
    if (!r) return;
    const int64_t w = graph_width(r), h = graph_height(r);
    if (w <= 0 || h <= 0) return;
    uint8_t* p = graph_pixels(r);
    // Each pixel indexes the game table at t and takes the entry's low 8 bits, so an entry of 300
    // stores 44.
    for (int64_t i = 0; i < w * h; i++) p[i] = uint8_t(mem[t + p[i]]);
}

void bi_find_color() {
    result(find_color(int32_t(abs64(arg(0)) & 63), int32_t(abs64(arg(1)) & 63),
                      int32_t(abs64(arg(2)) & 63)));
}

}  // namespace qor
