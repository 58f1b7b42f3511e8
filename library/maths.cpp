#include "library/maths.h"

namespace qor {

// The maths built-ins arrive with the library; their tables start empty.
void init_rnd(int32_t) {}
void init_sin_cos() {}

}  // namespace qor
