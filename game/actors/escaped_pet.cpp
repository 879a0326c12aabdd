// A loose pet: wandering, its messes and its picture (the sale pet's own walk animations).
#include "game/actors/escaped_pet.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/facing_table.h"
#include "game/actors/floor_grid.h"
#include "game/actors/sale_pet.h"
#include "game/core/shop_world.h"

#include <cmath>

namespace {
// The wait is 250 ticks plus a remainder of 0 to 249, so at most 499. With no world to draw a
// random number from, it is a flat 250.
int MessDelay(ShopWorld* world) { return world ? world->Rand() % 250 + 250 : 250; }
}  // namespace

FREscapedPet::FREscapedPet(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRTileActor(grid, kLayerEscapee, speed, world, startX, startY, secondStart) {
    mKind = ActorKind::EscapedPet;
}

FREscapedPet::FREscapedPet(FloorGrid* grid, FRSalePet* pet, int slot, float speed, ShopWorld* world, int startX,
                           int startY)
    : FRTileActor(grid, kLayerEscapee, speed, world, startX, startY, false), mPet(pet), mSlot(slot) {
    mKind = ActorKind::EscapedPet;
    mActive = true;
    mCarried = false;
    // A full delay is drawn at once; the field's default of 0 would let the first Think() drop a
    // mess.
    mMessCountdown = MessDelay(world);
    if (mSprite && pet && pet->GetSprite())
        mSprite->mParams.mTransform = pet->GetSprite()->mParams.mTransform;
}

void FREscapedPet::Wander() {
    if (!mWorld || !mWalker.mGrid)
        return;
    const CellPos cell = mWalker.mGrid->RandomFreeCell(mWorld->GetRandom());
    WalkTo(cell.x, cell.y, false);
}

void FREscapedPet::MakeMess() {
    if (mWorld)
        mWorld->AddMess(mWalker.mPosition.x, mWalker.mPosition.y);
}

void FREscapedPet::Think() {
    if (!mActive)
        return;
    // The countdown also runs while the pet is carried or walking, and may go below zero. A mess
    // that falls due in mid-walk waits for the first Think() that finds the pet stopped and not
    // carried, so it lands where the walk ended.
    --mMessCountdown;
    if (mCarried || !IsStopped())
        return;
    if (mMessCountdown <= 0) {
        mMessCountdown = MessDelay(mWorld);
        MakeMess();
    }
    Wander();
}

void FREscapedPet::Animate() {
    if (!mSprite || !mPet)
        return;
    // The order must match WalkPicture (ll, lf, ul, ub), because ShowWalkFacing() indexes this
    // array with it.
    const std::shared_ptr<TAnimatedTexture> pictures[4] = {mPet->GetWalkAnimationLL(), mPet->GetWalkAnimationLF(),
                                                           mPet->GetWalkAnimationUL(), mPet->GetWalkAnimationUB()};
    // The frame follows the distance walked, not time: half a frame per unit, in a cycle of ten. A
    // distance of 7 gives frame 3, and 21 gives 10, which wraps to 0. WalkFrame() then wraps again
    // to the picture's own frame count.
    const int frame = int(std::floor(mWalker.mWalked * 0.5f)) % 10;
    ShowWalkFacing(*mSprite, pictures, mWalker.mFacing, frame);
}

void FREscapedPet::Draw() {
    if (!IsEnabled() || !mSprite || !mWorld)
        return;
    if (mCarried) {
        // At the pointer, in screen pixels: the sprite's own parameters moved there.
        const TVec2 kept = SpritePosition();
        SetSpritePosition(TVec2(float(mWorld->mMousePosition.x), float(mWorld->mMousePosition.y)));
        mSprite->Draw(DrawParams(), -1);
        // The carried pet borrows the sprite's position for this one draw. Without putting it
        // back, the sprite would be left at the pointer instead of its place on the floor.
        SetSpritePosition(kept);
        return;
    }
    DrawWhereWalked();
}
