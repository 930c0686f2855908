#pragma once
// Delphi's random generator, shared by every library of the process: a
// 32-bit linear congruential generator (seed * $08088405 + 1) whose seed
// starts at 0. The libraries never seed it, so a fresh process draws the
// same sequence as a fresh Delphi program that never calls Randomize.
#include <cstdint>

namespace delphi_random {

// The next float from 0 up to, not including, 1: the new seed read as an
// unsigned 32-bit number times 2^-32.
double Random();
// The next integer from 0 to range - 1: the high 32 bits of the unsigned
// product of range and the new seed (a range of 0 gives 0; a negative
// range is taken as its unsigned 32-bit value, as Delphi does).
int32_t Random(int32_t range);

// The current seed (Delphi's RandSeed).
int32_t RandSeed();
void SetRandSeed(int32_t seed);

} // namespace delphi_random
