// The C runtime's rand()/srand() as the engine and game expect them: 15-bit results, 0..32767.
#pragma once
#include <cstdint>

namespace tw::platform {

constexpr int kRandMax = 32767;

// Process-wide linear congruential generator; the same seed gives the same sequence.
void SeedRand(uint32_t seed);
int Rand();

} // namespace tw::platform
