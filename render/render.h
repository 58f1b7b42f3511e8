// Frame composition and the tables it draws from.
#pragma once

namespace qor {

void init_regions();
void clear_text_table();
void clear_drawing_table();
// Composes and presents the frame (unless it is skipped).
void frame_end();

}  // namespace qor
