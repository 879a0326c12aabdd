// The player's hands on the shop floor: what is under the mouse, clicks that give the keeper a
// task, supplies, the mop, escaped pets and the cleanbot carried by the mouse and dropped on
// release, the cursor that follows; and the keeper operations the clicks and stations use.
#include "engine/core/application.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/game_mode.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <cmath>

namespace {

// Cursor images in the world's cursor table and their hot spots, by cursor state kArrow..kGrab.
struct CursorLook {
    // An index into mCursors, not a CursorState.
    int image;
    int hotX, hotY;
};
// UpdateCursor indexes this by the state's value, so the rows must stay in the order of
// CursorState. The last row, for kGrab, takes image 1 with its hot spot at (0, 8).
const CursorLook kCursorLooks[5] = {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 12, 18}, {1, 0, 8}};

// Counted per target over the keeper's whole path, so repeated clicks on one thing cannot fill the
// queue without end.
constexpr int kMaxTasksPerTarget = 5;

bool Hits(FRActor& actor, const TVec2& floor, const DrawParams& params, int threshold) {
    return actor.CanInteract() && actor.HitTest(floor, params, threshold);
}

// Of the pets of one cage under the point, the one the player sees there: the topmost that the
// cage draws solid at the point (a pet behind shows through another's soft edge), else the
// topmost that draws there at all.
FRActor* TopPetAt(FRSalePet& hit, const TVec2& floor, const DrawParams& params, int threshold) {
    FRPetCage* cage = hit.GetCage();
    if (!cage || !cage->Contains(&hit))
        return &hit;
    constexpr int kSolid = 128;
    // Sized for a full cage; GetPetsInDrawOrder fills it and returns how many entries are in use.
    FRSalePet* order[FRPetCage::kSlots];
    const int count = cage->GetPetsInDrawOrder(order);
    FRSalePet* top = nullptr;
    for (int i = count - 1; i >= 0; --i) {
        // The pet that was hit has already passed this test in FindActorAt, so only its neighbours
        // are tried. The walk goes from the last drawn, on top, to the first.
        if (order[i] != &hit && !Hits(*order[i], floor, params, threshold))
            continue;
        if (!top)
            top = order[i];
        // The stricter of the two limits: a caller's threshold of 1 becomes 128 here, while one of
        // 200 stays 200.
        if (order[i]->HitTest(floor, params, std::max(threshold, kSolid)))
            return order[i];
    }
    return top ? top : &hit;
}

}  // namespace

TRect MopScrubRect(const TRect& mopBounds, const TVec2& floor) {
    const int width = mopBounds.right - mopBounds.left, height = mopBounds.bottom - mopBounds.top;
    // Centres the mop on the floor point and keeps its lowest third. For a mop 60 by 90 at (200,
    // 300) the full box starts at (170, 255), and the result spans 170 to 230 across and 315 to
    // 345 down.
    const int left = int(floor.x) - width / 2, top = int(floor.y) - height / 2;
    return TRect(left, top + height * 2 / 3, left + width, top + height);
}

TVec2 ShopWorld::FloorPoint(const TPoint& point) const {
    // Takes the scroll out of a screen position and drops the fraction: x 100 with an offset of
    // -120.5 gives 220.5, then 220.
    return TVec2(std::trunc(float(point.x) - mViewOffset.x), std::trunc(float(point.y) - mViewOffset.y));
}

// Keeper operations.

void ShopWorld::KeeperStop() {
    // During the tutorial the keeper's path is kept, so this call cannot cancel an errand that a
    // step depends on.
    if (!IsTutorialRunning())
        mKeeper.ClearPath();
}

void ShopWorld::KeeperPutDownItem() {
    FRActor* bowl = mKeeper.GetHeldBowl();
    if (!bowl)
        return;
    // The bowl has to leave the hands as well as change its place, as both record where it is.
    mKeeper.Drop(bowl);
    static_cast<FRBowl*>(bowl)->SetPlace(BowlPlace::kLoose);
}

