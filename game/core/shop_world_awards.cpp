// Announcements of new items: which kind of announcement an upgrade or supply has, what each
// kind hides until it is presented, how it is presented (chime, sparkles or a pen's effect,
// scroll, a title in challenge mode), when that is over, and the fade-in reveals of the door,
// the carpets and the season decals.
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/game_mode.h"
#include "game/core/goal_chime.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {

// Runs the life of a new item's announcement. AnnounceNewItem hides the item's fittings,
// ShowNewItem halts play and starts the presentation, UpdateReveals counts it down,
// IsNewItemShowDone tells when it is over, and StopAnnouncement cuts it short. The slot number
// picks the branch in all of these, so the slot predicates and the ObjectsOf and PensOf lookups
// have to agree. The draw methods read the same hidden flags and countdowns to blend the old look
// into the new one; a hidden flag takes precedence over its countdown.
constexpr int kRevealTicks = 60;
// Time for a decal spot that has another after it; the last one gets kRevealTicks. A season with
// three spots takes 30 + 30 + 60 = 120 ticks, one with four takes 150.
constexpr int kSeasonStepTicks = 30;
// A presentation that has not finished after this many ticks is ended: the world halts while
// one shows.
constexpr int kPresentationLimit = 600;
constexpr EffectKind kRevealEffect = EffectKind::kSparkles;

// String-table keys of the slots (none for the tools).
const char* const kSlotKeys[kNewItemSlots] = {"exoticfishtank",
                                              "birdcage",
                                              "largebirdcage",
                                              "hamstercage",
                                              "puppypen",
                                              "kittypen",
                                              "hedgehogcage",
                                              "rabbitcage",
                                              "cleanbot",
                                              "ultratank",
                                              "pegboard",
                                              "bowlstation",
                                              "bowlstation",
                                              "gravelstation",
                                              "vetstation",
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              "slidingdoor",
                                              "puppyautofeed",
                                              "kittenautofeed",
                                              "selfcleanlitter",
                                              "springdecor",
                                              "summerdecor",
                                              "falldecor",
                                              "winterdecor",
                                              "snails",
                                              "hamsterautofeed",
                                              nullptr,
                                              "carpet",
                                              "hedgehogautofeed",
                                              "rabbitautofeed",
                                              "shoes1",
                                              "birdautofeed",
                                              "carpet2"};

// Only the first count entries of spots are used; a season with three fills the fourth with a
// default vector that the loops never reach.
struct SeasonSpots {
    int count;
    TVec2 spots[4];
};
// Rows are indexed by Number(season), and the order within a row is the order in which the spots
// are revealed. Positions are in world coordinates; drawing adds mViewOffset.
const SeasonSpots kSeasonSpots[kSeasonCount] = {
    {3, {TVec2(51, 162), TVec2(433, 45), TVec2(957, 110), TVec2()}},
    {4, {TVec2(49, 118), TVec2(418, 36), TVec2(552, 42), TVec2(957, 113)}},
    {4, {TVec2(45, 122), TVec2(442, 41), TVec2(555, 45), TVec2(957, 111)}},
    {3, {TVec2(49, 133), TVec2(551, 37), TVec2(956, 110), TVec2()}},
};

// Pictures of each season's decal spots: index into the world's decals (fall1, fall3, fall4,
// spring1, summer1, summer3, winter1, winter3) and whether it is mirrored.
struct DecalPicture {
    // A negative value means no picture and is checked before mDecals is indexed.
    int decal;
    bool mirrored;
};
// Runs parallel to kSeasonSpots: the same row and column describe one spot, so both tables must be
// edited together. The -1 entries stand where a season has just three spots.
const DecalPicture kDecalPictures[kSeasonCount][4] = {
    {{3, true}, {3, true}, {3, false}, {-1, false}},
    {{4, false}, {5, true}, {4, false}, {5, false}},
    {{2, true}, {0, false}, {2, false}, {1, false}},
    {{6, true}, {6, false}, {7, false}, {-1, false}},
};

