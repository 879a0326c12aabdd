// The C runtime's rand()/srand() as the engine and game expect them: 15-bit results, 0..32767.
#pragma once
#include <cstdint>

namespace tw::platform {

constexpr int kRandMax = 32767;

// Process-wide linear congruential generator; the same seed gives the same sequence.
void SeedRand(uint32_t seed);
int Rand();

// The same generator as an object, for an owner that needs a sequence nobody else draws from
// (the shop world, so that a seeded run replays exactly). Main thread only.
class RandGenerator {
public:
    explicit RandGenerator(uint32_t seed = 1) : mState(seed) {}
    void Seed(uint32_t seed) { mState = seed; }
    int Next();  // 0..kRandMax

private:
    uint32_t mState;
};

}  // namespace tw::platform
