// The host surface: creating it, full screen and back, the palette upload
// and the copy of each finished frame.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/palette.h"
#include "runtime/clock.h"
#include "runtime/scheduler.h"
#include "runtime/test_controls.h"
#include "video/splash.h"
#include "video/video.h"

namespace qor {

SDL_Surface* vga = nullptr;
uint8_t fsmode = 0;

namespace {

bool first_mode_set = true;
// Set when no window could be made at all: the game then runs without one
// (frames are still composed, and the frame dump still works) instead of
// asking the host again on every frame.
bool no_window = false;

SDL_Surface* windowed() { return SDL_SetVideoMode(vga_an, vga_al, 8, 0); }

// After a first windowed request succeeded: some hosts only settle on the
// window at the second. A failed request leaves SDL without any surface, so
// only the second result is kept, even when it is none.
void leave_full_screen() {
    vga = windowed();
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
    std::printf("setting new video mode %d %d %lx\n", vga_an, vga_al,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(vga)));
    SDL_ShowCursor(SDL_DISABLE);
    // The old screen surface belongs to SDL, which replaces it below.
    vga = nullptr;
    if (fsmode == 1) vga = SDL_SetVideoMode(vga_an, vga_al, 8, SDL_FULLSCREEN);
    if (!vga) vga = windowed();
    if (!vga) {
        no_window = true;
        std::printf("No window of %dx%d: %s; going on without one\n", vga_an, vga_al, SDL_GetError());
        return;
    }
    no_window = false;
    std::printf("Set mode: %d,%d\n", vga->w, vga->h);
    SDL_WM_SetCaption("Qorvane", "");
    if (splashtime > 0) show_splash(vga);
}

void rvmode() {
    if (!vga || !(vga->flags & SDL_FULLSCREEN)) return;
    if (!windowed()) {
        vga = nullptr;
        return;
    }
    leave_full_screen();
}

int SDL_ToggleFS(SDL_Surface* surface) {
    if (surface && (surface->flags & SDL_FULLSCREEN)) {
        if (!windowed()) {
            vga = nullptr;
            return 0;
        }
        leave_full_screen();
        return 1;
    }
    int w = surface ? surface->w : vga_an, h = surface ? surface->h : vga_al;
    if (SDL_Surface* full = SDL_SetVideoMode(w, h, 8, SDL_FULLSCREEN | SDL_DOUBLEBUF | SDL_HWSURFACE)) {
        vga = full;
        fsmode = 1;
        set_dac();
        return 1;
    }
    vga = windowed();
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
    if (SDL_SetPalette(vga, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, 256) != 1) std::printf("Failed to set palette :(\n");
}

void volcadosdl(const uint8_t* frame) {
    if (!vga) {
        if (no_window) return;
        std::printf("setting up screen for first time %d %d\n", vga_an, vga_al);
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
