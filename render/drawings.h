// The drawing layer: vector shapes (lines, rectangles, filled boxes,
// ellipses, filled ellipses) that a game registers with `draw` and that are
// redrawn from the table every frame at `drawing_depth`. Translucent
// shapes mix through `ghost`. The table's functions that composition calls
// (clear_drawing_table, drawings_in_use, pinta_drawings,
// record_drawing_boxes) are declared in render/layers.h.
#pragma once

#include <cstdint>

namespace qor {

enum DrawingKind : int32_t {
    DRAW_FREE = 0,
    DRAW_LINE = 1,
    DRAW_RECTANGLE = 2,
    DRAW_BOX = 3,
    DRAW_ELLIPSE = 4,
    DRAW_FILLED_ELLIPSE = 5,
};

// One shape; handle 2 * i + 1 names entry i.
struct Drawing {
    int32_t kind, colour, opacity, region;
    int32_t x0, y0, x1, y1;
};
constexpr int DRAWING_COUNT = 256;
extern Drawing drawing[DRAWING_COUNT];

// Ellipses taller than this many rows draw nothing.
constexpr int64_t MAX_ELLIPSE_ROWS = 1024;

// The current pen: colour and opacity level (0..15; 15 opaque, above 15
// nothing is written). Shapes are clipped to the clip rectangle
// clipx0..clipy1 of render/render.h, which must lie inside the screen.
extern int32_t color, line_fx;

// Makes the pen's mix table current for `color` and `line_fx`; the
// rasterisers below read it. Call after changing either or `ghost`.
void set_pen();
// Writes one pixel with the pen if it lies inside the clip rectangle.
void line_pixel(int64_t x, int64_t y);
// A clipped line from the first point to the second, Bresenham's stepping
// (a decision value of 0 does not step the minor axis). Coordinates are
// 64-bit so that shapes near the ends of the 32-bit range cannot wrap.
void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
// A filled box: line(left, r, right, r) for every row r from top to
// bottom, cut to the clip rectangle once.
void fill_box(int64_t left, int64_t top, int64_t right, int64_t bottom);
// An ellipse, outlined or filled, over the box left..right x top..bottom.
void circulo(int64_t left, int64_t top, int64_t right, int64_t bottom, bool filled);

}  // namespace qor
