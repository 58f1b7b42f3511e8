// The layers frame composition draws besides screen processes: scroll
// planes, mode-7 planes, the text layer and the drawing layer.
//
// Those layers are built later; until then the functions below are weak
// stand-ins (render/layers_pending.cpp) that draw nothing and report every
// layer empty, and the plane records stay off. Defining a function in the
// layer's own file replaces its stand-in at link time.
#pragma once

#include <cstdint>

namespace qor {

constexpr int PLANE_COUNT = 10;

// Runtime record of a scroll plane: what composition and the blitter read.
// The scroll planes extend it with their buffers.
struct ScrollRuntime {
    int32_t on;                // 0 off, 1 one layer, 2 two layers
    int32_t drawn;             // drawn in this frame's depth pass
    int32_t x, y, an, al;      // window on the screen
    int32_t front_x, front_y;  // foreground position: graph pixel at the window's top-left
};
extern ScrollRuntime iscroll[PLANE_COUNT];

// Runtime record of a mode-7 plane, as far as composition reads it.
struct Mode7Runtime {
    int32_t on;
    int32_t drawn;
    int32_t x, y, an, al;  // window on the screen
};
extern Mode7Runtime im7[PLANE_COUNT];

// Scroll plane being drawn (its sprite pass clips to its window).
extern int32_t snum;

// Scroll plane `snum`: its picture, then its processes (pinta_sprites_scroll).
void scroll_simple();
void scroll_parallax();
// Mode-7 plane n with its processes.
void pinta_m7(int32_t n);

void clear_text_table();
// Any text slot in use?
bool texts_in_use();
// Draws the text layer from slot `first` on.
void pinta_textos(int32_t first);
// Records, with volcado_parcial, the dirty box of every text slot in use
// whose width is not 0.
void record_text_boxes();

void clear_drawing_table();
// Any drawing entry in use?
bool drawings_in_use();
void pinta_drawings();
// Records, with volcado_parcial, the boxes the drawing layer covered in
// this frame, so the next partial restore erases moved and deleted shapes.
void record_drawing_boxes();

// Composition reaches the layers through this table, which starts out
// holding the functions above; a test may swap an entry to watch the
// order in which the depth pass draws.
struct LayerCalls {
    void (*scroll_simple)();
    void (*scroll_parallax)();
    void (*pinta_m7)(int32_t);
    bool (*texts_in_use)();
    void (*pinta_textos)(int32_t);
    void (*record_text_boxes)();
    bool (*drawings_in_use)();
    void (*pinta_drawings)();
};
extern LayerCalls layer_calls;

}  // namespace qor
