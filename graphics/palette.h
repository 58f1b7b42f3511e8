// The game's palette, the faded palette shown, and the fade state.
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

// Copies the built-in system palette into `paleta`.
void load_system_palette();
void nueva_paleta();
// One fade step and the recomputation of `dac`.
void set_paleta();
// True while the current fade offsets differ from the target.
bool fade_pending();

}  // namespace qor
