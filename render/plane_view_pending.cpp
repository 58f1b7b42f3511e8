// Stand-in for the scroll planes' own answer: reads the plane records the
// blitter reads when it draws a plane's processes. Weak, so the scroll
// planes' definition replaces it.
#include "render/fixed_math.h"
#include "render/layers.h"
#include "render/plane_view.h"

namespace qor {

__attribute__((weak)) bool scroll_plane_view(int32_t n, PlaneView& view) {
    if (n < 0 || n >= PLANE_COUNT || iscroll[n].on <= 0) return false;
    const ScrollRuntime& s = iscroll[n];
    view = {s.x, s.y, s.an, s.al, wrap_sub(s.x, s.front_x), wrap_sub(s.y, s.front_y)};
    return true;
}

}  // namespace qor
