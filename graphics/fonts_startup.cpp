#include "graphics/fonts.h"

namespace qor {

// Stand-ins until fonts are built (a definition there replaces these weak
// ones at link time).
__attribute__((weak)) void clear_font_table() {}
__attribute__((weak)) void system_font() {}

}  // namespace qor
