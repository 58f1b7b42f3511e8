// The path-finding built-ins: path_find (84), path_line (85), path_free (86).
#include "graphics/graphic_store.h"
#include "library/builtins.h"
#include "pathfind/pathfind.h"
#include "runtime/errors.h"
#include "runtime/image_layout.h"
#include "runtime/memory.h"

namespace qor {

namespace {

// The checks every path built-in makes on its map: cell size (151), the
// graph lookup (109, 110, 111, 121; file 64 is refused like any other
// number past the table), the map's size (152).
bool open_map(int32_t file, int32_t graph, int32_t tile, PathMap& m) {
    if (tile < 1 || tile > PATH_MAX_TILE) {
        e(151);
        return false;
    }
    uint8_t* r = graph_lookup(file, graph);
    if (!r) return false;
    const int32_t w = graph_width(r), h = graph_height(r);
    if (w < 1 || w > PATH_MAX_SIDE || h < 1 || h > PATH_MAX_SIDE) {
        e(152);
        return false;
    }
    m = {graph_pixels(r), w, h, tile};
    return true;
}

int32_t process_x() { return mem[id + L_pos_x]; }
int32_t process_y() { return mem[id + L_pos_y]; }

}  // namespace

void bi_path_find() {
    const int32_t mode = arg(0), file = arg(1), graph = arg(2), tile = arg(3);
    const int32_t x = arg(4), y = arg(5), buffer = arg(6), length = arg(7);
    result(0);
    // Both ends of the buffer, the first word and the one after the last,
    // must lie in the game's data; the points written lie between them.
    if (!data_range_ok(buffer, int64_t(buffer) + length)) {
        e(122);
        return;
    }
    PathMap m;
    if (!open_map(file, graph, tile, m)) return;
    const int32_t fx = process_x(), fy = process_y();
    if (!path_in_area(m, x, y) || !path_in_area(m, fx, fy)) return;
    const int32_t points = length > 0 ? length / 2 : 0;
    const int32_t count = path_find_route(m, mode, fx, fy, x, y, mem + buffer, points);
    if (count < 0) {
        e(100);
        return;
    }
    result(count);
}

void bi_path_line() {
    const int32_t file = arg(0), graph = arg(1), tile = arg(2), x = arg(3), y = arg(4);
    result(0);
    PathMap m;
    if (!open_map(file, graph, tile, m)) return;
    const int32_t fx = process_x(), fy = process_y();
    if (!path_in_area(m, x, y) || !path_in_area(m, fx, fy)) return;
    result(path_line_blocked(m, fx, fy, x, y) ? 0 : 1);
}

void bi_path_free() {
    const int32_t file = arg(0), graph = arg(1), tile = arg(2), x = arg(3), y = arg(4);
    result(0);
    PathMap m;
    if (!open_map(file, graph, tile, m)) return;
    if (!path_in_area(m, x, y)) return;
    result(m.cells[(y / tile) * m.width + x / tile] == 0 ? 1 : 0);
}

}  // namespace qor
