#include "video/splash.h"

#include <SDL.h>

#include <unordered_map>

namespace qor {

namespace {

// Draws `image` at the top-left of an 8-bit `surface` with a palette made
// of the image's own colours, which must be 256 or fewer. SDL's own
// conversion to 8 bits squeezes every colour into 3-3-2 bits (a dark
// picture comes out black), and its path for the default palette repeats
// the first pixel of each row; with an exact palette the picture shows as
// drawn. The game's palette replaces it once the image has gone.
bool draw_exact(SDL_Surface* image, SDL_Surface* surface) {
    if (surface->format->BitsPerPixel != 8 || image->format->BytesPerPixel != 4) return false;
    std::unordered_map<uint32_t, uint8_t> index;
    SDL_Color colours[256];
    const auto* src = static_cast<const uint8_t*>(image->pixels);
    for (int y = 0; y < image->h; y++)
        for (int x = 0; x < image->w; x++) {
            uint32_t p = *reinterpret_cast<const uint32_t*>(src + y * image->pitch + x * 4);
            uint8_t r, g, b;
            SDL_GetRGB(p, image->format, &r, &g, &b);
            uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            if (index.count(key)) continue;
            if (index.size() == 256) return false;
            colours[index.size()] = {r, g, b, 0};
            index.emplace(key, uint8_t(index.size()));
        }
    SDL_SetPalette(surface, SDL_LOGPAL | SDL_PHYSPAL, colours, 0, int(index.size()));
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* dst = static_cast<uint8_t*>(surface->pixels);
    int w = image->w < surface->w ? image->w : surface->w;
    int h = image->h < surface->h ? image->h : surface->h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = *reinterpret_cast<const uint32_t*>(src + y * image->pitch + x * 4);
            uint8_t r, g, b;
            SDL_GetRGB(p, image->format, &r, &g, &b);
            dst[y * surface->pitch + x] = index[uint32_t(r) << 16 | uint32_t(g) << 8 | b];
        }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

}  // namespace

bool show_splash(SDL_Surface* surface) {
    if (!surface || !madewithsplash) return false;
    SDL_Surface* image = SDL_LoadBMP_RW(SDL_RWFromConstMem(madewithsplash, int(SPLASH_BMP_BYTES)), 1);
    if (!image) return false;
    bool shown = draw_exact(image, surface);
    if (!shown) {
        SDL_Rect at = {0, 0, 0, 0};
        shown = SDL_BlitSurface(image, nullptr, surface, &at) == 0;
    }
    SDL_FreeSurface(image);
    SDL_Flip(surface);
    return shown;
}

}  // namespace qor
