// The geometry of a scaled blit: where the scaled graph lands, which part
// of it a clip rectangle shows, and the source accumulators (1/256 pixel)
// of its first visible pixel. The scaled blit writes the pixels of this
// plan; the collision test reads the same ones.
#pragma once

#include <cstdint>

namespace qor {

struct ScaledPlan {
    int32_t left, top;     // top-left of the scaled graph
    int32_t ow, oh;        // its drawn width and height
    int64_t lc, tc;        // columns and rows cut on the left and at the top
    int cols, rows;        // visible columns and rows
    uint32_t u0, du, v0, dv;  // source accumulators: first pixel, step
};

// Plans graph w x h with reference point (cx, cy) scaled by `size` percent
// around (x, y), cut to [cx0, cx1) x [cy0, cy1). Always fills left, top,
// ow and oh; returns false when no pixel is visible.
bool plan_scaled(int32_t x, int32_t y, int32_t w, int32_t h, int32_t cx, int32_t cy, int32_t size, int32_t flags,
                 int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1, ScaledPlan& plan);

}  // namespace qor
