// One frame of the shop, back to front: the street behind the window, the floor, the fittings
// behind the figures, the figures by depth, the fittings in front of them, what the player
// carries, the effects and the tutorial's pointer. Positions are shop-world pixels shifted by
// the view; the screen-space extras (alerts, dragged image) are not.
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {

// The clock's closed sign at the open sign's width, its board where that sign's board hangs.
constexpr float kClosedSignScale = 0.75f;
constexpr float kClosedSignDrop = 3.0f;

// Walking visitors that may stand in the back row (behind the window) or on a doorway cell.
bool IsWalkingVisitor(const FRActor* actor) {
    const ActorKind kind = actor->GetKind();
    return kind == ActorKind::Customer || kind == ActorKind::Antagonist || kind == ActorKind::Celebrity;
}

}  // namespace

void ShopWorld::DrawTextureAt(const std::shared_ptr<TTexture>& texture, const TVec2& at, uint32_t flags) {
    if (texture)
        texture->DrawAt(at.x + mViewOffset.x, at.y + mViewOffset.y, 1.0f, 1.0f, 0.0f, flags);
}

void ShopWorld::Draw() {
    mFloorDrawn = true;
    if (mTicks < 2)
        std::stable_sort(mDrawList.begin(), mDrawList.end(), ActorDrawOrder);
    const Season season = SeasonOf();
    const bool fall = season == Season::kFall;
    const TVec3 view(mViewOffset.x, mViewOffset.y, 0.0f);

    DrawTextureAt(mFrontScenes[Number(season)], mFrontScenePosition);
    DrawTextureAt(mScenes[Number(season)], mScenePosition);
    DrawTextureAt(mDoorFrames[season == Season::kWinter ? 1 : 0], mDoorFramePosition);
    if (fall && mLeaves[0])
        mLeaves[0]->Draw(TVec3(mLeafPositions[0].x, mLeafPositions[0].y, 0.0f) + view);
    UpdateCursor();
    DrawPassersby();

    for (FRActor* actor : mDrawList) {
        auto* walker = dynamic_cast<FRTileActor*>(actor);
        if (walker && IsWalkingVisitor(actor) && walker->IsInBackRow()) {
            walker->DrawShadow();
            walker->Draw();
        }
    }
    DrawTextureAt(mSceneMasks[Number(season)], mScenePosition);
    if (fall && mLeaves[1])
        mLeaves[1]->Draw(TVec3(mLeafPositions[1].x, mLeafPositions[1].y, 0.0f) + view);
    DrawFloorLook();

    const bool storePetShown = IsAfterWeekNine() && !mStorePet.IsResting();
    for (FRActor* actor : mDrawList) {
        auto* walker = dynamic_cast<FRTileActor*>(actor);
        if (!walker)
            continue;
        const bool figure = IsWalkingVisitor(actor) || actor->GetKind() == ActorKind::Keeper ||
                            (actor->GetKind() == ActorKind::StorePet && storePetShown);
        if (figure && !walker->IsInBackRow() && !walker->IsOnDoorwaySpot())
            walker->DrawShadow();
    }
    for (FRActor* actor : mFloorActors)
        actor->Draw();
    DrawDoorLook();
    // Until the day has ticked once nothing stands past the door: the frame ends here.
    if (mTicks < 1)
        return;
    mAccessoryStand.Draw();

    for (FRActor* actor : mDrawList) {
        auto* walker = dynamic_cast<FRTileActor*>(actor);
        if (walker && IsWalkingVisitor(actor) && walker->IsOnDoorwaySpot()) {
            walker->DrawShadow();
            walker->Draw();
        }
    }
    // Once no one may come in, the door says so, with the sign the clock shows.
    if (IsShiftOver() && mDoorClosedSign)
        mDoorClosedSign->DrawAt(mDoorLayerPosition.x + mViewOffset.x,
                                mDoorLayerPosition.y + kClosedSignDrop + mViewOffset.y, 1.0f, kClosedSignScale, 0.0f,
                                0);
    else
        DrawTextureAt(mDoorLayer, mDoorLayerPosition);
    DrawSeasonDecals(season);
    DrawFittingsBehind();

    for (FRActor* actor : mDrawList) {
        if (IsWalkingVisitor(actor)) {
            auto* walker = dynamic_cast<FRTileActor*>(actor);
            if (walker && (walker->IsInBackRow() || walker->IsOnDoorwaySpot()))
                continue;
        }
        actor->Draw();
    }
    DrawFittingsInFront();
    DrawCustomerBubbles();
    DrawCarried();
    DrawKeeperTaskLabels();
    mEffects.Draw(view);
    DrawHud();
    DrawPopups();
    DrawCageOverlays();
    DrawSideAlerts();
    if (!IsChallengeModeActive())
        DrawGoalBanners();
    if (IsTutorialRunning())
        DrawFloorTutorialBubble();
    // Over the bubble: the pointer keeps clear of it where it can, and is never hidden by it.
    if (mPointerShown)
        DrawTutorialPointer();
    if (IsContinuePromptShown())
        DrawContinuePrompt(0.0f, 0.0f);
}

