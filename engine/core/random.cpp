// Mersenne Twister MT19937.
#include "engine/core/random.h"

#include <cmath>

namespace {

// Produces a repeatable sequence of 32-bit numbers from a state array filled by Seed or SeedArray.
// Both leave mIndex at the end of the array, so the following Next renews the whole block before
// handing out its words one by one. RandomFloat and RandomRange use up one word per call, so the
// order of calls decides who gets which number.
constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
// 1 / 4294967424: just below 2^-32 so that the float never rounds up to 1.
constexpr double kUnitScale = 2.3283063671497593e-10;

}  // namespace

TRandom::TRandom() {
    const uint32_t defaultSeed[4] = {0xd4c4cf4bu, 0x3e2019a7u, 0xe6489797u, 0x5746fcb5u};
    SeedArray(defaultSeed, 4);
}

void TRandom::Seed(uint32_t seed) {
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<uint32_t>(i);
    mIndex = kStateSize;
}

void TRandom::SeedArray(const uint32_t* words, int count) {
    Seed(19650218u);
    if (count < 1 || !words) {
        // init_by_array needs one key word; an empty key counts as the single word 0.
        static const uint32_t kZero = 0;
        words = &kZero;
        count = 1;
    }
    int i = 1;
    int j = 0;
    // Takes the larger of the two sizes, so that even a key longer than the state is used in full.
    for (int k = kStateSize > count ? kStateSize : count; k > 0; --k) {
        mState[i] =
            (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1664525u)) + words[j] + static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
        if (j >= count)
            j = 0;
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        mState[i] = (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
    }
    // The set top bit rules out an all-zero state, from which Next would yield nothing but zeros.
    mState[0] = 0x80000000u;
    mIndex = kStateSize;
}

uint32_t TRandom::Next() {
    if (mIndex >= kStateSize) {
        if (mIndex == kStateSize + 1)
            Seed(5489u);
        auto twist = [](uint32_t upper, uint32_t lower, uint32_t far) {
            const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
            return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
        };
        int k = 0;
        for (; k < kStateSize - kShift; ++k)
            mState[k] = twist(mState[k], mState[k + 1], mState[k + kShift]);
        // The word kShift ahead now lies past the end, so the index wraps to words already
        // renewed: 227 + 397 - 624 = 0.
        for (; k < kStateSize - 1; ++k)
            mState[k] = twist(mState[k], mState[k + 1], mState[k + kShift - kStateSize]);
        mState[kStateSize - 1] = twist(mState[kStateSize - 1], mState[0], mState[kShift - 1]);
        mIndex = 0;
    }
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// The largest value, 4294967295, gives about 0.99999994, so the result stays below 1.
float TRandom::UnitFloat(uint32_t value) { return static_cast<float>(value * kUnitScale); }

float TRandom::RandomFloat() { return UnitFloat(Next()); }

int TRandom::RandomRange(int a, int b) {
    const float u = RandomFloat();
    const long double n = static_cast<long double>(b) - a + 1;
    // Both ends are included. floor also rounds negatives down: for -3 to 3 and u = 0.1, -3 + 0.7
    // = -2.3 becomes -3, where a bare cast would give -2.
    return static_cast<int>(std::floor(a + static_cast<long double>(u) * n));
}
