// The parameters of one textured draw: transform, centre, tint, alpha, source rectangle, flags
// and blend mode. Copied by value; owns nothing.
#pragma once
#include "engine/core/mat3.h"
#include "engine/core/rect.h"
#include "engine/core/vec.h"
#include "engine/graphics/blend_mode.h"
#include <cstdint>

constexpr uint32_t kDrawMirrorX = 1;     // mirror horizontally
constexpr uint32_t kDrawMirrorY = 2;     // mirror vertically
constexpr uint32_t kDrawSourceRect = 4;  // mSource is valid
constexpr uint32_t kDrawCentre = 8;      // mCentre is valid

struct DrawParams {
    TMat3 mTransform;  // image-local pixels (origin at the centre point) to screen
    TVec2 mCentre;     // pivot from the source rectangle's top-left, with kDrawCentre
    TVec4 mColor{1, 1, 1, 1};
    float mAlpha = 1;
    TRect mSource;  // image pixels, right and bottom exclusive, with kDrawSourceRect
    uint32_t mFlags = 0;
    TBlendMode mBlendMode = kBlendKeep;

    DrawParams() = default;
    DrawParams(const TVec2& position, float alpha, float scale = 1.0f, uint32_t flags = 0);

    void CopyFrom(const DrawParams& other) { *this = other; }
    void Assign(const DrawParams& other) { *this = other; }

    // The parameters of a child drawn under `parent`: transforms multiplied child first, alphas
    // multiplied, mirror bits toggled, blend mode inherited when the child keeps -1. Colour,
    // centre and source rectangle stay the child's.
    DrawParams Combine(const DrawParams& parent) const;
};
