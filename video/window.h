// The host window behind the game's 8-bit screen. Unscaled, the window's
// own 8-bit surface is the screen `vga`, as it always was; scaled, `vga`
// is an 8-bit surface of the game's size that each presentation draws,
// enlarged, into the window, which then has the display's own depth.
#pragma once

#include <cstdint>

#include "video/scaling.h"

namespace qor {

// Asks the host for a window, or a full screen with `full_flags` when it
// is unscaled, for the game's vga_an x vga_al screen, and points `vga` and
// `screen_window` at the result. A scaled window the host refuses falls
// back to an unscaled one. False, with neither surface, when the host
// refuses that too.
bool open_host_surface(bool full_screen, uint32_t full_flags);
// Shows what `vga` holds in a scaled window; nothing to do unscaled.
void show_scaled();
// The plan of the window now open.
const WindowPlan& current_window_plan();

}  // namespace qor
