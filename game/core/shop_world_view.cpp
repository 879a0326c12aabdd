// Scrolling the shop view: toward a target in the scripted states, by the screen edges in free
// play, either smoothly or by eased moves across the whole floor.
#include "game/core/game_mode.h"
#include "game/core/shop_width.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Time for a pan across the whole range; one that starts partway has its clock set ahead and takes
// less.
constexpr float kPanSeconds = 0.8f;
}  // namespace

// Quintic curve, flat at both ends; 0, 0.5 and 1 map to themselves. It does not clamp, so
// UpdateView caps t at 1.
float Ease(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Inverts the half-cosine curve (1 - cos(pi t)) / 2; the clamp keeps acos within its domain.
float InverseEase(float f) {
    const float c = std::clamp(2.0f * f - 1.0f, -1.0f, 1.0f);
    return 1.0f - std::acos(c) / std::numbers::pi_v<float>;
}

// Parabolic wave of period 1: x = 0 gives -1, 0.25 gives 0, 0.5 gives 1. Shifting v by 2 is half a
// period, hence the sign flip.
float Wave(float x) {
    float v = 4.0f * (x - 0.5f);
    bool negate = false;
    while (v < -1.0f) {
        v += 2.0f;
        negate = !negate;
    }
    while (v > 1.0f) {
        v -= 2.0f;
        negate = !negate;
    }
    const float y = 1.0f - v * v;
    return negate ? -y : y;
}

void ShopWorld::ScrollViewTo(const TVec2& position) {
    if (mPlayState != kPlayHalted && !IsTutorialRunning())
        return;
    const float fraction = position.x / kShopWidth;
    mScrollTarget = TVec2(mScrollMin.x + mScrollMax.x * fraction, mScrollMin.y + mScrollMax.y * fraction);
    // Drops an eased pan in progress, so it cannot resume later.
    mScrollStep = 0;
    mLastScrollStep = 0;
}

void ShopWorld::UpdateEdgePan() {
    if (mPlayState == kPlayHalted || mPlayState == kPlayTutorial)
        return;
    const int m = mMousePosition.x;
    if (IsSmoothScrollActive()) {
        // Here the target is a speed, not a position: UpdateView adds a tenth per call, so m = 0
        // moves the view by 20.
        if (m < 100)
            mScrollTarget = TVec2(2.0f * float(100 - m), 0.0f);
        else if (m > 700)
            mScrollTarget = TVec2(-2.0f * float(m - 700), 0.0f);
        else
            mScrollTarget = TVec2();
        return;
    }
    // A running pan finishes before the edges are read again.
    if (mScrollStep != 0)
        return;
    const int direction = m < 30 ? -1 : m > 770 ? 1 : 0;
    if (direction == 0)
        return;
    mScrollStep = direction;
    mLastScrollStep = direction;
    mScrollTime = 0;
    mScrolling = false;
}

void ShopWorld::UpdateView(float seconds) {
    if (mPlayState == kPlayHalted || mPlayState == kPlayTutorial) {
        mViewOffset.x += (mScrollTarget.x - mViewOffset.x) * 0.1f;
        mViewOffset.y += (mScrollTarget.y - mViewOffset.y) * 0.1f;
        mScrolling = false;
    } else if (IsSmoothScrollActive()) {
        UpdateEdgePan();
        mViewOffset.x += mScrollTarget.x * 0.1f;
        mViewOffset.y += mScrollTarget.y * 0.1f;
        mScrolling = false;
    } else {
        UpdateEdgePan();
        if (mScrollStep != 0) {
            const float range = mScrollMax.x - mScrollMin.x;
            if (!mScrolling) {
                // Start from wherever the view stands, so a pan never jumps.
                float t = InverseEase(range != 0.0f ? mViewOffset.x / range : 0.0f);
                // A pan with step -1 runs the curve mirrored: from the far end t = 1 becomes 0,
                // leaving the full time; from offset 0 it ends at once.
                if (mScrollStep < 0)
                    t = 1.0f - t;
                mScrolling = true;
                mScrollTime = t * kPanSeconds;
            }
            mScrollTime += seconds;
            float u = Ease(std::min(mScrollTime / kPanSeconds, 1.0f));
            if (mScrollStep < 0)
                u = 1.0f - u;
            mViewOffset.x = u * range;
            if (mScrollTime >= kPanSeconds) {
                mLastScrollStep = mScrollStep;
                mScrollStep = 0;
            }
        }
    }
    // mScrollMax.x is the lower bound of the offset and mScrollMin.x the upper.
    if (mViewOffset.x < mScrollMax.x)
        mViewOffset.x = mScrollMax.x;
    if (mViewOffset.x > mScrollMin.x)
        mViewOffset.x = mScrollMin.x;
}
