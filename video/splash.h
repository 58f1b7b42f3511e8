// The start-up image: a complete BMP file (320x200, 32 bits per pixel)
// drawn at build time by video/splash/make_splash.cpp.
#pragma once

#include <cstddef>

struct SDL_Surface;

namespace qor {

constexpr size_t SPLASH_BMP_BYTES = 256138;

// Weak: a build that does not link the generated image (the fuzz
// harnesses) sees a null pointer and shows no image.
extern const unsigned char madewithsplash[SPLASH_BMP_BYTES] __attribute__((weak));

// Blits the image unscaled at the top-left of `surface` (converted to its
// format) and flips it. False when there is no image or it cannot be shown.
bool show_splash(SDL_Surface* surface);

}  // namespace qor
