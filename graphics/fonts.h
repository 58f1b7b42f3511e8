// Fonts.
#pragma once

namespace qor {

void clear_font_table();
void system_font();

}  // namespace qor
