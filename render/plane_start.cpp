/*
 * Checks shared by starting scroll and mode-7 planes: a region gives the window, and two graph
 * codes of one file are resolved to graphs with pixels, a nullptr for each code that names none.
 */
#include "render/plane_start.h"

#include "graphics/graphic_store.h"
#include "render/layers.h"
#include "render/render.h"

namespace qor {

const uint8_t* plane_graph(int32_t file, int32_t code) {
    if (code == 0) return nullptr;
    // No bounds test here: check_plane_start calls this only after both codes passed the max_grf
    // range test and the file's code table was found.
    const uint8_t* r = g[file].code_table[code];
    return r && graph_width(r) > 0 && graph_height(r) > 0 ? r : nullptr;
}

int32_t check_plane_start(int32_t region_n, int32_t file, int32_t code_a, int32_t code_b, PlaneStart& out) {
    if (region_n < 0 || region_n >= REGION_COUNT) return 108;
    const Region& rg = region[region_n];
    int64_t w = int64_t(rg.x1) - rg.x0, h = int64_t(rg.y1) - rg.y0;
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return 146;
    if (file < 0 || file >= MAX_FILES) return 109;
    max_grf = file == 0 ? FILE0_CODES : FPG_CODES;
    if (code_a < 0 || code_a >= max_grf || code_b < 0 || code_b >= max_grf) return 110;
    if (!g[file].code_table) return 111;
    // A code that passes the checks but names no graph gives nullptr here, not an error; the
    // caller decides.
    out = {rg.x0, rg.y0, int32_t(w), int32_t(h), plane_graph(file, code_a), plane_graph(file, code_b)};
    return 0;
}

}  // namespace qor
