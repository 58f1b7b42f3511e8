// Maths and the random generator.
#pragma once

#include <cstdint>

namespace qor {

void init_rnd(int32_t seed);
void init_sin_cos();

}  // namespace qor
