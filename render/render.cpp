#include "render/render.h"

namespace qor {

// The renderer arrives with the graphics subsystem.
void init_regions() {}
void clear_text_table() {}
void clear_drawing_table() {}
void frame_end() {}

}  // namespace qor
