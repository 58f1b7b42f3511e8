// Where a point of a scroll plane appears on the screen. The sprite
// blitter, the collision tests and the region tests all convert through
// this one rule, so a process inside a plane is hit where it is drawn.
#pragma once

#include <cstdint>

#include "render/fixed_math.h"
#include "render/layers.h"

namespace qor {

// Converts (x, y), a point in the coordinates of scroll plane `plane` (a
// process's position already divided by its positive `coord_denominator`),
// to screen coordinates in place: the foreground's position lands on the
// window's top-left corner. False, and (x, y) unchanged, when `plane` is
// not 0..9 or that plane is off.
inline bool scroll_plane_to_screen(int32_t plane, int32_t& x, int32_t& y) {
    if (plane < 0 || plane >= PLANE_COUNT || iscroll[plane].on <= 0) return false;
    const ScrollRuntime& s = iscroll[plane];
    x = wrap_add(wrap_sub(x, s.front_x), s.x);
    y = wrap_add(wrap_sub(y, s.front_y), s.y);
    return true;
}

// A plane's window on the screen and the offset that takes plane
// coordinates to screen ones, for code that converts many points of one
// plane (collision masks, region tests): screen = plane position + (dx, dy).
struct PlaneView {
    int32_t x, y, an, al;  // the plane's window on the screen
    int32_t dx, dy;
};

// Scroll plane n (0..9): false when it is off (or n is out of range).
inline bool scroll_plane_view(int32_t n, PlaneView& view) {
    if (n < 0 || n >= PLANE_COUNT || iscroll[n].on <= 0) return false;
    const ScrollRuntime& s = iscroll[n];
    view = {s.x, s.y, s.an, s.al, wrap_sub(s.x, s.front_x), wrap_sub(s.y, s.front_y)};
    return true;
}

}  // namespace qor