// The range test relies on the slots from 0 up to kNewItemKittyLitter all being floor objects. A
// slot of another sort inserted there would be treated as one, and ObjectsOf would have nothing
// for it.
bool IsObjectSlot(int slot) { return (slot >= 0 && slot <= kNewItemKittyLitter) || slot == kNewItemSuperFishFood; }
// Listed one by one because the feeder slots are not consecutive. A slot added here also needs a
// case in PensOf.
bool IsFeederSlot(int slot) {
    return slot == kNewItemPuppyFeeder || slot == kNewItemKittenFeeder || slot == kNewItemHamsterFeeder ||
           slot == kNewItemHedgehogFeeder || slot == kNewItemRabbitFeeder || slot == kNewItemBirdFeeder;
}
// These slots present through a pen's cleaning effect. They have nothing to hide beforehand, so
// SetFittingsHidden has no branch for them.
bool IsCleanerSlot(int slot) { return slot == kNewItemSelfCleaningLitter || slot == kNewItemSnails; }
// The four decal slots must stay consecutive and in the order of kSeasons: the offset from
// kNewItemSpringDecals serves as the season's row, side by side with Number(season).
bool IsDecalSlot(int slot) { return slot >= kNewItemSpringDecals && slot <= kNewItemWinterDecals; }
// The season whose decals a decal slot announces.
Season SeasonOfDecalSlot(int slot) { return kSeasons[slot - kNewItemSpringDecals]; }

// Clamping lets two animations of different length be driven by one frame number: frame 9 of a
// six-frame animation draws frame 5. A null or empty animation, or an alpha of zero, draws
// nothing.
void DrawAnimFrame(const std::shared_ptr<TAnimatedTexture>& anim, int frame, const TVec2& at, float alpha) {
    if (!anim || anim->GetFrameCount() <= 0 || alpha <= 0.0f)
        return;
    anim->SetFrame(std::clamp(frame, 0, anim->GetFrameCount() - 1));
    anim->DrawAt(at.x, at.y, alpha, 1.0f, 0.0f, 0);
}

}  // namespace

// The ultrafeeders share their species' autofeeder slot.
int ShopWorld::UpgradeNewItemSlot(UpgradeId upgradeId) {
    // Upgrades without a case yield kNoNewItem, which callers have to tell apart from a real slot.
    switch (upgradeId) {
    case kUpgradeExoticFishTank: return kNewItemExoticFishTank;
    case kUpgradeBirdCage: return kNewItemBirdCage;
    case kUpgradeExoticBirdCage: return kNewItemExoticBirdCage;
    case kUpgradeHamsterPen: return kNewItemHamsterPen;
    case kUpgradePuppyPen: return kNewItemPuppyPen;
    case kUpgradeKittyPen: return kNewItemKittyPen;
    case kUpgradeHedgehogPen: return kNewItemHedgehogPen;
    case kUpgradeRabbitPen: return kNewItemRabbitPen;
    case kUpgradeSnails: return kNewItemSnails;
    case kUpgradeSpeed: return kNewItemSpeed;
    case kUpgradeBirdAutoFeeder: return kNewItemBirdFeeder;
    case kUpgradePuppyAutoFeeder: return kNewItemPuppyFeeder;
    case kUpgradeKittenAutoFeeder: return kNewItemKittenFeeder;
    case kUpgradeHamsterAutoFeeder: return kNewItemHamsterFeeder;
    case kUpgradeRabbitAutoFeeder: return kNewItemRabbitFeeder;
    case kUpgradeHedgehogAutoFeeder: return kNewItemHedgehogFeeder;
    case kUpgradeCleanBot: return kNewItemCleanBot;
    case kUpgradeUltraFishTank: return kNewItemUltraFishTank;
    case kUpgradeSelfCleaningLitter: return kNewItemSelfCleaningLitter;
    case kUpgradePegboard: return kNewItemPegboard;
    case kUpgradeSpringDecals: return kNewItemSpringDecals;
    case kUpgradeSummerDecals: return kNewItemSummerDecals;
    case kUpgradeFallDecals: return kNewItemFallDecals;
    case kUpgradeWinterDecals: return kNewItemWinterDecals;
    case kUpgradeWaterStation: return kNewItemWaterStation;
    case kUpgradeSlidingDoor: return kNewItemSlidingDoor;
    case kUpgradeVetStation: return kNewItemVetStation;
    case kUpgradeGravelStation: return kNewItemGravelStation;
    case kUpgradeCarpet: return kNewItemCarpet;
    case kUpgradePawCarpet: return kNewItemPawCarpet;
    case kUpgradeBirdUltraFeeder: return kNewItemBirdFeeder;
    case kUpgradePuppyUltraFeeder: return kNewItemPuppyFeeder;
    case kUpgradeKittenUltraFeeder: return kNewItemKittenFeeder;
    case kUpgradeHamsterUltraFeeder: return kNewItemHamsterFeeder;
    case kUpgradeRabbitUltraFeeder: return kNewItemRabbitFeeder;
    case kUpgradeHedgehogUltraFeeder: return kNewItemHedgehogFeeder;
    default: return kNoNewItem;
    }
}