void ShopWorld::KeeperTakeFromStation(FillStation station) {
    KeeperShopLink& link = mKeeper.GetLink();
    // Nothing is exchanged while the station is filling, so a bowl is not pulled away halfway.
    if (link.IsStationFilling(station))
        return;
    FRActor* held = mKeeper.GetHeldBowl();
    FRActor* item = link.StationItem(station);
    if (!held && !item)
        return;
    // The hand is emptied first to make room for the station's item. With a bowl on both sides the
    // two change places; with one side empty it is a plain put down or pick up.
    if (held)
        mKeeper.Drop(held);
    if (item && !mKeeper.PickUp(item, false))
        return;
    // The station holds the bowl given to it, or nothing once its own bowl is carried away.
    link.PlaceOnStation(station, held);
    if (held)
        static_cast<FRBowl*>(held)->SetPlace(PlaceOn(station));
    // The kind is checked before the cast, since the station hands back a general actor.
    if (item && item->GetKind() == ActorKind::Bowl)
        static_cast<FRBowl*>(item)->SetPlace(BowlPlace::kCarried);
}

void ShopWorld::QueueKeeperTask(FRActor* target, int x, int y) {
    int queued = 0;
    for (const Waypoint& waypoint : mKeeper.GetPath())
        if (waypoint.mTarget == target)
            ++queued;
    // With five tasks already waiting for this target a sixth is dropped silently; tasks for other
    // targets are not counted.
    if (queued >= kMaxTasksPerTarget)
        return;
    mKeeper.AddWaypoint(kWaypointAction, x, y, target, false);
}

// What the mouse holds.

bool ShopWorld::IsPlayerBusy() const { return mDragged || mMopInHand || IsEscapeeCarried(); }

void ShopWorld::BeginDrag(FRActor* actor) {
    // Only supply stacks are dragged; the mop shares their kind string but is carried.
    auto* tool = dynamic_cast<FRTool*>(actor);
    if (mDragged || !tool)
        return;
    mDragged = tool;
    // The stack is dimmed where it stands while DrawDraggedImage draws the supply at the mouse.
    // DropDraggedTool undoes it.
    tool->SetDimmed(true);
    tool->PlayPickupSound();
}

void ShopWorld::ToggleMop() {
    mMopInHand = !mMopInHand;
    // The flag and the mop's own state must change together; PickAt(false) resets both when the
    // button is let go.
    mMop.SetInUse(mMopInHand);
    const char* name = mMopInHand ? kPickUpSound : "audio/sfx/general_replace.ogg";
    if (std::shared_ptr<TSound> sound = mAssets.GetSound(TString(name)))
        sound->Play(false);
}

void ShopWorld::ToggleCleanBot() {
    mCleanBot.SetOn(!mCleanBot.IsOn());
    if (mCleanBot.IsOn()) {
        // Once switched on, the cleanbot gives up the cell it stood on.
        mCleanBot.ReleaseCell();
        mCleanBot.PlayClick();
    }
}

FREscapedPet* ShopWorld::GetCurrentEscapedPet() {
    return IsEscapeeCarried() ? &mEscapedPets[mCurrentEscapee] : nullptr;
}

void ShopWorld::SetCurrentEscapedPet(FREscapedPet* pet) {
    for (int slot = 0; slot < kEscapeSlotCount; ++slot)
        if (pet == &mEscapedPets[slot]) {
            mCurrentEscapee = slot;
            mEscapedPets[slot].SetCarried(true);
        }
}

// The mouse.

