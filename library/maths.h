// Maths and the random generator: the fixed-unit geometry shared by the
// movement built-ins, the game's reproducible random sequence, and the
// fixed-point sine and cosine tables the mode-7 renderer reads.
#pragma once

#include <cstdint>

#include "runtime/keystream.h"

namespace qor {

// Sine and cosine of i * 360000 / 4096 thousandths of a degree, scaled by
// 2^24; entry 4096 closes the turn and equals entry 0. Built once at
// start-up by `init_sin_cos`.
constexpr int32_t SIN_TABLE_STEPS = 4096;
extern int32_t seno[SIN_TABLE_STEPS + 1];
extern int32_t coseno[SIN_TABLE_STEPS + 1];
void init_sin_cos();

// The game's random generator. Its step is the keystream's step, on a
// state of its own so that deciphering files never disturbs the game's
// sequence (nor the other way round).
extern Keystream seed;
void init_rnd(int32_t v);
uint8_t rnd();                               // one step
int32_t _random(int32_t low, int32_t high);  // rand(low, high): four steps

// Horizontal and vertical components of `distance` along `angle`
// (thousandths of a degree; y grows downward, so up is negative).
int32_t get_distx(int32_t angle, int32_t distance);
int32_t get_disty(int32_t angle, int32_t distance);

}  // namespace qor
