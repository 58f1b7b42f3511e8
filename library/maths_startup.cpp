#include "library/maths.h"

namespace qor {

// Stand-ins until the maths built-ins define these (a definition there
// replaces these weak ones at link time).
__attribute__((weak)) void init_rnd(int32_t) {}
__attribute__((weak)) void init_sin_cos() {}

}  // namespace qor