FRActor* ShopWorld::FindActorAt(const TPoint& point, const DrawParams& params, int threshold, int) {
    // The order of the tests below is the priority: the first hit wins, so small things such as
    // pets and bowls are tried before the cages and fittings around them.
    const TVec2 floor = FloorPoint(point);
    FRActor& doghouse = mScenery[kSceneryDoghouse];
    // What the tutorial asks for takes the point before whatever stands under it (a loose pet
    // over its pen's puppies), and a bowl asked for the points of the station it stands on.
    if (mPlayState == kPlayTutorial && mTutorialTarget) {
        FRActor* holder = StationHolding(mTutorialTarget);
        // The mop is tested with threshold 0 here as in the general test below, whatever the
        // caller passes.
        if (Hits(*mTutorialTarget, floor, params, mTutorialTarget == &mMop ? 0 : threshold) ||
            (holder && Hits(*holder, floor, params, threshold))) {
            // Each return has to switch the aura off, or the glow from an earlier hover would stay
            // on the doghouse.
            doghouse.ShowAura(false);
            return mTutorialTarget;
        }
    }
    // The wish bubbles are drawn over everything on the floor, the front customers' last.
    for (auto it = mDrawList.rbegin(); it != mDrawList.rend(); ++it) {
        // The draw list is read backwards, so of two overlapping bubbles the one drawn later is
        // found first.
        FRCustomer* customer = WaitingCustomerOnFloor(*it);
        if (customer && customer->CanInteract() && customer->HitsBubble(floor, threshold)) {
            doghouse.ShowAura(false);
            return customer;
        }
    }
    if (IsAfterWeekNine() && mStorePet.IsResting() && !mStorePet.IsBusy() &&
        doghouse.HitTest(floor, params, threshold)) {
        doghouse.SetAuraColor(1.0f, 1.0f, 0.0f, 1.0f);
        doghouse.ShowAura(true);
        // The doghouse stands in for the resting pet: returning the pet itself sends the click to
        // the StorePet case of ClickObject.
        return &mStorePet;
    }
    doghouse.ShowAura(false);
    if (Hits(mMop, floor, params, 0))
        return &mMop;
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours) {
            FRSalePet& pet = mSalePets[SalePetIndex(species, colour)];
            // Pets of pen species are passed over here, so a click on them can go on to the cage
            // test further down.
            if (!IsPenSpecies(species) && Hits(pet, floor, params, threshold))
                return TopPetAt(pet, floor, params, threshold);
        }
    for (FRBowl& bowl : mBowls)
        if (Hits(bowl, floor, params, threshold))
            return &bowl;
    for (FRAdoptablePet& pet : mAdoptablePets)
        if (Hits(pet, floor, params, threshold))
            return TopPetAt(pet, floor, params, threshold);
    for (int slot = 0; slot < kEscapeSlotCount; ++slot)
        if (mEscapedPets[slot].IsActive() && Hits(mEscapedPets[slot], floor, params, threshold))
            return &mEscapedPets[slot];
    for (UpgradeId id : kUpgradeIds) {
        // The donation box is among the upgrade ids but is left out, so a point over it goes on to
        // the tests that follow.
        FRActor* cage = id == kUpgradeDonationBox ? nullptr : GetCageByKind(id);
        if (cage && Hits(*cage, floor, params, threshold))
            return cage;
    }
    // A figure as drawn: of two, the one in front.
    for (auto it = mDrawList.rbegin(); it != mDrawList.rend(); ++it)
        if ((*it)->GetKind() == ActorKind::Customer && (*it)->CanInteract() &&
            static_cast<FRCustomer*>(*it)->HitsFigure(floor, params, threshold))
            return *it;
    for (int kind = 0; kind < kSupplyCount; ++kind) {
        FRActor* supply = GetSupplyByKind(kind);
        if (supply && Hits(*supply, floor, params, threshold))
            return supply;
    }
    for (FRActor* fitting : {static_cast<FRActor*>(&mAccessoryStand), static_cast<FRActor*>(&mGravelDispenser),
                             static_cast<FRActor*>(&mWaterDispenser), &mScenery[kSceneryCounter]})
        if (Hits(*fitting, floor, params, threshold))
            return fitting;
    return nullptr;
}

