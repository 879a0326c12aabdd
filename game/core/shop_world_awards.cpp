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
#include "game/core/shop_world.h"

#include <algorithm>

namespace {

constexpr int kDoorSlot = 24;
constexpr int kCarpetSlot = 35;
constexpr int kPawCarpetSlot = 40;
constexpr int kFirstDecalSlot = 28;
constexpr int kShoesSlot = 38;
constexpr int kRevealTicks = 60;
constexpr int kSeasonStepTicks = 30;
// A presentation that has not finished after this many ticks is ended: the world halts while
// one shows.
constexpr int kPresentationLimit = 600;
constexpr int kRevealEffect = 5;
const char kChime[] = "audio/sfx/end_of_day_requirements_are_met.ogg";

// String-table keys of the slots (none for the tools).
const char* const kSlotKeys[41] = {"exoticfishtank",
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

// Upgrade id -> slot; the ultrafeeders share their species' autofeeder.
const int kUpgradeSlots[kUpgradeCount] = {41, 0,  1,  2,  3,  4,  5,  6,  7,  41, 41, 32, 38, 39,
                                          25, 26, 33, 37, 36, 8,  9,  41, 27, 10, 28, 29, 30, 31,
                                          11, 24, 14, 13, 35, 40, 39, 25, 26, 33, 37, 36};

struct SeasonSpots {
    int count;
    TVec2 spots[4];
};
const SeasonSpots kSeasonSpots[4] = {
    {3, {TVec2(51, 162), TVec2(433, 45), TVec2(957, 110), TVec2()}},
    {4, {TVec2(49, 118), TVec2(418, 36), TVec2(552, 42), TVec2(957, 113)}},
    {4, {TVec2(45, 122), TVec2(442, 41), TVec2(555, 45), TVec2(957, 111)}},
    {3, {TVec2(49, 133), TVec2(551, 37), TVec2(956, 110), TVec2()}},
};

// Pictures of each season's decal spots: index into the world's decals (fall1, fall3, fall4,
// spring1, summer1, summer3, winter1, winter3) and whether it is mirrored.
struct DecalPicture {
    int decal;
    bool mirrored;
};
const DecalPicture kDecalPictures[4][4] = {
    {{3, true}, {3, true}, {3, false}, {-1, false}},
    {{4, false}, {5, true}, {4, false}, {5, false}},
    {{2, true}, {0, false}, {2, false}, {1, false}},
    {{6, true}, {6, false}, {7, false}, {-1, false}},
};

bool IsObjectSlot(int slot) { return (slot >= 0 && slot <= 23) || slot == 34; }
bool IsFeederSlot(int slot) { return slot == 25 || slot == 26 || slot == 33 || slot == 36 || slot == 37 || slot == 39; }
bool IsCleanerSlot(int slot) { return slot == 27 || slot == 32; }
bool IsDecalSlot(int slot) { return slot >= kFirstDecalSlot && slot < kFirstDecalSlot + 4; }

void DrawAnimFrame(const std::shared_ptr<TAnimatedTexture>& anim, int frame, const TVec2& at, float alpha) {
    if (!anim || anim->GetFrameCount() <= 0 || alpha <= 0.0f)
        return;
    anim->SetFrame(std::clamp(frame, 0, anim->GetFrameCount() - 1));
    anim->DrawAt(at.x, at.y, alpha, 1.0f, 0.0f, 0);
}

}  // namespace

int ShopWorld::UpgradeNewItemSlot(int upgradeId) {
    return upgradeId >= 0 && upgradeId < kUpgradeCount ? kUpgradeSlots[upgradeId] : kNoNewItem;
}

int ShopWorld::SupplyNewItemSlot(int supplyKind) {
    if (supplyKind >= 0 && supplyKind <= 8)
        return supplyKind + 15;
    return supplyKind == 9 ? 34 : kNoNewItem;
}

namespace {

// The floor objects a slot presents (kinds 11 and 12 both dispensers); empty for scenery.
std::vector<FRActor*> ObjectsOf(ShopWorld& w, int slot) {
    switch (slot) {
    case 0: return {&w.mCages[kCageSlotExoticFishTank]};
    case 1: return {&w.mCages[kCageSlotBirdCage]};
    case 2: return {&w.mCages[kCageSlotExoticBirdCage]};
    case 3: return {&w.mCages[kCageSlotHamsterPen]};
    case 4: return {&w.mCages[kCageSlotPuppyPen]};
    case 5: return {&w.mCages[kCageSlotKittyPen]};
    case 6: return {&w.mCages[kCageSlotHedgehogPen]};
    case 7: return {&w.mCages[kCageSlotRabbitPen]};
    case 8: return {&w.mCleanBot};
    case 9: return {&w.mCages[kCageSlotUltraFishTank]};
    case 10: return {&w.mAccessoryStand};
    case 11:
    case 12: return {&w.mBowlDispenser, &w.mWaterDispenser};
    case 13: return {&w.mGravelDispenser};
    case 14: return {&w.mVetStation};
    case 34: return {w.GetSupplyByKind(kSupplyFishFood)};
    default:
        if (slot >= 15 && slot <= 23)
            return {w.GetSupplyByKind(slot - 15)};
        return {};
    }
}

// The pens whose feeding or cleaning effect presents a slot.
std::vector<FRPetCage*> PensOf(ShopWorld& w, int slot) {
    switch (slot) {
    case 25: return {&w.mCages[kCageSlotPuppyPen]};
    case 26:
    case 27: return {&w.mCages[kCageSlotKittyPen]};
    case 32:
        return {&w.mCages[kCageSlotFishTank], &w.mCages[kCageSlotExoticFishTank], &w.mCages[kCageSlotUltraFishTank]};
    case 33: return {&w.mCages[kCageSlotHamsterPen]};
    case 36: return {&w.mCages[kCageSlotHedgehogPen]};
    case 37: return {&w.mCages[kCageSlotRabbitPen]};
    case 39: return {&w.mCages[kCageSlotBirdCage], &w.mCages[kCageSlotExoticBirdCage]};
    default: return {};
    }
}

void PlayChime(ShopWorld& w) {
    if (std::shared_ptr<TSound> chime = w.GetAssets().GetSound(TString(kChime)))
        chime->Play(false);
}

}  // namespace

void ShopWorld::AnnounceNewItem(int slot) {
    if (IsObjectSlot(slot)) {
        for (FRActor* object : ObjectsOf(*this, slot))
            if (object && object->GetSprite())
                object->GetSprite()->mParams.mAlpha = 0.0f;
    } else if (slot == kDoorSlot) {
        mDoorHidden = true;
    } else if (slot == kCarpetSlot) {
        mCarpetHidden = true;
    } else if (slot == kPawCarpetSlot) {
        mPawCarpetHidden = true;
    } else if (IsDecalSlot(slot)) {
        mDecalsHidden[slot - kFirstDecalSlot] = true;
    } else if (IsFeederSlot(slot)) {
        for (FRPetCage* pen : PensOf(*this, slot))
            pen->HideFeedGauge();
    }
}

// A new item that is no longer waiting for its presentation (the day it was due to show has
// gone) is simply there: otherwise it would stay hidden for good.
void ShopWorld::RestoreNewItemFittings() {
    for (int slot = 0; slot < kNewItemSlots; ++slot) {
        if (mNewItemFlags[slot] == 1)
            continue;
        if (IsObjectSlot(slot)) {
            for (FRActor* object : ObjectsOf(*this, slot))
                if (object && object->GetSprite() && !object->IsBlinking())
                    object->GetSprite()->mParams.mAlpha = 1.0f;
        } else if (slot == kDoorSlot) {
            mDoorHidden = false;
        } else if (slot == kCarpetSlot) {
            mCarpetHidden = false;
        } else if (slot == kPawCarpetSlot) {
            mPawCarpetHidden = false;
        } else if (IsDecalSlot(slot)) {
            mDecalsHidden[slot - kFirstDecalSlot] = false;
        } else if (IsFeederSlot(slot)) {
            for (FRPetCage* pen : PensOf(*this, slot))
                pen->ShowFeedGauge();
        }
    }
}

void ShopWorld::ShowNewItem(int slot) {
    if (slot < 0 || slot >= kNewItemSlots)
        return;
    mNewItemShowTicks = 0;
    TString title;
    if (IsChallengeModeActive() && kSlotKeys[slot]) {
        const TString name = LabelText(TString::Format("%stitle", kSlotKeys[slot]));
        // The label carries the name as its argument; one without it is joined as "name earned!".
        TString earned = LabelText("earned", name);
        if (earned.Find(name) < 0)
            earned = TString::Format("%s %s!", name.CStr(), earned.CStr());
        title = TString::Format("<outline color='000000' size=2>%s</outline>", earned.CStr());
    }
    mPlayState = kPlayHalted;

    TVec2 titleAt((mScrollMax.x - 800.0f) * -0.5f, 400.0f);
    if (IsObjectSlot(slot)) {
        PlayChime(*this);
        const std::vector<FRActor*> objects = ObjectsOf(*this, slot);
        for (FRActor* object : objects)
            if (object)
                object->StartSparkles();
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
        titleAt = pens.front()->GetPosition();
        ScrollViewTo(titleAt);
    } else if (slot == kShoesSlot) {
        mKeeper.Celebrate();
        titleAt = mKeeper.GetPosition();
        ScrollViewTo(titleAt);
    } else if (slot == kDoorSlot) {
        PlayChime(*this);
        mDoorHidden = false;
        mDoorReveal = kRevealTicks;
        mEffects.Play(TVec3(mDoorAnimPosition.x, mDoorAnimPosition.y, 1.0f), kRevealEffect);
        ScrollViewTo(mDoorAnimPosition);
    } else if (slot == kCarpetSlot || slot == kPawCarpetSlot) {
        PlayChime(*this);
        (slot == kCarpetSlot ? mCarpetHidden : mPawCarpetHidden) = false;
        (slot == kCarpetSlot ? mCarpetReveal : mPawCarpetReveal) = kRevealTicks;
    } else if (IsDecalSlot(slot)) {
        StartSeasonReveal(slot - kFirstDecalSlot);
    }
    if (!title.IsEmpty())
        mPopups.Add(title, 300, 30, TVec4(0.2f, 1.0f, 0.3f, 1.0f), titleAt, TVec2(0.0f, -1.0f), 125.0f);
}

void ShopWorld::StartSeasonReveal(int season) {
    const SeasonSpots& spots = kSeasonSpots[season];
    mDecalsHidden[season] = false;
    for (int i = 0; i < spots.count - 1; ++i)
        mDecalReveal[season][i] = kSeasonStepTicks;
    mDecalReveal[season][spots.count - 1] = kRevealTicks;
    PlayChime(*this);
    mEffects.Play(TVec3(spots.spots[0].x, spots.spots[0].y, 1.0f), kRevealEffect);
    ScrollViewTo(spots.spots[0]);
}

void ShopWorld::UpdateSeasonReveal(int season) {
    if (season < 0 || season > 3)
        return;
    const SeasonSpots& spots = kSeasonSpots[season];
    for (int i = 0; i < spots.count; ++i) {
        int& countdown = mDecalReveal[season][i];
        if (countdown <= 0)
            continue;
        --countdown;
        if (countdown == 0 && i + 1 < spots.count) {
            const TVec2& next = spots.spots[i + 1];
            PlayChime(*this);
            mEffects.Play(TVec3(next.x, next.y, 1.0f), kRevealEffect);
            ScrollViewTo(next);
        }
        return;
    }
}

void ShopWorld::UpdateReveals() {
    for (int* countdown : {&mDoorReveal, &mCarpetReveal, &mPawCarpetReveal})
        if (*countdown > 0)
            --*countdown;
    for (int season = 0; season < 4; ++season)
        UpdateSeasonReveal(season);
    if (mNewItemShowing == kNoNewItem) {
        mNewItemShowTicks = 0;
    } else if (++mNewItemShowTicks == kPresentationLimit) {
        LogPrintf("ShopWorld::UpdateReveals: the presentation of new item %d did not end in %d ticks; it is ended\n",
                  mNewItemShowing, kPresentationLimit);
    }
}

bool ShopWorld::IsNewItemShowDone(int slot) {
    if (slot == mNewItemShowing && mNewItemShowTicks >= kPresentationLimit)
        return true;
    if (IsObjectSlot(slot)) {
        for (FRActor* object : ObjectsOf(*this, slot))
            if (object && object->IsBlinking())
                return false;
        return true;
    }
    if (slot == kDoorSlot)
        return mDoorReveal <= 0;
    if (slot == kCarpetSlot)
        return mCarpetReveal <= 0;
    if (slot == kPawCarpetSlot)
        return mPawCarpetReveal <= 0;
    if (IsDecalSlot(slot)) {
        const int season = slot - kFirstDecalSlot;
        return mDecalReveal[season][kSeasonSpots[season].count - 1] <= 0;
    }
    if (IsFeederSlot(slot) || IsCleanerSlot(slot)) {
        for (FRPetCage* pen : PensOf(*this, slot))
            if (IsFeederSlot(slot) ? !pen->IsFedEffectDone() : !pen->IsCleanEffectDone())
                return false;
        return true;
    }
    if (slot == kShoesSlot)
        return !mKeeper.IsCelebrating();
    return true;
}

void ShopWorld::StopAnnouncement(int slot) {
    if (IsObjectSlot(slot)) {
        for (FRActor* object : ObjectsOf(*this, slot))
            if (object)
                object->StopSparkles();
    } else if (IsFeederSlot(slot) || IsCleanerSlot(slot)) {
        for (FRPetCage* pen : PensOf(*this, slot)) {
            pen->StopFedEffect();
            pen->StopCleanEffect();
        }
    } else if (slot == kDoorSlot) {
        mDoorReveal = 0;
    } else if (slot == kCarpetSlot) {
        mCarpetReveal = 0;
    } else if (slot == kPawCarpetSlot) {
        mPawCarpetReveal = 0;
    } else if (IsDecalSlot(slot)) {
        std::fill(std::begin(mDecalReveal[slot - kFirstDecalSlot]), std::end(mDecalReveal[slot - kFirstDecalSlot]), 0);
    } else if (slot == kShoesSlot) {
        mKeeper.StopCelebrating();
    }
}

void ShopWorld::DrawFloorLook() {
    auto look = [&](int kind, float alpha) {
        if (alpha <= 0.0f)
            return;
        for (int half = 0; half < 2; ++half)
            if (const std::shared_ptr<TTexture>& texture = mFloorTextures[kind * 2 + half])
                texture->DrawAt(mFloorHalfPositions[half].x + mViewOffset.x,
                                mFloorHalfPositions[half].y + mViewOffset.y, alpha, 1.0f, 0.0f, 0);
    };
    if (mCarpetHidden) {
        look(0, 1.0f);
    } else if (mCarpetReveal > 0) {
        const float c = float(mCarpetReveal) / float(kRevealTicks);
        look(0, c);
        look(1, 1.0f - c);
    } else if (mPawCarpetHidden) {
        look(1, 1.0f);
    } else if (mPawCarpetReveal > 0) {
        const float c = float(mPawCarpetReveal) / float(kRevealTicks);
        look(1, c);
        look(2, 1.0f - c);
    } else {
        look(HasUpgrade(kUpgradePawCarpet) ? 2 : HasUpgrade(kUpgradeCarpet) ? 1 : 0, 1.0f);
    }
}

void ShopWorld::DrawDoorLook() {
    const TVec2 at = mDoorAnimPosition + mViewOffset;
    if (mDoorHidden) {
        DrawAnimFrame(mDoorAnim, mDoorAnimFrame, at, 1.0f);
    } else if (mDoorReveal > 0) {
        const float c = float(mDoorReveal) / float(kRevealTicks);
        DrawAnimFrame(mDoorAnim, mDoorAnimFrame, at, c);
        DrawAnimFrame(mGlassDoorAnim, mDoorAnimFrame, at, 1.0f - c);
    } else {
        DrawAnimFrame(HasUpgrade(kUpgradeSlidingDoor) ? mGlassDoorAnim : mDoorAnim, mDoorAnimFrame, at, 1.0f);
    }
}

void ShopWorld::DrawSeasonDecals(int season) {
    if (season < 0 || season > 3 || !HasUpgrade(kUpgradeSpringDecals + season) || mDecalsHidden[season])
        return;
    const SeasonSpots& spots = kSeasonSpots[season];
    for (int i = 0; i < spots.count; ++i) {
        const DecalPicture& picture = kDecalPictures[season][i];
        const std::shared_ptr<TTexture>& decal = picture.decal >= 0 ? mDecals[picture.decal] : nullptr;
        if (!decal)
            continue;
        const float steps = i + 1 < spots.count ? float(kSeasonStepTicks) : float(kRevealTicks);
        const float alpha = 1.0f - float(mDecalReveal[season][i]) / steps;
        if (alpha > 0.0f)
            decal->DrawAt(spots.spots[i].x + mViewOffset.x, spots.spots[i].y + mViewOffset.y, alpha, 1.0f, 0.0f,
                          picture.mirrored ? kDrawMirrorX : 0u);
    }
}
