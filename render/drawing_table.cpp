// The drawing table and its built-ins: draw, delete_draw, move_draw.
#include "library/builtins.h"
#include "render/drawings.h"
#include "render/layers.h"
#include "runtime/errors.h"

namespace qor {

Drawing drawing[DRAWING_COUNT];

namespace {

// Entry named by a handle: odd, 1..511, in use. -1 when it names none.
int entry_of(int32_t handle) {
    if (handle < 1 || handle > 2 * DRAWING_COUNT - 1 || (handle & 1) == 0) return -1;
    int i = (handle - 1) / 2;
    return drawing[i].kind != DRAW_FREE ? i : -1;
}

}  // namespace

void clear_drawing_table() {
    for (Drawing& d : drawing) d = {};
}

bool drawings_in_use() {
    for (const Drawing& d : drawing)
        if (d.kind != DRAW_FREE) return true;
    return false;
}

// draw(kind, colour, opacity, region, x0, y0, x1, y1): the handle of the
// new shape, or 0 when it was refused. Every failed check raises its own
// error (a game that ignores errors sees each of them) and frees the entry.
void bi_draw() {
    int i = 0;
    while (i < DRAWING_COUNT && drawing[i].kind != DRAW_FREE) i++;
    // A full table has no entry and no handle left (handles stop at 511):
    // the shape is refused with an error of its own, like the other
    // refusals, and the table is left as it was.
    if (i == DRAWING_COUNT) {
        e(176);
        return result(0);
    }
    Drawing& d = drawing[i];
    d = {arg(0), arg(1), arg(2), arg(3), arg(4), arg(5), arg(6), arg(7)};
    if (uint32_t(d.kind) - 1 > 4) {
        d.kind = DRAW_FREE;
        e(173);
    }
    if (uint32_t(d.colour) > 255) {
        d.kind = DRAW_FREE;
        e(154);
    }
    if (uint32_t(d.opacity) > 15) {
        d.kind = DRAW_FREE;
        e(174);
    }
    if (uint32_t(d.region) > 31) {
        d.kind = DRAW_FREE;
        e(108);
    }
    result(d.kind != DRAW_FREE ? 2 * i + 1 : 0);
}

// delete_draw(handle), or -1 for every shape: the argument, or 0 after an error.
void bi_delete_draw() {
    int32_t handle = arg(0);
    if (handle == -1) return clear_drawing_table();
    int i = entry_of(handle);
    if (i < 0) {
        e(175);
        return result(0);
    }
    drawing[i].kind = DRAW_FREE;
}

// move_draw(handle, colour, opacity, x0, y0, x1, y1): kind and region stay.
void bi_move_draw() {
    int i = entry_of(arg(0));
    int32_t colour = arg(1), opacity = arg(2), x0 = arg(3), y0 = arg(4), x1 = arg(5), y1 = arg(6);
    result(0);
    if (i < 0) return e(175);
    Drawing& d = drawing[i];
    d.colour = colour;
    d.opacity = opacity;
    d.x0 = x0;
    d.y0 = y0;
    d.x1 = x1;
    d.y1 = y1;
    if (uint32_t(colour) > 255) {
        d.kind = DRAW_FREE;
        e(154);
    }
    if (uint32_t(opacity) > 15) {
        d.kind = DRAW_FREE;
        e(174);
    }
}

}  // namespace qor