FRActor* ShopWorld::StationHolding(const FRActor* bowl) {
    // Without this test a null bowl would match a station that holds nothing.
    if (!bowl)
        return nullptr;
    if (bowl == static_cast<const FRActor*>(mWaterDispenser.GetItem()))
        return &mWaterDispenser;
    return bowl == static_cast<const FRActor*>(mGravelDispenser.GetItem()) ? &mGravelDispenser : nullptr;
}

void ShopWorld::ClearTutorialPointer() {
    // Unlike ClearTutorialTarget this also ends the wait for a click, and it leaves the shop
    // target and mPointerTarget alone.
    mWaitForClick = mWaitForInteract = mPointerShown = false;
    mTutorialTarget = mDropTarget = nullptr;
    mTargetModifier = TString();
}

void ShopWorld::DropDraggedTool(const TVec2& floor) {
    auto* tool = static_cast<FRTool*>(mDragged);
    const int kind = tool->GetSupplyKind();
    const DrawParams plain;
    for (UpgradeId id : kUpgradeIds) {
        FRActor* actor = GetCageByKind(id);
        if (!actor || actor->GetKind() != ActorKind::Cage)
            continue;
        auto* cage = static_cast<FRPetCage*>(actor);
        // A supply fits a cage as its cleaning kind or its food kind; if both matched, cleaning
        // would win below.
        const bool cleans = cage->GetCleaningKind() == kind, feeds = cage->GetFoodKind() == kind;
        if ((!cleans && !feeds) || !cage->CanInteract() || !cage->HitTest(floor, plain, 1))
            continue;
        bool counts = true;
        if (mPlayState == kPlayTutorial) {
            // Compared before ClearTutorialPointer, which sets mDropTarget to null. In the
            // tutorial the supply takes effect on the step's drop target alone.
            counts = cage == mDropTarget;
            ClearTutorialPointer();
        }
        if (counts) {
            if (cleans)
                cage->Clean(0);
            else
                cage->Feed(0);
        }
        // One release serves one cage, even where two overlap.
        break;
    }
    // Reached whether or not a cage took the supply, so it never stays dimmed or stuck to the
    // mouse.
    tool->SetDimmed(false);
    tool->PlayDropSound();
    mDragged = nullptr;
}

void ShopWorld::PickAt(bool down) {
    mMouseDown = down;
    if (!down) {
        // The release happens at the last position stored by OnMouseMove, as no point is passed
        // in.
        const TVec2 floor = FloorPoint(mMousePosition);
        if (mDragged)
            DropDraggedTool(floor);
        if (mMopInHand) {
            StopCleaningSound();
            mMopInHand = false;
            mMop.SetInUse(false);
            if (mPlayState == kPlayTutorial && mTutorialTarget == &mMop)
                TakeUpTutorialStepAgain();
        }
        if (IsEscapeeCarried()) {
            // Copied because ReturnEscapedPets sets mCurrentEscapee to -1, after which the member
            // no longer names the slot.
            const int slot = mCurrentEscapee;
            FREscapedPet& escapee = mEscapedPets[slot];
            FRSalePet* pet = escapee.GetPet();
            auto* cage = pet ? pet->GetCage() : nullptr;
            if (cage && cage->HitTest(floor, DrawParams(), 1)) {
                ReturnEscapedPets(slot, false);
                if (mPlayState == kPlayTutorial)
                    ClearTutorialPointer();
            } else {
                // Let go of anywhere but over its own cage, the pet stays loose and is set down
                // near the mouse.
                escapee.PlaceNear(floor);
            }
            escapee.SetCarried(false);
            mCurrentEscapee = -1;
        }
        if (mCleanBot.IsCarried()) {
            mCleanBot.PlaceNear(floor);
            mCleanBot.SetCarried(false);
        }
        // The pause button: once, not again from the pause's own release of the mouse.
        const TRect pause = GetPauseButtonRect();
        if (!mSoundsPaused && pause.left <= mMousePosition.x && mMousePosition.x < pause.right &&
            pause.top <= mMousePosition.y && mMousePosition.y < pause.bottom) {
            // Moved off the screen before Pause, whose own PickAt(false) would otherwise find the
            // mouse still on the button.
            mMousePosition = TPoint(-1, -1);
            Pause();
        }
    }
    UpdateCursor();
}

