// Window scaling: how big the host window is for a game screen, where the
// picture sits in it, how a pixel of the window maps back to the game's
// own pixels, and the scaler that draws the 8-bit picture into a window
// surface of any depth. Nothing here talks to SDL, so it can be tested
// and measured on its own.
#pragma once

#include <cstdint>

namespace qor {

// What the presentation is asked for.
struct ScaleRequest {
    int32_t fixed_factor = 0;  // QORVANE_SCALE; 0 lets the desktop decide
    bool aspect = false;       // QORVANE_ASPECT=4:3
    bool full_screen = false;
    int32_t desktop_w = 0, desktop_h = 0;  // 0 when the host does not say
    bool dummy_driver = false;             // SDL's headless driver
};

// Where the game's w x h picture goes: scaled `factor` times across, to
// `picture_h` rows down (h * factor, or 6/5 of that with aspect
// correction), at (left, top) of a window_w x window_h host surface.
struct WindowPlan {
    int32_t game_w = 0, game_h = 0;
    int32_t window_w = 0, window_h = 0;
    int32_t factor = 1;
    int32_t picture_w = 0, picture_h = 0;
    int32_t left = 0, top = 0;
    // One window pixel per game pixel: the host surface itself is the
    // 8-bit screen, as with no scaling at all.
    bool direct() const {
        return picture_w == game_w && picture_h == game_h && window_w == game_w && window_h == game_h;
    }
};

// The largest host surface the scaler draws into: SDL 1.2 keeps a
// surface's pitch in 16 bits, so 16383 pixels of 4 bytes a row at most.
constexpr int32_t MAX_WINDOW_SIDE = 16383;

WindowPlan plan_window(int32_t game_w, int32_t game_h, const ScaleRequest& request);

// A point of the host window in the game's pixels; outside the picture
// (full-screen borders) it lies outside the screen, and the mouse layer
// clamps it.
void window_to_game(const WindowPlan& plan, int32_t wx, int32_t wy, int32_t& gx, int32_t& gy);
// The window pixel that maps back to game pixel (gx, gy): the first of the
// block the game pixel is drawn as.
void game_to_window(const WindowPlan& plan, int32_t gx, int32_t gy, int32_t& wx, int32_t& wy);

// Draws the w x h 8-bit picture `src` (rows `src_pitch` bytes apart)
// into `dst`, a surface of `bytes_per_pixel` 1 to 4 with rows `dst_pitch`
// bytes apart, at the plan's picture position; `lut` gives the window
// pixel value of each colour (for 1 byte a pixel, the index itself).
void scale_picture(const WindowPlan& plan, const uint8_t* src, int32_t src_pitch, const uint32_t lut[256], uint8_t* dst,
                   int32_t dst_pitch, int32_t bytes_per_pixel);

}  // namespace qor
