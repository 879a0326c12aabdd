// The cleanbot's rounds: the nearest mess, scrubbing on its cell, then home.
#include "game/actors/clean_bot.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/actors/facing_table.h"
#include "game/actors/mess.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {
// Sends a robot to the nearest mess, scrubs there and returns it home when no mess is left. Think
// chooses afresh whenever the robot stands still and remembers no target, so the world's list of
// messes alone steers it. Being carried stops Think and makes Draw show the picture at the mouse
// instead of on the floor.
constexpr float kScrubPerTick = 2.0f;
}  // namespace

FRCleanBot::FRCleanBot(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRTileActor(grid, kLayerCleanBot, speed, world, startX, startY, secondStart) {
    mKind = ActorKind::CleanBot;
    if (world)
        for (int i = 0; i < 4; ++i)
            mImages[i] = world->GetAssets().GetTexture(TString::Format("cleanbot/bot_%s", kFacingSuffixes[i]));
    if (mSprite) {
        mSprite->SetImage(mImages[kWalkLf]);
        mSprite->mParams.mTransform.Scale(0.6f);
    }
    mClick = TSound::Get(TString("audio/sfx/click1.ogg"), true, kEffectsGroup);
    mUseCell = kHome;
    mCarried = false;
    if (grid)
        PlaceOnCell(kHome.x, kHome.y);
}

bool FRCleanBot::CanInteract() { return mWorld && mWorld->HasUpgrade(kUpgradeCleanBot); }

void FRCleanBot::PlayClick() {
    if (mClick)
        mClick->Play(false);
}

void FRCleanBot::UpdateFacingImage() {
    if (!mSprite)
        return;
    // Cleared first, or a turn from a mirrored facing to a plain one would keep the mirroring.
    mSprite->mParams.mFlags &= ~kDrawMirrorX;
    const FacingImage facing = FacingImageOf(mWalker.mFacing);
    const std::shared_ptr<TTexture>& image = mImages[facing.picture];
    if (mSprite->GetTexture() != image)
        mSprite->SetImage(image);
    if (facing.mirrored)
        mSprite->mParams.mFlags |= kDrawMirrorX;
}

void FRCleanBot::Think() {
    // A mess that appears during a drive is considered only after the robot has stopped.
    if (mCarried || !mWorld || !IsStopped())
        return;
    const CellPos here = mWalker.mPosition;
    if (FRMess* mess = mWorld->FindNearestMess(here.x, here.y)) {
        const CellPos at = mess->GetPositionCell();
        // Each call takes off 2, and the robot stays on this cell for as long as the world still
        // names this mess as the nearest.
        if (at == here) {
            mWorld->StartCleaningSound();
            mess->Scrub(kScrubPerTick);
        } else {
            WalkTo(at.x, at.y, false);
        }
        return;
    }
    if (here == mUseCell)
        Step(10.0f);
    else
        WalkTo(mUseCell.x, mUseCell.y, false);
}

void FRCleanBot::Draw() {
    if (!mWorld || !mSprite || !mWorld->HasUpgrade(kUpgradeCleanBot))
        return;
    // Returns before the sprite is placed, so blinking, highlight and particles are left out while
    // the robot is carried.
    if (mCarried) {
        if (const std::shared_ptr<TTexture>& image = GetTexture())
            image->DrawAt(float(mWorld->mMousePosition.x), float(mWorld->mMousePosition.y), 1.0f, 0.6f, 0.0f, 0);
        return;
    }
    SetSpritePosition(mWalker.CurrentPoint() - mDrawOffset);
    if (mBlinkCounter > 0)
        DrawBlinking();  // with its particles
    else
        DrawSprites();
    if (mWorld->mFocusActor == this)
        DrawHighlighted();
    // DrawBlinking has drawn the particles already; without this test they would appear twice.
    if (mBlinkCounter <= 0)
        DrawParticles();
}