bool ShopWorld::ClickObject(const TPoint& point, const DrawParams& params, int threshold, int value) {
    // A press on the pause button is refused here, because PickAt acts on it at the release; the
    // floor behind the button must not react.
    const TRect pause = GetPauseButtonRect();
    if (mPlayState == kPlayHalted ||
        (pause.left <= point.x && point.x < pause.right && pause.top <= point.y && point.y < pause.bottom))
        return false;
    const TVec2 floor = FloorPoint(point);
    mFocusActor = FindActorAt(point, params, threshold, value);
    mClickedName = mFocusActor ? mFocusActor->GetHotspotAt(floor) : TString();

    if (mPlayState == kPlayTutorial) {
        // With no target any click will do. Otherwise both the actor and the named spot on it must
        // match, and an empty modifier matches only a click with no spot name.
        bool acceptable = !mTutorialTarget || (mFocusActor == mTutorialTarget && mClickedName == mTargetModifier);
        if (mTargetModifier == "anyfish" && mFocusActor) {
            const auto* pet =
                mFocusActor->GetKind() == ActorKind::SalePet ? static_cast<FRSalePet*>(mFocusActor) : nullptr;
            const bool fish = pet && pet->GetSpecies() == PetSpecies::kFish &&
                              (pet->GetColour() == PetColour::kRed || pet->GetColour() == PetColour::kGreen ||
                               pet->GetColour() == PetColour::kBlue);
            // Replaces the answer above: any red, green or blue fish is accepted, even one that is
            // not the target itself.
            acceptable = fish;
        }
        if (!acceptable)
            return false;
        if (!mDropTarget && !mTutorialTarget) {
            // Only a click the step waits for takes its pointer away.
            if (mWaitForClick)
                mWaitForClick = mPointerShown = false;
            // The click has served the tutorial step and is used up; nothing on the floor reacts
            // to it.
            return true;
        }
        if (!mDropTarget) {
            // A press that takes up what the step asked for: let go of too soon, the step comes back.
            if (mWaitForClick && IsCarriable(mTutorialTarget))
                mTutorial.MarkTakeUp();
            mWaitForClick = false;
            // What the mouse carries stays the target while the step lasts: let go of, it is
            // taken up again, and the pointer stays on it (or on where it goes).
            if (!IsCarriable(mTutorialTarget)) {
                // For a target that is not carried the step's pointer ends here, and the click
                // goes on to the switch below to do its work.
                mPointerShown = false;
                mTutorialTarget = nullptr;
                mTargetModifier = TString();
            }
        }
    }

    FRActor* focus = mFocusActor;
    if (!focus)
        return false;
    const int x = int(floor.x), y = int(floor.y);
    // True means the click was used. Fixed things and customers become tasks for the keeper, while
    // tools, loose pets and the cleanbot go straight to the mouse.
    switch (focus->GetKind()) {
    case ActorKind::Tool:
        if (focus == &mMop)
            ToggleMop();
        else
            BeginDrag(focus);
        return true;
    case ActorKind::AccessoryStand:
    case ActorKind::Accessory:
    case ActorKind::Cage:
    case ActorKind::Bowl:
    case ActorKind::BowlDispenser:
    case ActorKind::GravelDispenser:
    case ActorKind::WaterDispenser:
    case ActorKind::VetStation: QueueKeeperObjectTask(focus, x, y); return true;
    case ActorKind::Actor:
        // Of the plain scenery only the front counter answers a click.
        if (focus != &mScenery[kSceneryCounter])
            return false;
        QueueKeeperObjectTask(focus, x, y);
        return true;
    case ActorKind::Customer: QueueKeeperCustomerTask(focus, x, y); return true;
    case ActorKind::SalePet:
    case ActorKind::AdoptablePet: QueueKeeperPetTask(focus, x, y); return true;
    case ActorKind::EscapedPet: SetCurrentEscapedPet(static_cast<FREscapedPet*>(focus)); return true;
    case ActorKind::CleanBot:
        if (focus != &mCleanBot)
            return false;
        mCleanBot.SetCarried(true);
        // While carried it occupies no cell; PickAt(false) finds it a place again on release.
        mCleanBot.ReleaseCell();
        mCleanBot.PlayClick();
        return true;
    case ActorKind::StorePet:
        mStorePet.LeaveHome();
        ++mStorePetUses;
        return true;
    case ActorKind::None:
    case ActorKind::TileActor:
    case ActorKind::Keeper:
    case ActorKind::Antagonist:
    case ActorKind::Celebrity:
    // These kinds are listed rather than left to a default, so a compiler can warn when a new kind
    // is not handled.
    case ActorKind::Mess: break;
    }
    return false;
}