// Supply kinds and their slots run in the same order, so kind 2 maps to kNewItemFishFood + 2.
// ObjectsOf undoes this by subtraction; reordering one enumeration without the other would present
// the wrong supply.
int ShopWorld::SupplyNewItemSlot(int supplyKind) {
    if (supplyKind >= 0 && supplyKind <= kSupplyKittyLitter)
        return kNewItemFishFood + supplyKind;
    // Super fish food lies outside the consecutive range and is matched by itself; a negative or
    // other unmatched kind gives kNoNewItem.
    return supplyKind == kSupplySuperFishFood ? kNewItemSuperFishFood : kNoNewItem;
}

namespace {

// The floor objects a slot presents (the water and bowl stations both dispensers); empty for scenery.
std::vector<FRActor*> ObjectsOf(ShopWorld& w, int slot) {
    // The pointers refer to actors the world owns and must not be deleted. Entries from
    // GetSupplyByKind are tested for null by the callers.
    switch (slot) {
    case kNewItemExoticFishTank: return {&w.mCages[kCageSlotExoticFishTank]};
    case kNewItemBirdCage: return {&w.mCages[kCageSlotBirdCage]};
    case kNewItemExoticBirdCage: return {&w.mCages[kCageSlotExoticBirdCage]};
    case kNewItemHamsterPen: return {&w.mCages[kCageSlotHamsterPen]};
    case kNewItemPuppyPen: return {&w.mCages[kCageSlotPuppyPen]};
    case kNewItemKittyPen: return {&w.mCages[kCageSlotKittyPen]};
    case kNewItemHedgehogPen: return {&w.mCages[kCageSlotHedgehogPen]};
    case kNewItemRabbitPen: return {&w.mCages[kCageSlotRabbitPen]};
    case kNewItemCleanBot: return {&w.mCleanBot};
    case kNewItemUltraFishTank: return {&w.mCages[kCageSlotUltraFishTank]};
    case kNewItemPegboard: return {&w.mAccessoryStand};
    case kNewItemWaterStation:
    case kNewItemBowlStation: return {&w.mBowlDispenser, &w.mWaterDispenser};
    case kNewItemGravelStation: return {&w.mGravelDispenser};
    case kNewItemVetStation: return {&w.mVetStation};
    // Super fish food has no object of its own: it is presented on the fish food supply.
    case kNewItemSuperFishFood: return {w.GetSupplyByKind(kSupplyFishFood)};
    default:
        if (slot >= kNewItemFishFood && slot <= kNewItemKittyLitter)
            return {w.GetSupplyByKind(slot - kNewItemFishFood)};
        return {};
    }
}

// The pens whose feeding or cleaning effect presents a slot.
std::vector<FRPetCage*> PensOf(ShopWorld& w, int slot) {
    // The order matters where several pens are listed: ShowNewItem scrolls to the first one, so
    // snails bring the view to kCageSlotFishTank while the effect plays on all three tanks.
    switch (slot) {
    case kNewItemPuppyFeeder: return {&w.mCages[kCageSlotPuppyPen]};
    case kNewItemKittenFeeder:
    // The kitty pen serves both a feeder and a cleaner slot; the caller picks the effect from the
    // slot, not from the pen.
    case kNewItemSelfCleaningLitter: return {&w.mCages[kCageSlotKittyPen]};
    case kNewItemSnails:
        return {&w.mCages[kCageSlotFishTank], &w.mCages[kCageSlotExoticFishTank], &w.mCages[kCageSlotUltraFishTank]};
    case kNewItemHamsterFeeder: return {&w.mCages[kCageSlotHamsterPen]};
    case kNewItemHedgehogFeeder: return {&w.mCages[kCageSlotHedgehogPen]};
    case kNewItemRabbitFeeder: return {&w.mCages[kCageSlotRabbitPen]};
    case kNewItemBirdFeeder: return {&w.mCages[kCageSlotBirdCage], &w.mCages[kCageSlotExoticBirdCage]};
    default: return {};
    }
}

// If the chime is not among the assets, the presentation simply goes on without sound.
void PlayChime(ShopWorld& w) {
    if (std::shared_ptr<TSound> chime = w.GetAssets().GetSound(TString(kGoalChime)))
        chime->Play(false);
}

// Hides a slot's fittings until it is presented, or shows them again: its objects (a blinking one
// is being presented and keeps its own fade), its scenery or its pens' feed gauges.
void SetFittingsHidden(ShopWorld& w, int slot, bool hidden) {
    // Slots that match no branch, such as kNewItemSpeed and the cleaners, have no fittings and are
    // left alone.
    if (IsObjectSlot(slot)) {
        for (FRActor* object : ObjectsOf(w, slot))
            if (object && object->GetSprite() && (hidden || !object->IsBlinking()))
                object->GetSprite()->mParams.mAlpha = hidden ? 0.0f : 1.0f;
    } else if (slot == kNewItemSlidingDoor) {
        w.mDoorHidden = hidden;
    } else if (slot == kNewItemCarpet) {
        w.mCarpetHidden = hidden;
    } else if (slot == kNewItemPawCarpet) {
        w.mPawCarpetHidden = hidden;
    } else if (IsDecalSlot(slot)) {
        w.mDecalsHidden[slot - kNewItemSpringDecals] = hidden;
    } else if (IsFeederSlot(slot)) {
        for (FRPetCage* pen : PensOf(w, slot)) {
            if (hidden)
                pen->HideFeedGauge();
            else
                pen->ShowFeedGauge();
        }
    }
}

}  // namespace

