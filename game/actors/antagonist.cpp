// The rival's visit.
#include "game/actors/antagonist.h"
#include "game/actors/floor_grid.h"
#include "game/core/effect_pool.h"
#include "game/core/shop_world.h"

namespace {
const VisitorLook kVaskLook{ActorKind::Antagonist, "msvask/evil", 1.5f, 5.0f, FRAntagonist::kStay};
}  // namespace

FRAntagonist::FRAntagonist(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRVisitor(grid, world, speed, startX, startY, secondStart, kVaskLook) {}

void FRAntagonist::ShowAnger() { BurstOverHead(kAngryScript); }

void FRAntagonist::Wander() {
    if (!mWorld || !mWalker.mGrid)
        return;
    // Outside the tutorial, about half the calls made in the shop and off the doorway take a step,
    // with a value from 50 to 124. The others head for a cage or free cell.
    if (!mWorld->IsTutorialRunning() && IsInShop() && mWorld->Rand() % 2 == 1 && !IsOnDoorwaySpot()) {
        Step(float(mWorld->Rand() % 75 + 50));
        return;
    }
    WalkToCageOrFreeCell();
}

// Works in two passes: the first may change the state, the second acts on whatever state results.
// A change therefore takes effect in the same call, such as kToCounter leading straight to
// GoToCounter.
void FRAntagonist::Think() {
    if (!ThinkMayGoOn())
        return;
    ShopWorld& w = *mWorld;
    if (MeetsStorePet()) {
        // An effect that is already running is left alone instead of being started afresh on each
        // call.
        if (!mEffectOn)
            ShowAnger();
        mState = VisitorState::kLeaving;
        Halt();
    }

    if (!ArriveAtCounterOrExit()) {
        switch (mState) {
        case VisitorState::kLooking:
            if (IsInShop() && w.Rand() % 2 == 0)
                mState = VisitorState::kToCounter;
            break;
        case VisitorState::kStaying:
            // The stay does not run down during the tutorial. Otherwise a timer of 2 falls to 1,
            // then 0, and the third call switches to leaving.
            if (!w.IsTutorialRunning()) {
                if (mStayTimer < 1)
                    mState = VisitorState::kLeaving;
                else
                    --mStayTimer;
            }
            break;
        case VisitorState::kToCounter:
        case VisitorState::kLeaving:
        case VisitorState::kGone: break;
        }
    }

    switch (mState) {
    case VisitorState::kLooking: Wander(); break;
    case VisitorState::kToCounter: GoToCounter(); break;
    case VisitorState::kStaying:
        // The chance is drawn only while no effect runs, so clouds never overlap; it comes up in
        // about one call out of 20.
        if (!mEffectOn && w.Rand() % 20 == 0)
            ShowAnger();
        mWalker.Idle(10.0f);
        break;
    case VisitorState::kLeaving: Leave(); break;
    case VisitorState::kGone: break;
    }
}
