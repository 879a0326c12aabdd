// The 32-bit device colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
#pragma once
#include "engine/core/vec.h"
#include <cstdint>

class TPackedColor {
public:
    TPackedColor() = default;
    explicit TPackedColor(uint32_t value) : mValue(value) {}

    // Each component x 255, truncated; components outside 0..1 are held to 0..255.
    static TPackedColor FromVec4(const TVec4& colour);
    // The low byte of each argument.
    static TPackedColor FromRGBA(int r, int g, int b, int a);

    void SetValue(uint32_t value) { mValue = value; }
    uint32_t GetValue() const { return mValue; }

    int GetAlpha() const { return (mValue >> 24) & 0xFF; }
    int GetRed() const { return (mValue >> 16) & 0xFF; }
    int GetGreen() const { return (mValue >> 8) & 0xFF; }
    int GetBlue() const { return mValue & 0xFF; }
    void SetAlpha(int a) { SetByte(24, a); }
    void SetRed(int r) { SetByte(16, r); }
    void SetGreen(int g) { SetByte(8, g); }
    void SetBlue(int b) { SetByte(0, b); }

private:
    void SetByte(int shift, int value) { mValue = (mValue & ~(0xFFu << shift)) | ((uint32_t(value) & 0xFFu) << shift); }
    uint32_t mValue = 0;
};

// A colour component times 255, truncated toward zero and held to 0..255.
int ColourByte(float component);
