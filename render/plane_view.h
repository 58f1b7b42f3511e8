// Where a scroll plane shows on the screen, for code that must turn a
// position inside a plane into screen coordinates outside the plane's own
// drawing (collision tests and region tests run while processes execute).
#pragma once

#include <cstdint>

namespace qor {

struct PlaneView {
    int32_t x, y, an, al;  // the plane's window on the screen
    int32_t dx, dy;        // plane position + (dx, dy) = screen position
};

// Scroll plane n (0..9): false when it is off (or n is out of range);
// otherwise its window and the offset window - foreground position.
bool scroll_plane_view(int32_t n, PlaneView& view);

}  // namespace qor
