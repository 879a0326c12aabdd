// A mess: its picture fades as it is scrubbed, with bubbles while scrubbing goes on.
#include "game/actors/mess.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/actor_sparkles.h"
#include "game/core/effect_pool.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {
constexpr int kBubbleTicks = 5;
constexpr int kBubbleFade = 80;
}  // namespace

FRMess::FRMess(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRTileActor(grid, kLayerMess, speed, world, startX, startY, secondStart) {
    mKind = ActorKind::Mess;
    if (mSprite && world) {
        // The world's picture, loaded (or missed and logged) once for every mess.
        mSprite->SetImage(world->mDirtTexture);
        mSprite->mParams.mTransform.Scale(0.8f);
    }
    mAmount = kFresh;
}

float FRMess::GetAlpha() const { return std::clamp(mAmount / kFresh, 0.0f, 1.0f); }

void FRMess::Scrub(float amount) {
    mAmount -= amount;
    if (!mEffect)
        return;
    if (mEffectOn && mEffectLife.IsEmitting()) {
        mEffectLife.EmitFor(kBubbleTicks);
        return;
    }
    // The script stays loaded between scrubs: loading one costs more than a tick's budget.
    HoldEffect(kBubblesScript);
    mEffectAlignX = 1;
    mEffectAlignY = 1;
    BeginEffect({kBubbleTicks, kBubbleFade});
}

void FRMess::Update() {
    if (IsStopped())
        Step(10.0f);
}

void FRMess::Draw() {
    if (!mSprite)
        return;
    SetSpritePosition(mWalker.CurrentPoint() - mDrawOffset);
    mSprite->mParams.mAlpha = GetAlpha();
    DrawSprites();
    DrawParticles();
}

bool FRMess::Overlaps(const TRect& rect) const {
    if (!mSprite)
        return false;
    const TRect bounds = mSprite->GetBounds(DrawParams(), -1);
    return bounds.left <= rect.right && rect.left <= bounds.right && bounds.top <= rect.bottom &&
           rect.top <= bounds.bottom;
}
