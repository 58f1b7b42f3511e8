// The frame dump (QORVANE_SHOT): the last composed frame, written as a PCX
// with the game's palette on every way out, so tests and bug reports can
// see exactly what the game drew.
#include <cstdio>

#include "graphics/graphic_store.h"
#include "graphics/palette.h"
#include "runtime/test_controls.h"
#include "video/video.h"

namespace qor {

void write_exit_shot() {
    // A failure while writing must not come back here through the exit.
    static bool done = false;
    const char* path = shot_path();
    if (done || !path || !copia) return;
    done = true;
    if (!save_pcx_image(path, copia, vga_an, vga_al, paleta))
        std::fprintf(stderr, "qorvane: could not write the frame dump %s\n", path);
}

}  // namespace qor
