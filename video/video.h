// Video output: the screen buffers, the video-mode list, the host window
// (an 8-bit SDL surface), the presentation of each finished frame and the
// table of dirty row spans from which the next frame restores the
// background.
#pragma once

#include <cstdint>

struct SDL_Surface;

namespace qor {

extern int32_t vga_an, vga_al;  // screen width and height in pixels
extern uint8_t* copia;          // frame being composed, vga_an x vga_al, row stride vga_an
extern uint8_t* copia2;         // background: the screen with nothing drawn over it

// The game's 8-bit screen as the host shows it: the window's own surface
// when the window is not scaled, else a surface of the game's size that is
// drawn enlarged into the window. Null before the first mode set or when
// no window could be made.
extern SDL_Surface* vga;
extern SDL_Surface* screen_window;  // the host's window (or full screen) surface
extern uint8_t fsmode;              // 1 while the surface is full screen

// Frame recording, driven by the presentation key chords.
extern int32_t recording;
extern int32_t framecount;  // frames seen while recording; numbering continues across recordings

// Largest screen a mode change accepts: the span table has one entry per
// row, and span starts and lengths are 16-bit.
constexpr int32_t SCAN_ROWS = 2048;
constexpr int32_t MAX_SCREEN_WIDTH = 32767;

// Dirty spans of one screen row, in pixels. A length of 0 is an empty span;
// B is used only when A is, and then lies wholly right of A, not touching.
struct ScanRow {
    int16_t a_start, a_len, b_start, b_len;
};
extern ScanRow scan[SCAN_ROWS];

// Entries of the video-mode list (global words video_modes): width,
// height, code = width * 1000 + height.
constexpr int32_t VIDEO_MODE_SLOTS = 32;

// Allocates `copia` and `copia2` zero-filled for the current size, freeing
// the old ones; false when either allocation fails.
bool alloc_screen_buffers();
// Fills the video-mode list with the modes offered to every game.
void detectar_vesa();
// Creates the host surface for vga_an x vga_al. The first call starts the
// start-up image.
void svmode();
// Leaves full screen; every way out of the runtime calls it.
void rvmode();
// Switches `surface` between window and full screen: 1 on success.
int SDL_ToggleFS(SDL_Surface* surface);
// Uploads `dac` (6-bit components) as the surface's palette.
void set_dac();
// Waiting for the vertical retrace: nothing to wait for on a host window.
void retrazo();

// Presents a finished frame (key chords, then the copy), then empties the
// span table. Returns 0.
int volcado(const uint8_t* frame);
// Copies a vga_an x vga_al frame to the surface and shows it.
void volcadosdl(const uint8_t* frame);
// The presentation key chords (full-screen toggle, snapshot, frame
// recording), run by `volcado` before the copy.
void presentation_keys(const uint8_t* frame);

// Mouse positions between the host window and the game's own pixels,
// through the window's scale (unclamped).
void window_to_game_pixels(int32_t wx, int32_t wy, int32_t& gx, int32_t& gy);
void game_to_window_pixels(int32_t gx, int32_t gy, int32_t& wx, int32_t& wy);

// Records the rectangle as dirty: the next `restore` copies it back.
void volcado_parcial(int32_t x, int32_t y, int32_t w, int32_t h);
// Empties the span table.
void init_volcado();
// Copies every recorded span of every row from `src` to `dst`.
void restore(uint8_t* dst, const uint8_t* src);

// Writes the last composed frame when a frame dump was asked for
// (QORVANE_SHOT). Runs once, on the way out.
void write_exit_shot();

}  // namespace qor
