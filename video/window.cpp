#include "video/window.h"

#include <SDL.h>

#include <cstring>

#include "runtime/progress.h"
#include "runtime/test_controls.h"
#include "video/video.h"

namespace qor {

SDL_Surface* screen_window = nullptr;

namespace {

WindowPlan plan;
SDL_Surface* picture = nullptr;  // the game's screen while the window is scaled

bool desktop_read = false;
int32_t desktop_w = 0, desktop_h = 0;
bool dummy_driver = false;

// Window pixel value of each colour, made from the palette of `vga` when
// that changes.
uint32_t lut[256];
SDL_Color lut_colours[256];
bool lut_ready = false;

// SDL tells the desktop's size only until the first mode is set; after
// that it tells the window's.
void read_desktop() {
    if (desktop_read) return;
    desktop_read = true;
    // Video may have failed to start with the rest of SDL (a display that
    // was not ready yet); the first mode set would start it anyway, and
    // the desktop's size is only told before that.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (const SDL_VideoInfo* info = SDL_GetVideoInfo()) {
        desktop_w = info->current_w;
        desktop_h = info->current_h;
    }
    char name[32] = "none";
    if (!SDL_VideoDriverName(name, sizeof name)) std::strcpy(name, "none");
    dummy_driver = std::strcmp(name, "dummy") == 0;
    progress("Desktop: %dx%d (%s)\n", desktop_w, desktop_h, name);
}

// The game's screen for a scaled window, kept while its size stays.
SDL_Surface* game_picture() {
    if (picture && picture->w == vga_an && picture->h == vga_al) return picture;
    if (picture) SDL_FreeSurface(picture);
    picture = SDL_CreateRGBSurface(SDL_SWSURFACE, vga_an, vga_al, 8, 0, 0, 0, 0);
    return picture;
}

void drop_picture() {
    if (picture) SDL_FreeSurface(picture);
    picture = nullptr;
}

void refresh_lut() {
    const SDL_Color* colours = vga->format->palette->colors;
    if (lut_ready && std::memcmp(colours, lut_colours, sizeof lut_colours) == 0) return;
    std::memcpy(lut_colours, colours, sizeof lut_colours);
    lut_ready = true;
    if (screen_window->format->BitsPerPixel == 8) {
        // An 8-bit display shows the game's own indices with its palette.
        SDL_SetPalette(screen_window, SDL_LOGPAL | SDL_PHYSPAL, lut_colours, 0, 256);
        for (uint32_t i = 0; i < 256; i++) lut[i] = i;
        return;
    }
    for (int i = 0; i < 256; i++) lut[i] = SDL_MapRGB(screen_window->format, colours[i].r, colours[i].g, colours[i].b);
}

}  // namespace

bool open_host_surface(bool full_screen, uint32_t full_flags) {
    read_desktop();
    ScaleRequest request;
    request.fixed_factor = scale_setting();
    request.aspect = aspect_correction_requested();
    request.full_screen = full_screen;
    request.desktop_w = desktop_w;
    request.desktop_h = desktop_h;
    request.dummy_driver = dummy_driver;
    WindowPlan p = plan_window(vga_an, vga_al, request);
    SDL_Surface* s = nullptr;
    if (!p.direct() && game_picture()) {
        // Every pixel of the scaled window is drawn here, in the display's
        // own depth: a hardware or double-buffered surface would buy nothing.
        s = SDL_SetVideoMode(p.window_w, p.window_h, 0, full_screen ? SDL_FULLSCREEN : 0);
    }
    if (!s) {
        ScaleRequest unscaled;
        unscaled.fixed_factor = 1;
        p = plan_window(vga_an, vga_al, unscaled);
        drop_picture();
        s = SDL_SetVideoMode(vga_an, vga_al, 8, full_screen ? full_flags : 0);
    }
    screen_window = s;
    plan = p;
    lut_ready = false;
    if (!s) {
        vga = nullptr;
        return false;
    }
    if (p.direct()) {
        vga = s;
        return true;
    }
    vga = picture;
    // Black borders around a picture that does not fill the screen.
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    SDL_UpdateRect(s, 0, 0, 0, 0);
    return true;
}

void show_scaled() {
    if (!screen_window || !vga || plan.direct() || vga == screen_window) return;
    refresh_lut();
    if (SDL_MUSTLOCK(screen_window) && SDL_LockSurface(screen_window) != 0) return;
    scale_picture(plan, static_cast<const uint8_t*>(vga->pixels), vga->pitch, lut,
                  static_cast<uint8_t*>(screen_window->pixels), screen_window->pitch,
                  screen_window->format->BytesPerPixel);
    if (SDL_MUSTLOCK(screen_window)) SDL_UnlockSurface(screen_window);
    SDL_UpdateRect(screen_window, plan.left, plan.top, Uint32(plan.picture_w), Uint32(plan.picture_h));
}

const WindowPlan& current_window_plan() { return plan; }

void window_to_game_pixels(int32_t wx, int32_t wy, int32_t& gx, int32_t& gy) {
    if (!screen_window || plan.direct()) {
        gx = wx;
        gy = wy;
        return;
    }
    window_to_game(plan, wx, wy, gx, gy);
}

void game_to_window_pixels(int32_t gx, int32_t gy, int32_t& wx, int32_t& wy) {
    if (!screen_window || plan.direct()) {
        wx = gx;
        wy = gy;
        return;
    }
    game_to_window(plan, gx, gy, wx, wy);
}

}  // namespace qor
