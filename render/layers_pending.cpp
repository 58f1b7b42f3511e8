// Stand-ins for the layers that are not built yet: empty tables, nothing
// drawn. Each is weak so that the layer's real definition replaces it.
#include "render/layers.h"

namespace qor {

__attribute__((weak)) void scroll_simple() {}
__attribute__((weak)) void scroll_parallax() {}
__attribute__((weak)) void pinta_m7(int32_t) {}

__attribute__((weak)) void clear_drawing_table() {}
__attribute__((weak)) bool drawings_in_use() { return false; }
__attribute__((weak)) void pinta_drawings() {}
__attribute__((weak)) void record_drawing_boxes() {}

}  // namespace qor