void ShopWorld::DrawFitting(FRActor& fitting) {
    // A fitting that is not enabled (an upgrade not owned) draws nothing.
    if (fitting.IsEnabled())
        fitting.Draw();
}

void ShopWorld::DrawFittingsBehind() {
    DrawFitting(mScenery[kSceneryBackCounter]);  // back counter
    DrawFitting(mTools[kToolSlotFishFood]);
    DrawFitting(mScenery[kSceneryBackCounterTop]);  // back counter top
    if (HasUpgrade(kUpgradeUltraFishTank)) {
        DrawFitting(mCages[kCageSlotUltraFishTank]);
    } else {
        DrawFitting(mCages[kCageSlotExoticFishTank]);
        DrawFitting(mCages[kCageSlotFishTank]);
    }
    DrawFitting(mTools[kToolSlotVacuumPump]);
    DrawFitting(mScenery[kSceneryDoghouse]);  // doghouse
    mSleepEmitter.Draw(GetViewDrawParams());
    if (!mMopInHand)
        DrawFitting(mMop);
    DrawFitting(mScenery[kSceneryLeftParrotCounter]);  // parrot counter at the left wall
    for (int slot : {kToolSlotShavings, kToolSlotSmallFood, kToolSlotKittyLitter, kToolSlotCatFood})
        DrawFitting(mTools[slot]);
    DrawFitting(mScenery[kSceneryLeftParrotCountertop]);  // its top
    if (HasUpgrade(kUpgradeRabbitPen))
        DrawFitting(mCages[kCageSlotRabbitPen]);
}

bool ShopWorld::IsDrawnOverCage(const FRPetCage& cage, const TVec2& point) {
    // The tanks are drawn before every fitting on the floor, the fish tank after the exotic tank:
    // it stands before the exotic tank's right end, and the bowl dispenser's bowls reach up over
    // the lower right corner of the fish tank or the ultra tank. The pens are drawn after every
    // fitting: the puppy pen's back and its feeder's gauge stand over the hamster pen's front.
    const auto inside = [&](const TRect& r) {
        return point.x >= float(r.left) && point.x < float(r.right) && point.y >= float(r.top) && point.y < float(r.bottom);
    };
    if (&cage == &mCages[kCageSlotExoticFishTank] && mCages[kCageSlotFishTank].IsEnabled() &&
        mCages[kCageSlotFishTank].HitTest(point, DrawParams(), 1))
        return true;
    if ((&cage == &mCages[kCageSlotFishTank] || &cage == &mCages[kCageSlotUltraFishTank]) &&
        mBowlDispenser.IsEnabled() && mBowlDispenser.HitTest(point, DrawParams(), 1))
        return true;
    if (FRPetCage& pen = mCages[kCageSlotPuppyPen]; &cage == &mCages[kCageSlotHamsterPen] && pen.IsEnabled()) {
        if (pen.HitTest(point, DrawParams(), 1))
            return true;
        const TRect gauge = mFeederImages.Extent(FeederImages::FeederSetOf(pen.GetUpgradeId()), pen.GetFeederPoint(),
                                                 pen.HasAutoFeeder(), pen.HasUltraFeeder(), false);
        if (inside(gauge))
            return true;
    }
    return false;
}

