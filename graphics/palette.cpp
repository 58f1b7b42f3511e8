#include "graphics/palette.h"

#include <cstdlib>
#include <cstring>

#include "graphics/colour_tables.h"
#include "graphics/font_recolour.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

uint8_t paleta[768];
uint8_t dac[768];
int32_t dacout_r = 0, dacout_g = 0, dacout_b = 0;
int32_t now_dacout_r = 64, now_dacout_g = 64, now_dacout_b = 64;
int32_t dacout_speed = 8;
int32_t palcrc = 0;
int32_t paleta_cargada = 0;
int32_t activar_paleta = 0;
int32_t adaptar_paleta = 0;
int32_t hacer_fade = 0;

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

// The global word `fading`; the palette is also used before a program
// image exists (tools, some tests), when there is nothing to flag.
void set_fading() {
    if (mem) mem[G_fading] = 1;
}

}  // namespace

int32_t palette_crc(const uint8_t* pal) {
    uint32_t s = 0;
    for (int i = 0; i < 768; i++) s = (s + pal[i]) * 2u;
    return int32_t(s);
}

void set_paleta() {
    // The magnitude in 32 bits: INT_MIN has none as an int, and its low
    // 16 bits are 0, so such a fade stands still like one at speed 0.
    uint32_t speed = uint32_t(dacout_speed);
    int32_t step = int32_t((dacout_speed < 0 ? 0u - speed : speed) & 0xFFFFu);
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

void start_fade_on() {
    dacout_r = dacout_g = dacout_b = 0;
    dacout_speed = 8;
    if (now_dacout_r != 0 || now_dacout_g != 0 || now_dacout_b != 0) set_fading();
}

void start_fade_off() {
    dacout_r = dacout_g = dacout_b = 64;
    dacout_speed = 8;
    if (now_dacout_r != 64 || now_dacout_g != 64 || now_dacout_b != 64) set_fading();
}

void nueva_paleta() {
    palcrc = palette_crc(paleta);
    init_ghost();
    crear_ghost();
    // Both searches run while last_c1 still names the font's old colour,
    // which find_color never returns.
    uint8_t white = find_color(63, 63, 63);
    uint8_t black = find_color(0, 0, 0);
    recolour_system_font(last_c1, white, black);
    last_c1 = white;
    set_paleta();
    if (hacer_fade) {
        hacer_fade = 0;
        start_fade_on();
    }
}

void adopt_file_palette(const uint8_t* pal) {
    if (std::memcmp(pal, paleta, sizeof paleta) != 0) {
        // A visible picture dips by one step and fades back in; a screen
        // held dark (target 63 or more in every component) stays dark.
        if (dacout_r < 63 || dacout_g < 63 || dacout_b < 63) {
            hacer_fade = 1;
            start_fade_off();
        }
        std::memcpy(paleta, pal, sizeof paleta);
        nueva_paleta();
    }
    paleta_cargada = 1;
}

void build_remap_table(const uint8_t* pal, uint8_t table[256]) {
    table[0] = 0;
    for (int i = 1; i < 256; i++) table[i] = find_color(pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
}

void adaptar(uint8_t* pixels, int64_t count, const uint8_t* pal, const uint8_t* table) {
    if (!adaptar_paleta || count <= 0) return;
    uint8_t built[256];
    if (!table) {
        if (!pal || palette_crc(pal) == palcrc) return;
        build_remap_table(pal, built);
        table = built;
    }
    for (int64_t i = 0; i < count; i++) pixels[i] = table[pixels[i]];
}

}  // namespace qor
