// 8-bit BMP files through SDL's own reader and writer.
#include <SDL.h>

#include <cstring>

#include "tools/gfx/image.h"

namespace qorgfx {

bool read_bmp(const std::vector<uint8_t>& data, Image& out, std::string& err) {
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(data.size()));
    SDL_Surface* s = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!s) {
        err = std::string("not a BMP SDL reads: ") + SDL_GetError();
        return false;
    }
    bool ok = s->format->BitsPerPixel == 8 && s->format->palette;
    if (!ok) {
        err = "only 8-bit BMP files with a palette can become graphs";
    } else if (SDL_LockSurface(s) == 0) {
        out.width = s->w;
        out.height = s->h;
        out.pixels.resize(size_t(s->w) * size_t(s->h));
        const uint8_t* rows = static_cast<const uint8_t*>(s->pixels);
        for (int y = 0; y < s->h; y++) std::memcpy(&out.pixels[size_t(y) * size_t(s->w)], rows + y * s->pitch, size_t(s->w));
        SDL_UnlockSurface(s);
        // 8-bit components to the system's 6 bits; missing entries stay black.
        const SDL_Palette* pal = s->format->palette;
        for (int i = 0; i < pal->ncolors && i < 256; i++) {
            out.palette[3 * i] = uint8_t(pal->colors[i].r >> 2);
            out.palette[3 * i + 1] = uint8_t(pal->colors[i].g >> 2);
            out.palette[3 * i + 2] = uint8_t(pal->colors[i].b >> 2);
        }
    } else {
        ok = false;
        err = "cannot read the BMP's pixels";
    }
    SDL_FreeSurface(s);
    return ok;
}

bool write_bmp(const std::string& path, const Image& img, std::string& err) {
    if (img.width < 1 || img.height < 1) {
        err = "an empty graph cannot be a BMP";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, img.width, img.height, 8, 0, 0, 0, 0);
    if (!s) {
        err = std::string("out of memory: ") + SDL_GetError();
        return false;
    }
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        // The same scaling as the PCX writer: a component c becomes 4c.
        colours[i].r = uint8_t(img.palette[3 * i] * 4);
        colours[i].g = uint8_t(img.palette[3 * i + 1] * 4);
        colours[i].b = uint8_t(img.palette[3 * i + 2] * 4);
        colours[i].unused = 0;
    }
    SDL_SetColors(s, colours, 0, 256);
    bool ok = SDL_LockSurface(s) == 0;
    if (ok) {
        uint8_t* rows = static_cast<uint8_t*>(s->pixels);
        for (int y = 0; y < img.height; y++)
            std::memcpy(rows + y * s->pitch, &img.pixels[size_t(y) * size_t(img.width)], size_t(img.width));
        SDL_UnlockSurface(s);
        ok = SDL_SaveBMP(s, path.c_str()) == 0;
        if (!ok) err = std::string("write failed: ") + SDL_GetError();
    } else {
        err = "cannot fill the BMP";
    }
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace qorgfx
