// Built-in set_mode: a new screen size, with fresh buffers, a new surface,
// every plane stopped and a fade back in from black.
#include <cstdio>

#include "graphics/palette.h"
#include "input/input.h"
#include "library/builtins.h"
#include "render/layers.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"
#include "runtime/startup.h"
#include "video/video.h"

namespace qor {

namespace {

// Runs built-in `handler` on the single argument n, in the stack slot above
// set_mode's own, as the game would have called it.
void call_builtin(void (*handler)(), int32_t n) {
    int32_t saved = sp;
    sp = saved + 1;
    pila[sp] = n;
    handler();
    sp = saved;
}

// The size a mode code stands for: an entry of the video-mode list that
// carries exactly this code, else width = code / 1000, height = the rest.
void mode_size(int32_t code, int32_t& w, int32_t& h) {
    w = code / 1000;
    h = code % 1000;
    int32_t count = mem[G_video_mode_count];
    // The count is a word the game may write: never read past the list.
    if (count > VIDEO_MODE_SLOTS) count = VIDEO_MODE_SLOTS;
    const int32_t* list = mem + G_video_modes;
    for (int32_t i = 0; i < count; i++)
        if (list[3 * i + 2] == code) {
            w = list[3 * i];
            h = list[3 * i + 1];
            return;
        }
}

}  // namespace

void bi_set_mode() {
    int32_t code = arg(0);
    int32_t w, h;
    mode_size(code, w, h);
    // A screen with no pixels cannot be drawn or shown, and the span table
    // has room for SCAN_ROWS rows of 16-bit spans: such a code leaves the
    // mode as it is.
    if (w < 1 || h < 1 || w > MAX_SCREEN_WIDTH || h > SCAN_ROWS) {
        std::fprintf(stderr, "qorvane: set_mode(%d) asks for a %dx%d screen; the mode stays %dx%d\n", code, w, h,
                     vga_an, vga_al);
        result(0);
        return;
    }
    vga_an = w;
    vga_al = h;

    // Black at once: the old picture must not show at the new size.
    dacout_r = dacout_g = dacout_b = 64;
    dacout_speed = 8;
    do {
        set_paleta();
        set_dac();
    } while (fade_pending());

    if (!alloc_screen_buffers()) exer(1);
    // Spans recorded for the old screen would be copied back into the new,
    // possibly smaller, buffers: there is nothing to restore yet.
    init_volcado();
    svmode();
    dacout_speed = 0;
    set_dac();

    // Planes hold buffers and windows made for the old screen.
    for (int32_t n = 0; n < PLANE_COUNT; n++) {
        if (iscroll[n].on) call_builtin(bi_stop_scroll, n);
        if (im7[n].on) call_builtin(bi_stop_mode7, n);
    }
    reset_region_to_screen(0);
    if (mouse) {
        mouse[0] = _mouse_x = vga_an / 2;
        mouse[1] = _mouse_y = vga_al / 2;
    }
    start_fade_on();
    result(0);
}

}  // namespace qor
