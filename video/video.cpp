#include "video/video.h"

#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/scheduler.h"
#include "runtime/test_controls.h"

namespace qor {

int32_t vga_an = 320, vga_al = 200;
uint8_t* copia = nullptr;
uint8_t* copia2 = nullptr;

namespace {
bool mode_set_once = false;
}

bool alloc_screen_buffers() {
    std::free(copia);
    std::free(copia2);
    size_t n = size_t(vga_an) * size_t(vga_al);
    copia = static_cast<uint8_t*>(std::calloc(n, 1));
    copia2 = static_cast<uint8_t*>(std::calloc(n, 1));
    return copia && copia2;
}

void detectar_vesa() {}

void svmode() {
    if (!mode_set_once) {
        mode_set_once = true;
        // The start-up image shows for this long before any process runs.
        splashtime = splash_duration_ms();
        oldticks = qor_ticks();
    }
}

void rvmode() {}
void set_dac() {}
void init_volcado() {}
void write_exit_shot() {}

}  // namespace qor
