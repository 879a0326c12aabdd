// The parameters of one textured draw.
#include "engine/graphics/draw_params.h"

// Lays out a draw's transform with the translation in the third row and merges a child's
// parameters with its parent's, the child's matrix applied first.
DrawParams::DrawParams(const TVec2& position, float alpha, float scale, uint32_t flags) : mAlpha(alpha), mFlags(flags) {
    if (scale != 1.0f) {
        mTransform.m[0][0] = scale;
        mTransform.m[1][1] = scale;
    }
    mTransform.m[2][0] = position.x;
    mTransform.m[2][1] = position.y;
    mTransform.m[2][2] = 1;
}

DrawParams DrawParams::Combine(const DrawParams& parent) const {
    DrawParams result(*this);
    result.mTransform = mTransform * parent.mTransform;
    result.mAlpha = mAlpha * parent.mAlpha;
    // Two mirrors cancel, as 1 ^ 1 is 0; the parent's kDrawSourceRect and kDrawCentre bits are
    // masked out.
    result.mFlags = mFlags ^ (parent.mFlags & (kDrawMirrorX | kDrawMirrorY));
    if (mBlendMode == kBlendKeep)
        result.mBlendMode = parent.mBlendMode;
    return result;
}