// For the door, the carpets and the decals, ShowNewItem clears the hidden flag itself. It does not
// do so for feed gauges, which are turned on again through RestoreNewItemFittings.
void ShopWorld::AnnounceNewItem(int slot) { SetFittingsHidden(*this, slot, true); }

// A new item that is no longer waiting for its presentation (the day it was due to show has
// gone) is simply there: otherwise it would stay hidden for good.
void ShopWorld::RestoreNewItemFittings() {
    // Slots still marked kAnnounced are passed over. Clearing the flag of a door, carpet or decal
    // that was never bought does no harm, because the draw methods then go by HasUpgrade.
    for (int slot = 0; slot < kNewItemSlots; ++slot)
        if (mNewItemFlags[slot] != NewItemFlag::kAnnounced)
            SetFittingsHidden(*this, slot, false);
}

// An out-of-range slot is ignored before anything changes, so play is not halted for it. This
// method does not set mNewItemShowing; the time limit covers the slot only while mNewItemShowing
// equals it.
void ShopWorld::ShowNewItem(int slot) {
    if (slot < 0 || slot >= kNewItemSlots)
        return;
    // Restarting the count gives this presentation its full limit even when it follows straight
    // after another one.
    mNewItemShowTicks = 0;
    TString title;
    // The title stays empty outside challenge mode and for slots without a key, and the popup at
    // the end is then skipped.
    if (IsChallengeModeActive() && kSlotKeys[slot]) {
        // The label key is the slot's key plus "title", so "puppypen" looks up "puppypentitle".
        const TString name = LabelText(TString::Format("%stitle", kSlotKeys[slot]));
        // The label carries the name as its argument; one without it is joined as "name earned!".
        TString earned = LabelText("earned", name);
        if (earned.Find(name) < 0)
            earned = TString::Format("%s %s!", name.CStr(), earned.CStr());
        title = TString::Format("<outline color='000000' size=2>%s</outline>", earned.CStr());
    }
    mPlayState = kPlayHalted;

    // Fallback place for the title, kept by the door, the carpets and the decals. The scroll limit
    // enters with its sign reversed: an mScrollMax.x of -200 gives x = 500.
    TVec2 titleAt((mScrollMax.x - 800.0f) * -0.5f, 400.0f);
    if (IsObjectSlot(slot)) {
        PlayChime(*this);
        const std::vector<FRActor*> objects = ObjectsOf(*this, slot);
        for (FRActor* object : objects)
            if (object)
                object->StartSparkles();
        // A slot may have two objects, and all of them sparkle, but the view and the title follow
        // the first. The test also covers an empty list and a null supply.
        if (!objects.empty() && objects.front()) {
            titleAt = objects.front()->GetPosition();
            ScrollViewTo(titleAt);
        }
    } else if (IsFeederSlot(slot) || IsCleanerSlot(slot)) {
        PlayChime(*this);
        const std::vector<FRPetCage*> pens = PensOf(*this, slot);
        for (FRPetCage* pen : pens) {
            if (IsFeederSlot(slot))
                pen->StartFedEffect();
            else
                pen->StartCleanEffect();
        }
        // Reads the first pen without a check, which holds because PensOf has a case for each
        // feeder and cleaner slot. Calling front() on an empty list would be undefined behaviour.
        titleAt = pens.front()->GetPosition();
        ScrollViewTo(titleAt);
    } else if (slot == kNewItemSpeed) {
        // The keeper's celebration is the whole presentation here; this branch plays no chime
        // itself.
        mKeeper.Celebrate();
        titleAt = mKeeper.GetPosition();
        ScrollViewTo(titleAt);
    } else if (slot == kNewItemSlidingDoor) {
        PlayChime(*this);
        // The flag must be cleared together with starting the countdown: DrawDoorLook tests the
        // flag first and would go on drawing the old door throughout the fade.
        mDoorHidden = false;
        mDoorReveal = kRevealTicks;
        mEffects.Play(TVec3(mDoorAnimPosition.x, mDoorAnimPosition.y, 1.0f), kRevealEffect);
        ScrollViewTo(mDoorAnimPosition);
    } else if (slot == kNewItemCarpet || slot == kNewItemPawCarpet) {
        // A carpet fades in across the floor, so there is no single place to scroll to or to play
        // an effect at.
        PlayChime(*this);
        (slot == kNewItemCarpet ? mCarpetHidden : mPawCarpetHidden) = false;
        (slot == kNewItemCarpet ? mCarpetReveal : mPawCarpetReveal) = kRevealTicks;
    } else if (IsDecalSlot(slot)) {
        StartSeasonReveal(SeasonOfDecalSlot(slot));
    }
    if (!title.IsEmpty())
        mPopups.Add(title, 300, 30, TVec4(0.2f, 1.0f, 0.3f, 1.0f), titleAt, TVec2(0.0f, -1.0f), 125.0f);
}

