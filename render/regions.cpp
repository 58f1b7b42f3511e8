// The clipping regions and define_region.
#include "library/builtins.h"
#include "render/render.h"
#include "runtime/errors.h"
#include "video/video.h"

namespace qor {

Region region[REGION_COUNT];

void reset_region_to_screen(int n) {
    if (n >= 0 && n < REGION_COUNT) region[n] = {0, vga_an, 0, vga_al};
}

void init_regions() {
    for (int n = 0; n < REGION_COUNT; n++) reset_region_to_screen(n);
}

// define_region(n, x, y, width, height): the rectangle is cut to the
// screen first; one lying wholly outside is refused before n is looked at.
void bi_define_region() {
    int32_t n = arg(0);
    int64_t x = arg(1), y = arg(2), w = arg(3), h = arg(4);
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > vga_an) w = vga_an - x;
    if (y + h > vga_al) h = vga_al - y;
    if (w < 0 || h < 0) {
        e(120);
        return result(n);
    }
    if (n < 0 || n >= REGION_COUNT) {
        e(108);
        return result(0);
    }
    region[n] = {int32_t(x), int32_t(x + w), int32_t(y), int32_t(y + h)};
    result(1);
}

}  // namespace qor
