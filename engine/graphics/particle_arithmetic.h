// The float arithmetic of the particle functions, written once: the functions' own evaluation and
// compiled streams both use it, so the two give the same floats from the same operations.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kParticlePi = 3.1415927f;

// A float used as an index, truncated toward zero. Held inside int's range first: a huge float
// converted directly would be undefined.
inline int ParticleTruncate(float value) {
    return int(std::max(-2.0e9f, std::min(2.0e9f, std::isnan(value) ? 0.0f : value)));
}

// The index into a record of `stride` floats of component `component` (1-based) of the member at
// `base`; -1 outside the record.
inline int ParticleRecordIndex(int stride, float base, float component) {
    const int index = (ParticleTruncate(base) & 0xFF) + ParticleTruncate(component) - 1;
    return index >= 0 && index < stride ? index : -1;
}

// A rate per second scaled to a step of `milliseconds`.
inline float ParticleTimeScaled(float rate, uint32_t milliseconds) { return rate * float(milliseconds) / 1000.0f; }

// The point r of the way from low to high.
inline float ParticleBetween(float low, float high, float r) { return low + r * (high - low); }

// The angle of a random point on a circle, from a random number in [0, 1).
inline float ParticleRandomAngle(float r) { return r * 2.0f * kParticlePi; }

// A piecewise linear fade: argument(0) is t, then values of n floats and scalar durations
// alternate from argument(1), starting and ending with a value. Writes the n floats of the result.
template <class Argument>
void ParticleFade(int count, int n, Argument argument, float* result) {
    float t = std::max(argument(0)[0], 0.0f);
    int current = 1;
    while (current + 2 < count && t >= argument(current + 1)[0]) {
        t -= argument(current + 1)[0];
        current += 2;
    }
    const float* from = argument(current);
    if (current + 2 >= count) {
        std::copy(from, from + n, result);
        return;
    }
    const float* to = argument(current + 2);
    const float f = t / argument(current + 1)[0];
    for (int i = 0; i < n; i++)
        result[i] = from[i] + f * (to[i] - from[i]);
}