// Sets all the countdowns of the season at once, though they run one after another. The chime,
// effect and scroll for the first spot happen here; UpdateSeasonReveal does the same for the later
// ones.
void ShopWorld::StartSeasonReveal(Season season) {
    const int row = Number(season);
    const SeasonSpots& spots = kSeasonSpots[row];
    mDecalsHidden[row] = false;
    // Spring gets 30, 30, 60 and summer 30, 30, 30, 60. DrawSeasonDecals divides by these same
    // lengths, so they must be changed in both places.
    for (int i = 0; i < spots.count - 1; ++i)
        mDecalReveal[row][i] = kSeasonStepTicks;
    mDecalReveal[row][spots.count - 1] = kRevealTicks;
    PlayChime(*this);
    mEffects.Play(TVec3(spots.spots[0].x, spots.spots[0].y, 1.0f), kRevealEffect);
    ScrollViewTo(spots.spots[0]);
}

// Advances at most one spot per call, the first whose countdown is still above zero. With all of
// them at zero it does nothing, so it can be called for seasons that are not being revealed.
void ShopWorld::UpdateSeasonReveal(Season season) {
    const int row = Number(season);
    const SeasonSpots& spots = kSeasonSpots[row];
    for (int i = 0; i < spots.count; ++i) {
        int& countdown = mDecalReveal[row][i];
        if (countdown <= 0)
            continue;
        --countdown;
        // The moment a spot finishes, the next one is started with its own chime, effect and
        // scroll. The last spot has no successor, so its end is silent.
        if (countdown == 0 && i + 1 < spots.count) {
            const TVec2& next = spots.spots[i + 1];
            PlayChime(*this);
            mEffects.Play(TVec3(next.x, next.y, 1.0f), kRevealEffect);
            ScrollViewTo(next);
        }
        // Leaving here keeps the later spots waiting at their full countdown. Without it they
        // would all fade in at the same time.
        return;
    }
}