void ShopWorld::DrawFittingsInFront() {
    DrawFitting(mCages[kCageSlotPuppyPen]);  // puppy pen
    DrawFitting(mCages[kCageSlotKittyPen]);  // kitty pen
    if (HasUpgrade(kUpgradeExoticBirdCage))
        DrawFitting(mScenery[kSceneryBirdCageShadow]);  // the large bird cage's shadow
    DrawFitting(mScenery[kSceneryRightParrotCounter]);  // parrot counter at the right
    DrawFitting(mTools[kToolSlotBirdSeed]);
    DrawFitting(mTools[kToolSlotNewspaper]);
    DrawFitting(mScenery[kSceneryMidParrotCounter]);  // parrot counter middle
    DrawFitting(mTools[kToolSlotDogFood]);
    DrawFitting(mScenery[kSceneryMidParrotCountertop]);  // parrot counter top
    DrawFitting(HasUpgrade(kUpgradeExoticBirdCage) ? mCages[kCageSlotExoticBirdCage] : mCages[kCageSlotBirdCage]);
    DrawFitting(mVetStation);
}

// Over every fitting and figure on the floor, front figures' last: a wish is never hidden, and
// where two bubbles meet the one picked is the one seen.
void ShopWorld::DrawCustomerBubbles() {
    for (FRActor* actor : mDrawList)
        if (FRCustomer* customer = WaitingCustomerOnFloor(actor))
            customer->DrawBubble();
}

FRCustomer* ShopWorld::WaitingCustomerOnFloor(FRActor* actor) {
    if (actor->GetKind() != ActorKind::Customer)
        return nullptr;
    auto* customer = static_cast<FRCustomer*>(actor);
    if (!customer->IsWaiting() || customer->IsInBackRow() || customer->IsOnDoorwaySpot())
        return nullptr;
    return customer;
}

void ShopWorld::DrawCarried() {
    if (mMopInHand)
        mMop.Draw();
    if (mCleanBot.IsCarried())
        mCleanBot.Draw();
    if (IsEscapeeCarried())
        mEscapedPets[mCurrentEscapee].Draw();
    DrawDraggedImage();
}

FRPetCage* ShopWorld::CageOfCarriedEscapee() {
    if (!IsEscapeeCarried())
        return nullptr;
    const FRSalePet* pet = mEscapedPets[mCurrentEscapee].GetPet();
    return pet ? pet->GetCage() : nullptr;
}

// Each cage draws its own gauge, dirt and status icon; nothing is left to draw over them here.
void ShopWorld::DrawCageOverlays() {}

// An arrow at the screen's edge for a hungry or dirty cage scrolled out of view on that side,
// bobbing toward the edge and flashing on the blink.
void ShopWorld::DrawSideAlerts() {
    const int needy = FindNeedyCagesOffscreen();
    if (needy == 0)
        return;
    TRenderFacade* facade = TRenderFacade::Get();
    auto draw = [&](const std::shared_ptr<TTexture>& arrow, float x) {
        if (!arrow)
            return;
        arrow->DrawAt(x, 400.0f, 1.0f, 1.0f, 0.0f, 0);
        facade->SetBlendMode(kBlendAdditive);
        arrow->DrawAt(x, 400.0f, mBlink, 1.0f, 0.0f, 0);
        facade->SetBlendMode(kBlendNormal);
    };
    if (needy & kNeedyCageLeft)
        draw(GetAlertLeftTexture(), 40.0f + mBobPhase);
    if (needy & kNeedyCageRight)
        draw(GetAlertRightTexture(), 760.0f - mBobPhase);
}
