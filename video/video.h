// Video output: screen buffers, video modes and presentation.
// The window and presentation are built with the graphics subsystem; until
// then the start-up sequence calls these and they keep the screen state.
#pragma once

#include <cstdint>

namespace qor {

extern int32_t vga_an, vga_al;      // screen width and height
extern uint8_t* copia;              // frame being composed
extern uint8_t* copia2;             // background

// Allocates `copia` and `copia2` for the current size; false on failure.
bool alloc_screen_buffers();
void detectar_vesa();
// Sets the video mode. The first call starts the splash phase.
void svmode();
void rvmode();
void set_dac();
void init_volcado();
// Writes the last composed frame when a frame dump was asked for.
void write_exit_shot();

}  // namespace qor
