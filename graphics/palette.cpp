#include <cstdlib>

#include "graphics/palette.h"

namespace qor {

uint8_t paleta[768];
uint8_t dac[768];
int32_t dacout_r = 0, dacout_g = 0, dacout_b = 0;
int32_t now_dacout_r = 64, now_dacout_g = 64, now_dacout_b = 64;
int32_t dacout_speed = 8;
int32_t paleta_cargada = 0;
int32_t activar_paleta = 0;
int32_t adaptar_paleta = 0;

namespace {

void step_toward(int32_t& now, int32_t target, int32_t step) {
    if (now < target) {
        now += step;
        if (now > target) now = target;
    } else if (now > target) {
        now -= step;
        if (now < target) now = target;
    }
}

}  // namespace

void set_paleta() {
    int32_t step = std::abs(dacout_speed) & 0xFFFF;
    step_toward(now_dacout_r, dacout_r, step);
    step_toward(now_dacout_g, dacout_g, step);
    step_toward(now_dacout_b, dacout_b, step);
    const int32_t offset[3] = {now_dacout_r, now_dacout_g, now_dacout_b};
    for (int i = 0; i < 768; i++) {
        int32_t v = int32_t(paleta[i]) - offset[i % 3];
        dac[i] = uint8_t(v < 0 ? 0 : v > 63 ? 63 : v);
    }
}

bool fade_pending() {
    return now_dacout_r != dacout_r || now_dacout_g != dacout_g || now_dacout_b != dacout_b;
}

void nueva_paleta() { set_paleta(); }

// The built-in system palette arrives with the palette built-ins.
void load_system_palette() {}

}  // namespace qor
