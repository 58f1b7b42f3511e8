// The plane records and the table through which composition reaches the
// layers. What else a plane holds (buffers, graphs) lives beside them in
// `scroll_plane` (render/scroll_plane.h) and `m7_plane` (render/mode7.h).
#include "render/layers.h"

namespace qor {

ScrollRuntime iscroll[PLANE_COUNT];
Mode7Runtime im7[PLANE_COUNT];
int32_t snum = 0;

LayerCalls layer_calls = {scroll_simple,    scroll_parallax,   pinta_m7,        texts_in_use,
                          pinta_textos,     record_text_boxes, drawings_in_use, pinta_drawings};

}  // namespace qor
