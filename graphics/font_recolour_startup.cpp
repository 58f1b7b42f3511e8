#include "graphics/font_recolour.h"

namespace qor {

// Stand-in until the fonts subsystem holds the system font's pixels (its
// definition replaces this weak one at link time).
__attribute__((weak)) void recolour_system_font(int32_t, uint8_t, uint8_t) {}

}  // namespace qor
