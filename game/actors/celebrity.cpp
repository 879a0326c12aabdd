// The celebrity's visit and her tip.
#include "game/actors/celebrity.h"
#include "game/actors/floor_grid.h"
#include "game/core/effect_pool.h"
#include "game/core/shop_world.h"

namespace {
// Takes a visitor through looking round, going to a counter, staying and leaving. Think decides
// only between walks: it counts down the stay, may be held up by the store pet, then changes the
// state in one switch and acts on it in a second. The tip is paid on the change from staying to
// leaving.
const VisitorLook kZelLook{ActorKind::Celebrity, "zel/zel", 2.0f, 5.5f, FRCelebrity::kStay};
const char kTipText[] = "<center><outline color='ffffff' size=2>+$%d</outline></center>";
}  // namespace

FRCelebrity::FRCelebrity(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY, bool secondStart)
    : FRVisitor(grid, world, speed, startX, startY, secondStart, kZelLook) {}

void FRCelebrity::ShowDelight() { BurstOverHead(kHeartsScript); }

void FRCelebrity::Tip() {
    if (!mWorld)
        return;
    mWorld->AddCash(kTip);
    mWorld->AddDonation(kTip);
    mWorld->mPopups.Add(TString::Format(kTipText, kTip), 100, 24, TVec4(0.0f, 0.8f, 0.0f, 1.0f), GetTopCenter(),
                        TVec2(0.0f, -1.0f), 100.0f);
}

void FRCelebrity::Wander() {
    if (!mWorld || !mWalker.mGrid)
        return;
    // Standing still for 50 to 124 needs a stay timer that has run out; while it is positive she
    // keeps walking.
    if (IsInShop() && mStayTimer <= 0 && !IsOnDoorwaySpot()) {
        mWalker.Idle(float(mWorld->Rand() % 75 + 50));
        return;
    }
    WalkToCageOrFreeCell();
}

void FRCelebrity::Think() {
    if (!mWorld || mState == VisitorState::kGone || !mWalker.IsStepOver() || !mPath.empty())
        return;
    ShopWorld& w = *mWorld;
    // The return above skips calls made during a walk, so the stay counts decisions in the shop,
    // not ticks. The tutorial holds it.
    if (!w.IsTutorialRunning() && IsInShop())
        --mStayTimer;
    if (!ThinkMayGoOn())
        return;
    // The countdown has already run at this point, so time spent with the pet still uses up the
    // stay.
    if (MeetsStorePet()) {
        if (!mEffectOn)
            ShowDelight();
        Halt();
        return;
    }

    if (!ArriveAtCounterOrExit()) {
        switch (mState) {
        case VisitorState::kLooking:
            if (IsInShop()) {
                if (mStayTimer > 0)
                    Wander();
                else
                    mState = VisitorState::kToCounter;
            }
            break;
        case VisitorState::kStaying:
            Tip();
            mState = VisitorState::kLeaving;
            break;
        case VisitorState::kToCounter:
        case VisitorState::kLeaving:
        case VisitorState::kGone: break;
        }
    }

    // This sees the state just set, so she heads for the counter in the same call that ends her
    // looking.
    switch (mState) {
    case VisitorState::kLooking:
        if (!mEffectOn && w.Rand() % 20 == 0)
            ShowDelight();
        Wander();
        break;
    case VisitorState::kToCounter: GoToCounter(); break;
    case VisitorState::kLeaving: Leave(); break;
    case VisitorState::kStaying:
    case VisitorState::kGone: break;
    }
}
