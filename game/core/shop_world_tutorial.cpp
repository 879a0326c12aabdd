// The world's side of the tutorials: feeding the running tutorial a line at a time while
// nothing holds it back, and drawing its bubble.
#include "engine/graphics/animated_sprite.h"
#include "game/core/shop_world.h"
#include "game/core/usage_metrics.h"

namespace {

// Whether the object the tutorial waits for has finished what it was doing.
bool IsCompletionDone(ShopWorld& world, FRActor* object) {
    auto* walker = dynamic_cast<FRTileActor*>(object);
    switch (object->GetKind()) {
    case ActorKind::Keeper:
        return !walker || walker->IsStopped();
    case ActorKind::Customer:
    case ActorKind::EscapedPet:
    case ActorKind::CleanBot:
        return !walker || walker->IsStopped() || walker->GetOccupiedCell() == walker->GetPositionCell();
    case ActorKind::GravelDispenser: {
        auto* gravel = dynamic_cast<FRGravelDispenser*>(object);
        return !gravel || !gravel->IsFilling();
    }
    case ActorKind::WaterDispenser: {
        auto* water = dynamic_cast<FRWaterDispenser*>(object);
        return !water || !water->IsFilling();
    }
    case ActorKind::VetStation: {
        auto* vet = dynamic_cast<FRVetStation*>(object);
        return !vet || !vet->IsTreating();
    }
    case ActorKind::Mess: {
        auto* mess = dynamic_cast<FRMess*>(object);
        if (mess && !mess->IsAlmostClean())
            return false;
        world.ClearTutorialTarget();
        return true;
    }
    case ActorKind::None:
    case ActorKind::Actor:
    case ActorKind::TileActor:
    case ActorKind::Antagonist:
    case ActorKind::Celebrity:
    case ActorKind::StorePet:
    case ActorKind::Cage:
    case ActorKind::SalePet:
    case ActorKind::AdoptablePet:
    case ActorKind::Tool:
    case ActorKind::Accessory:
    case ActorKind::AccessoryStand:
    case ActorKind::Bowl:
    case ActorKind::BowlDispenser:
        return true;  // nothing to wait for
    }
    return true;
}

}  // namespace

void ShopWorld::CheckTutorialStep() {
    if (!mTutorial.IsRunning())
        return;
    // A wait of n holds the tutorial for n checks: the check that counts it down to 0 still waits.
    const bool waiting = mWaitCounter > 0;
    if (waiting)
        --mWaitCounter;
    if (mCompletionObject) {
        if (!IsCompletionDone(*this, mCompletionObject))
            return;
        mCompletionObject = nullptr;
    }
    if (waiting || mWaitForClick || mWaitForInteract || mShopTargetKind != ShopTargetKind::kNone)
        return;
    const TString line = mTutorial.NextLine();
    if (line.IsEmpty() || line == "end") {
        StopTutorial(true);
        mTutorialResult = TutorialResult::kCompleted;  // finished, even after a skip
        return;
    }
    // The tutorial's faults are logged under its own file, once per file; the week's after it.
    const TString weekSource = mScriptSource;
    mScriptSource = TutorialFileName(mTutorial.GetCurrent());
    ScriptCommand(line);
    mScriptSource = weekSource;
}

void ShopWorld::TakeUpTutorialStepAgain() {
    // Done with it the moment it was let go: the tutorial goes on.
    if (mCompletionObject && IsCompletionDone(*this, mCompletionObject))
        return;
    if (!mTutorial.TakeUpAgain())
        return;
    mCompletionObject = nullptr;
    mWaitCounter = 0;
    mWaitForClick = mWaitForInteract = false;
    // The step's lines at once, up to its wait, so that the next press finds the mop asked for.
    for (size_t line = ~size_t(0); mTutorial.IsRunning() && line != mTutorial.GetLineIndex();) {
        line = mTutorial.GetLineIndex();
        CheckTutorialStep();
    }
}

bool ShopWorld::StartTutorial(int index) {
    if (!mTutorial.Start(index))
        return false;
    if (UsageMetrics* metrics = UsageMetrics::Active())
        if (metrics->GetSection() != kUsageTutorial)
            metrics->SetSection(kUsageTutorial);
    return true;
}

bool ShopWorld::IsTutorialDone(int index) const { return mTutorial.IsDone(index); }

void ShopWorld::DrawTutorialBubble() { mTutorial.DrawBubble(); }

void ShopWorld::DrawFloorTutorialBubble() {
    const TVec2 toward = TutorialSubjectPoint();
    mTutorial.DrawBubble(&toward);
}

TVec2 ShopWorld::TutorialSubjectPoint() {
    // What the step points at, else the keeper, who speaks.
    FRActor* subject = mPointerShown && mPointerTarget ? mPointerTarget : &mKeeper;
    if (subject == &mVetStation && mVetStation.GetPatient())
        return mVetStation.GetPatientPoint() + mViewOffset;  // only the patient takes the click
    const std::shared_ptr<TAnimatedSprite>& sprite = subject->GetSprite();
    const TRect b = sprite ? sprite->GetBounds(GetViewDrawParams(), -1) : TRect();
    return TVec2(float(b.left + b.right) * 0.5f, float(b.top + b.bottom) * 0.5f);
}
