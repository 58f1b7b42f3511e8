// Where a point of a scroll plane appears on the screen. The sprite
// blitter and the collision tests both convert through this one function,
// so a process inside a plane is hit where it is drawn.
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

}  // namespace qor