void ShopWorld::OnMouseMove(const TPoint& point) {
    mMousePosition = point;
    const TVec2 floor = FloorPoint(point);
    if (mMopInHand) {
        TRect bounds;
        mMop.GetBounds(bounds);
        // The mop's size comes from its bounds, its position from the mouse.
        const TRect scrub = MopScrubRect(bounds, floor);
        for (const auto& mess : mMesses)
            if (mess->Overlaps(scrub)) {
                StartCleaningSound();
                // Each mouse move scrubs every mess under the mop by 2, so a mop held still cleans
                // nothing.
                mess->Scrub(2.0f);
            }
    }
    const DrawParams plain;
    FRActor* focus = mFocusActor;
    // The actor in focus is kept while the mouse stays on it, which saves a full search.
    // Customers, cages and the counter are searched anew each time, as a pet or bowl in front of
    // them has to take over the focus.
    const bool keep = focus && focus->GetKind() != ActorKind::Customer && focus->GetKind() != ActorKind::Cage &&
                      focus != &mScenery[kSceneryCounter] && focus->CanInteract() && focus->HitTest(floor, plain, 1);
    if (!keep)
        mFocusActor = FindActorAt(point, plain, 1, -1);
    UpdateCursor();
}

bool ShopWorld::IsCarriable(const FRActor* actor) const {
    return actor && (actor == &mMop || actor == &mCleanBot || actor->GetKind() == ActorKind::Tool ||
                     actor->GetKind() == ActorKind::EscapedPet);
}

CursorState ShopWorld::UpdateCursor() {
    using enum CursorState;
    CursorState state = kArrow;
    // The first match decides: a finished day shows the arrow even with something in hand, and a
    // full hand shows the grab whatever lies under the mouse.
    if (IsDayFinished())
        state = kArrow;
    else if (mMopInHand || mCleanBot.IsCarried() || mDragged || IsEscapeeCarried())
        state = kGrab;
    else if (!mFocusActor)
        state = kArrow;
    else if (IsCarriable(mFocusActor))
        state = mMouseDown ? kGrab : kOpenHand;
    else
        state = mMouseDown ? kClickDown : kClick;
    if (state != mCursorState) {
        // Recorded before the image is looked up, so SetCursor is called on a change of state, and
        // a missing image is not tried again until the next change.
        mCursorState = state;
        const CursorLook& look = kCursorLooks[static_cast<size_t>(state)];
        if (TApplication* application = TApplication::Get())
            if (const std::shared_ptr<TTexture>& image = mCursors[look.image])
                application->SetCursor(image, look.hotX, look.hotY, false);
    }
    return state;
}

void ShopWorld::DrawDraggedImage() {
    if (!mDragged)
        return;
    if (const std::shared_ptr<TTexture>& image = mDragged->GetTexture())
        image->DrawAt(float(mMousePosition.x), float(mMousePosition.y), 1.0f, 1.0f, 0.0f, 0);
}
