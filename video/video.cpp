// The screen buffers and the video-mode list.
#include "video/video.h"

#include <cstdlib>
#include <utility>

#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

int32_t vga_an = 320, vga_al = 200;
uint8_t* copia = nullptr;
uint8_t* copia2 = nullptr;
int32_t recording = 0;
int32_t framecount = 0;

bool alloc_screen_buffers() {
    std::free(copia);
    std::free(copia2);
    size_t n = size_t(vga_an) * size_t(vga_al);
    copia = static_cast<uint8_t*>(std::calloc(n, 1));
    copia2 = static_cast<uint8_t*>(std::calloc(n, 1));
    return copia && copia2;
}

namespace {

struct Mode {
    int32_t width, height;
};

// The same list for every game: nothing is asked of the host, which can
// show any size in a window.
constexpr Mode OFFERED_MODES[] = {{320, 200}, {320, 240}, {320, 400}, {360, 240}, {360, 360}, {376, 282}};

int64_t sort_key(const int32_t* entry) { return int64_t(entry[0]) * 10000 + entry[1]; }

}  // namespace

void detectar_vesa() {
    int32_t* list = mem + G_video_modes;
    int32_t n = 0;
    for (const Mode& m : OFFERED_MODES) {
        int32_t* e = list + 3 * n++;
        e[0] = m.width;
        e[1] = m.height;
        e[2] = m.width * 1000 + m.height;
    }
    // Ascending by width, then height (insertion sort: six entries).
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = i; j > 0 && sort_key(list + 3 * (j - 1)) > sort_key(list + 3 * j); j--)
            for (int k = 0; k < 3; k++) std::swap(list[3 * (j - 1) + k], list[3 * j + k]);
    mem[G_video_mode_count] = n;
}

void retrazo() {}

}  // namespace qor
