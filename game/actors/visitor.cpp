// Walking, counter spots and the walk pictures of the two special visitors.
#include "game/actors/visitor.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/facing_table.h"
#include "game/actors/floor_grid.h"
#include "game/core/shop_world.h"

#include <algorithm>

// Carries a visitor through its states, from walking in to being gone. A visitor is built as gone,
// with its stay timer loaded. The think helpers only run on between steps with an empty path, and
// an arrival moves the state from heading to the counter to staying, or from leaving back to gone.
// Animate picks a picture from the same state and walker, so what is shown follows what the think
// last decided.
FRVisitor::FRVisitor(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart,
                     const VisitorLook& look)
    : FRTileActor(grid, kLayerVisitor, speed, world, startX, startY, secondStart) {
    mKind = look.kind;
    for (int i = 0; i < 4; ++i)
        mAnims[i] = TAnimatedTexture::Get(TString::Format("%s_%s", look.folder, kFacingSuffixes[i]));
    SetSpeed(look.speed);
    mWalkStride = look.stride;
    if (mSprite) {
        const std::shared_ptr<TAnimatedTexture>& standing = mAnims[kWalkLl];
        mSprite->SetImage(standing);
        // The standing frame is capped at the cycle's last: with 4 frames, min(6, 3) gives 3.
        // Missing pictures give 0.
        mSprite->SetFrame(WalkFrame(std::min(kStandingFrame, standing ? standing->GetFrameCount() - 1 : 0), standing));
        mSprite->mParams.mTransform.Scale(0.85f);
        SetOffset(TVec2(0.0f, standing ? 0.34f * float(standing->GetHeight()) : 0.0f));
    }
    mState = VisitorState::kGone;
    mStayTimer = look.stay;
    mStayAfterVisit = look.stay;
    mCounterSpot = -1;
}

void FRVisitor::GoToCounter() { GoToCounterSpot(mCounterSpot); }

void FRVisitor::Leave() { LeaveCounterSpot(mCounterSpot); }

bool FRVisitor::ArriveAtCounterOrExit() {
    if (mState == VisitorState::kToCounter) {
        if (mWalker.mGrid->IsCounterSpot(mWalker.mPosition.x, mWalker.mPosition.y))
            mState = VisitorState::kStaying;
        // True even while still short of a counter spot: the state is dealt with here, so the
        // caller has nothing more to decide.
        return true;
    }
    if (mState == VisitorState::kLeaving) {
        if (IsAtExit()) {
            mState = VisitorState::kGone;
            // Reloaded on going out, so the next visit starts with a full stay.
            mStayTimer = mStayAfterVisit;
        }
        return true;
    }
    return false;
}

bool FRVisitor::IsAtExit() const {
    const CellPos cell = mWalker.mPosition;
    // Rows below 0 lie outside the shop; any cell there from the leave cell's column rightward
    // counts as the exit.
    return cell.y < 0 && cell.x >= kLeaveCell.x;
}

void FRVisitor::Halt() {
    ClearPath();
    mWalker.FinishStep();
}

bool FRVisitor::MeetsStorePet() const {
    if (!mWorld || !mWalker.mGrid || mWorld->mStorePet.IsResting())
        return false;
    const CellPos cell = mWalker.mPosition;
    // The floor check comes first, so a visitor still outside never has its cell looked up.
    return FloorGrid::IsOnFloor(cell.x, cell.y) && mWalker.mGrid->CellAt(cell.x, cell.y).mStorePet;
}

bool FRVisitor::ThinkMayGoOn() {
    if (!mWorld || !mWalker.mGrid || mState == VisitorState::kGone || !mWalker.IsStepOver() || !mPath.empty())
        return false;
    // Closing time turns a visitor round only in the back row. The think still goes on, now in the
    // leaving state.
    if (mWorld->IsShiftOver() && mState != VisitorState::kLeaving && IsInBackRow()) {
        mState = VisitorState::kLeaving;
        Halt();
    }
    return true;
}

// Uses the world and grid unchecked, so call it only after ThinkMayGoOn has returned true.
void FRVisitor::WalkToCageOrFreeCell() {
    CellPos target;
    if (FRActor* cage = mWorld->PickRandomCage())
        target = cage->GetCell();
    else
        target = mWalker.mGrid->RandomFreeCell(mWorld->GetRandom());
    WalkTo(target.x, target.y, false);
}

void FRVisitor::Animate() {
    if (!mSprite)
        return;
    // Cleared on each call, so the standing pose never keeps a mirror left from walking.
    mSprite->mParams.mFlags &= ~kDrawMirrorX;
    const bool standing = mWalker.IsStepOver() && mPath.empty();
    if (standing || (mState == VisitorState::kStaying && StandsWhileStaying())) {
        const std::shared_ptr<TAnimatedTexture>& pose = mAnims[kWalkLl];
        if (mSprite->GetAnimation() != pose)
            mSprite->SetImage(pose);
        // A short cycle stands on its last frame; none shows nothing.
        const int count = pose ? pose->GetFrameCount() : 0;
        mSprite->SetFrame(count > 0 ? std::min(kStandingFrame, count - 1) : -1);
        return;
    }
    // Frames follow distance, not time: 23 pixels at a stride of 5 give step 4.
    ShowWalkFacing(*mSprite, mAnims, mWalker.mFacing, int(mWalker.mWalked / mWalkStride));
}

void FRVisitor::Draw() {
    if (!IsEnabled() || !mSprite || !mWorld)
        return;
    DrawWhereWalked();
}