// Meant to run once per tick, since the countdowns and the presentation limit are all measured in
// calls of this method.
void ShopWorld::UpdateReveals() {
    for (int* countdown : {&mDoorReveal, &mCarpetReveal, &mPawCarpetReveal})
        if (*countdown > 0)
            --*countdown;
    for (Season season : kSeasons)
        UpdateSeasonReveal(season);
    // The equality test logs a single time, when the count reaches 600. Counting continues past
    // that, and IsNewItemShowDone compares with >=, so an overdue presentation stays done.
    if (mNewItemShowing == kNoNewItem) {
        mNewItemShowTicks = 0;
    } else if (++mNewItemShowTicks == kPresentationLimit) {
        LogPrintf("ShopWorld::UpdateReveals: the presentation of new item %d did not end in %d ticks; it is ended",
                  mNewItemShowing, kPresentationLimit);
    }
}

// Only reports; it stops nothing. An effect that is still running when the limit is reached needs
// StopAnnouncement to end it.
bool ShopWorld::IsNewItemShowDone(int slot) {
    if (slot == mNewItemShowing && mNewItemShowTicks >= kPresentationLimit)
        return true;
    if (IsObjectSlot(slot)) {
        // All objects of the slot must have stopped blinking; a null one does not hold up the
        // result.
        for (FRActor* object : ObjectsOf(*this, slot))
            if (object && object->IsBlinking())
                return false;
        return true;
    }
    if (slot == kNewItemSlidingDoor)
        return mDoorReveal <= 0;
    if (slot == kNewItemCarpet)
        return mCarpetReveal <= 0;
    if (slot == kNewItemPawCarpet)
        return mPawCarpetReveal <= 0;
    if (IsDecalSlot(slot)) {
        const int row = Number(SeasonOfDecalSlot(slot));
        // The last spot's countdown is enough, because it begins to fall only after the earlier
        // ones have reached zero.
        return mDecalReveal[row][kSeasonSpots[row].count - 1] <= 0;
    }
    if (IsFeederSlot(slot) || IsCleanerSlot(slot)) {
        for (FRPetCage* pen : PensOf(*this, slot))
            if (IsFeederSlot(slot) ? !pen->IsFedEffectDone() : !pen->IsCleanEffectDone())
                return false;
        return true;
    }
    if (slot == kNewItemSpeed)
        return !mKeeper.IsCelebrating();
    // A slot with no presentation counts as done at once, so waiting on it cannot block.
    return true;
}

// Leaves the hidden flags as they are. Once a countdown is zero and the item is not hidden, the
// draw methods show its final look straight away.
void ShopWorld::StopAnnouncement(int slot) {
    if (IsObjectSlot(slot)) {
        for (FRActor* object : ObjectsOf(*this, slot))
            if (object)
                object->StopSparkles();
    } else if (IsFeederSlot(slot) || IsCleanerSlot(slot)) {
        for (FRPetCage* pen : PensOf(*this, slot)) {
            // Both effects are stopped without checking which one the slot had started.
            pen->StopFedEffect();
            pen->StopCleanEffect();
        }
    } else if (slot == kNewItemSlidingDoor) {
        mDoorReveal = 0;
    } else if (slot == kNewItemCarpet) {
        mCarpetReveal = 0;
    } else if (slot == kNewItemPawCarpet) {
        mPawCarpetReveal = 0;
    } else if (IsDecalSlot(slot)) {
        // Clears the whole row, including spots whose turn had not come, so all the season's
        // decals appear at full strength together.
        std::fill(std::begin(mDecalReveal[slot - kNewItemSpringDecals]),
                  std::end(mDecalReveal[slot - kNewItemSpringDecals]), 0);
    } else if (slot == kNewItemSpeed) {
        mKeeper.StopCelebrating();
    }
}

