// 8-bit BMP files through SDL's writer (bmp_read.cpp reads them).
#include <SDL.h>

#include <cstring>

#include "tools/gfx/image.h"

namespace qorgfx {

// Writes an indexed Image as an 8-bit BMP through an SDL surface. The 256 palette entries are
// copied into the surface's colours, the pixel rows are copied into the surface while it is
// locked, and SDL saves the result. The surface is freed whether the lock, the save or neither
// fails.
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
