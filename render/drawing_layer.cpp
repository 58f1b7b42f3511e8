// The drawing layer in the frame: every shape in use, in table order,
// clipped to its region, and the boxes it covered for the next restore.
#include <vector>

#include "render/drawings.h"
#include "render/layers.h"
#include "render/render.h"
#include "video/video.h"

namespace qor {

namespace {

struct Covered {
    int32_t x0, y0, x1, y1;  // inclusive
};
// What this frame's drawing layer may have written: each shape's box cut
// to its clip rectangle. Kept only until the dirty rectangles are taken.
std::vector<Covered> covered;

int64_t at_least(int64_t v, int64_t lo) { return v < lo ? lo : v; }
int64_t at_most(int64_t v, int64_t hi) { return v > hi ? hi : v; }

void clip_to_region(int32_t n) {
    const Region& r = region[n];
    // Regions are made inside the screen; after a change to a smaller mode
    // they may reach past it, and no shape may write outside the buffer.
    clipx0 = int32_t(at_least(r.x0, 0));
    clipy0 = int32_t(at_least(r.y0, 0));
    clipx1 = int32_t(at_most(r.x1, vga_an));
    clipy1 = int32_t(at_most(r.y1, vga_al));
}

void draw_shape(const Drawing& d, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    switch (d.kind) {
        case DRAW_LINE:
            line(d.x0, d.y0, d.x1, d.y1);
            break;
        case DRAW_RECTANGLE: {
            line(left, top, right, top);
            line(left, bottom, right, bottom);
            // The sides, only on the rows the clip rectangle shows; a box
            // one column wide gets each side pixel twice.
            int64_t r0 = at_least(top + 1, clipy0), r1 = at_most(bottom - 1, int64_t(clipy1) - 1);
            for (int64_t r = r0; r <= r1; r++) {
                line_pixel(left, r);
                line_pixel(right, r);
            }
            break;
        }
        case DRAW_BOX:
            fill_box(left, top, right, bottom);
            break;
        case DRAW_ELLIPSE:
        case DRAW_FILLED_ELLIPSE:
            circulo(left, top, right, bottom, d.kind == DRAW_FILLED_ELLIPSE);
            break;
        default:
            break;
    }
}

}  // namespace

void pinta_drawings() {
    covered.clear();
    for (const Drawing& d : drawing) {
        if (d.kind == DRAW_FREE) continue;
        int64_t left = d.x0 < d.x1 ? d.x0 : d.x1, right = d.x0 < d.x1 ? d.x1 : d.x0;
        int64_t top = d.y0 < d.y1 ? d.y0 : d.y1, bottom = d.y0 < d.y1 ? d.y1 : d.y0;
        clip_to_region(uint32_t(d.region) < 32 ? d.region : 0);
        if (right < clipx0 || left >= clipx1 || bottom < clipy0 || top >= clipy1) continue;
        color = d.colour;
        line_fx = d.opacity;
        set_pen();
        draw_shape(d, left, top, right, bottom);
        if (clipx0 < clipx1 && clipy0 < clipy1)
            covered.push_back({int32_t(at_least(left, clipx0)), int32_t(at_least(top, clipy0)),
                               int32_t(at_most(right, clipx1 - 1)), int32_t(at_most(bottom, clipy1 - 1))});
    }
}

void record_drawing_boxes() {
    for (const Covered& c : covered) volcado_parcial(c.x0, c.y0, c.x1 - c.x0 + 1, c.y1 - c.y0 + 1);
    covered.clear();
}

}  // namespace qor