void ShopWorld::DrawFloorLook() {
    // Look 0 is the floor without a carpet, 1 the carpet and 2 the paw carpet. The textures lie in
    // pairs of halves, so look 2 uses entries 4 and 5. A missing texture leaves just its own half
    // undrawn.
    auto look = [&](int kind, float alpha) {
        if (alpha <= 0.0f)
            return;
        for (int half = 0; half < 2; ++half)
            if (const std::shared_ptr<TTexture>& texture = mFloorTextures[kind * 2 + half])
                texture->DrawAt(mFloorHalfPositions[half].x + mViewOffset.x,
                                mFloorHalfPositions[half].y + mViewOffset.y, alpha, 1.0f, 0.0f, 0);
    };
    // The carpet's state is examined before the paw carpet's, so while the carpet is hidden or
    // fading in, the paw carpet has no influence on the floor.
    if (mCarpetHidden) {
        look(0, 1.0f);
    } else if (mCarpetReveal > 0) {
        // The fraction falls from 1 to 0. With 45 of 60 ticks left the old floor is drawn at 0.75
        // and the new one over it at 0.25.
        const float c = float(mCarpetReveal) / float(kRevealTicks);
        look(0, c);
        look(1, 1.0f - c);
    } else if (mPawCarpetHidden) {
        // A paw carpet waiting for its presentation shows the ordinary carpet beneath it, not the
        // bare floor.
        look(1, 1.0f);
    } else if (mPawCarpetReveal > 0) {
        const float c = float(mPawCarpetReveal) / float(kRevealTicks);
        look(1, c);
        look(2, 1.0f - c);
    } else {
        // With nothing hidden or fading, ownership decides, and the paw carpet outranks the carpet
        // when both are owned.
        look(HasUpgrade(kUpgradePawCarpet) ? 2 : HasUpgrade(kUpgradeCarpet) ? 1 : 0, 1.0f);
    }
}

// During the fade both doors are drawn with the same frame number, so they open and close in step.
void ShopWorld::DrawDoorLook() {
    const TVec2 at = mDoorAnimPosition + mViewOffset;
    if (mDoorHidden) {
        // The old door is drawn even though the sliding door may already be owned; otherwise its
        // presentation would be given away.
        DrawAnimFrame(mDoorAnim, mDoorAnimFrame, at, 1.0f);
    } else if (mDoorReveal > 0) {
        const float c = float(mDoorReveal) / float(kRevealTicks);
        DrawAnimFrame(mDoorAnim, mDoorAnimFrame, at, c);
        DrawAnimFrame(mGlassDoorAnim, mDoorAnimFrame, at, 1.0f - c);
    } else {
        DrawAnimFrame(HasUpgrade(kUpgradeSlidingDoor) ? mGlassDoorAnim : mDoorAnim, mDoorAnimFrame, at, 1.0f);
    }
}

// Needs the upgrade as well as a cleared hidden flag, so a season that is not owned draws nothing
// whatever its countdowns hold.
void ShopWorld::DrawSeasonDecals(Season season) {
    const int row = Number(season);
    if (!HasUpgrade(DecalsOf(season)) || mDecalsHidden[row])
        return;
    const SeasonSpots& spots = kSeasonSpots[row];
    for (int i = 0; i < spots.count; ++i) {
        const DecalPicture& picture = kDecalPictures[row][i];
        const std::shared_ptr<TTexture>& decal = picture.decal >= 0 ? mDecals[picture.decal] : nullptr;
        if (!decal)
            continue;
        // The divisor must match the countdown's starting value. With 15 ticks left a middle spot
        // has alpha 1 - 15/30 = 0.5, while the last has 1 - 15/60 = 0.75. A spot still waiting its
        // turn has alpha 0 and is skipped; a finished one has 1.
        const float steps = i + 1 < spots.count ? float(kSeasonStepTicks) : float(kRevealTicks);
        const float alpha = 1.0f - float(mDecalReveal[row][i]) / steps;
        if (alpha > 0.0f)
            decal->DrawAt(spots.spots[i].x + mViewOffset.x, spots.spots[i].y + mViewOffset.y, alpha, 1.0f, 0.0f,
                          picture.mirrored ? kDrawMirrorX : 0u);
    }
}
