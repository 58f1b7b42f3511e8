// The host surface: creating it, full screen and back, the palette upload
// and the copy of each finished frame.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "runtime/clock.h"
#include "runtime/progress.h"
#include "runtime/scheduler.h"
#include "runtime/test_controls.h"
#include "video/splash.h"
#include "video/video.h"
#include "video/window.h"

namespace qor {

SDL_Surface* vga = nullptr;
uint8_t fsmode = 0;

namespace {

bool first_mode_set = true;
// Set when no window could be made at all: the game then runs without one
// (frames are still composed, and the frame dump still works) instead of
// asking the host again on every frame.
bool no_window = false;

bool windowed() { return open_host_surface(false, 0); }

bool is_full_screen() { return screen_window && (screen_window->flags & SDL_FULLSCREEN); }

// After a first windowed request succeeded: some hosts only settle on the
// window at the second. A failed request leaves SDL without any surface, so
// only the second result is kept, even when it is none.
void leave_full_screen() {
    windowed();
    fsmode = 0;
    set_dac();
}

}  // namespace

void svmode() {
    if (first_mode_set) {
        first_mode_set = false;
        // The start-up image shows for this long before any process runs.
        splashtime = splash_duration_ms();
        oldticks = qor_ticks();
    }
    progress("setting new video mode %d %d %lx\n", vga_an, vga_al,
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(vga)));
    SDL_ShowCursor(SDL_DISABLE);
    // The old screen surface belongs to SDL, which replaces it below.
    vga = nullptr;
    bool opened = fsmode == 1 && open_host_surface(true, SDL_FULLSCREEN);
    if (!opened) opened = windowed();
    if (!opened) {
        no_window = true;
        progress("No window of %dx%d: %s; going on without one\n", vga_an, vga_al, SDL_GetError());
        return;
    }
    no_window = false;
    progress("Set mode: %d,%d\n", screen_window->w, screen_window->h);
    SDL_WM_SetCaption("Qorvane", "");
    if (splashtime > 0) {
        show_splash(vga);
        show_scaled();
    }
}

void rvmode() {
    if (!vga || !is_full_screen()) return;
    if (!windowed()) return;
    leave_full_screen();
}

int SDL_ToggleFS(SDL_Surface* surface) {
    if (surface && is_full_screen()) {
        if (!windowed()) return 0;
        leave_full_screen();
        return 1;
    }
    // Full screen keeps the picture's shape: the largest whole factor that
    // fits, centred on black (see plan_window).
    if (open_host_surface(true, SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE)) {
        fsmode = 1;
        set_dac();
        return 1;
    }
    windowed();
    set_dac();
    fsmode = 0;
    return 0;
}

void set_dac() {
    if (splashtime > 0 || !vga) return;
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        colours[i].r = uint8_t(dac[3 * i] * 4);
        colours[i].g = uint8_t(dac[3 * i + 1] * 4);
        colours[i].b = uint8_t(dac[3 * i + 2] * 4);
        colours[i].unused = 0;
    }
    if (SDL_SetPalette(vga, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256) != 1) progress("Failed to set palette :(\n");
}

void volcadosdl(const uint8_t* frame) {
    if (!vga) {
        if (no_window) return;
        progress("setting up screen for first time %d %d\n", vga_an, vga_al);
        svmode();
        set_dac();
        if (!vga) return;
    }
    bool locked = SDL_MUSTLOCK(vga);
    if (locked && SDL_LockSurface(vga) != 0) return;
    // The host may hand out a surface of another size than asked for; only
    // the part both share is copied.
    int32_t w = std::min<int32_t>(vga_an, vga->w), h = std::min<int32_t>(vga_al, vga->h);
    uint8_t* dst = static_cast<uint8_t*>(vga->pixels);
    const uint8_t* src = frame;
    for (int32_t y = 0; y < h; y++, dst += vga->pitch, src += vga_an) std::memcpy(dst, src, size_t(w));
    if (locked) SDL_UnlockSurface(vga);
    if (vga != screen_window) {
        show_scaled();
        return;
    }
    // A double-buffered surface shows the frame by flipping; on any other
    // a flip is only an update of the whole screen, so one update will do.
    if (vga->flags & SDL_DOUBLEBUF)
        SDL_Flip(vga);
    else
        SDL_UpdateRect(vga, 0, 0, Uint32(w), Uint32(h));
}

int volcado(const uint8_t* frame) {
    presentation_keys(frame);
    volcadosdl(frame);
    init_volcado();
    return 0;
}

}  // namespace qor
