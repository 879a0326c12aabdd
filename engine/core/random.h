// Mersenne Twister MT19937 as published (init_genrand, init_by_array, genrand_int32).
#pragma once
#include <cstdint>

class TRandom {
public:
    TRandom();  // the fixed default four-word seed

    void Seed(uint32_t seed);
    void SeedArray(const uint32_t* words, int count);
    uint32_t Next();

    float RandomFloat();            // [0, 1)
    int RandomRange(int a, int b);  // [a, b] for a <= b

    // The output-to-float step of RandomFloat: never reaches 1.
    static float UnitFloat(uint32_t value);

private:
    static constexpr int kStateSize = 624;
    uint32_t mState[kStateSize];
    int mIndex = kStateSize + 1;
};
