// Graphics resources: the graphic store, fonts, palettes and colour tables.
#pragma once

#include <cstdint>

namespace qor {

extern uint8_t paleta[768];   // the game's palette, 6 bits per component
extern uint8_t dac[768];      // the palette shown, after the fade offset
extern int32_t dacout_r, dacout_g, dacout_b;              // fade target
extern int32_t now_dacout_r, now_dacout_g, now_dacout_b;  // fade now
extern int32_t dacout_speed;
extern int32_t paleta_cargada;
extern int32_t activar_paleta;
extern int32_t adaptar_paleta;
extern int32_t next_map_code;
extern uint8_t* ghost;        // transparency table (256 x 256)
extern int32_t* cuad;         // squared component differences

// Allocates the colour tables; false on failure.
bool alloc_colour_tables();
void clear_graphics_tables();
void clear_font_table();
void system_font();
void load_system_palette();
void nueva_paleta();
// One fade step and the recomputation of `dac`.
void set_paleta();
// True while the current fade offsets differ from the target.
bool fade_pending();

}  // namespace qor
