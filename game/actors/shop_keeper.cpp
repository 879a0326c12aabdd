// The keeper's construction, hands, voice and cheering.
#include "game/actors/shop_keeper.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/bowl.h"
#include "game/actors/facing_table.h"
#include "game/actors/sale_pet.h"
#include "game/core/goal_chime.h"
#include "game/core/shop_world.h"

namespace {

// How many UpdateCheer calls hold the keeper at the top of the jump. The counter starts here in
// Celebrate but only falls once the jump has got that far, so the rise is not part of the 60.
constexpr int kCheerFrames = 60;

// The outfit's 22 animations: stills fetched through the asset map, then the four walk facings.
const char* const kStills[18] = {
    "brisle/animations/blink0",  "brisle/animations/blink1",  "brisle/animations/akimbo0",
    "brisle/animations/akimbo1", "brisle/animations/akimbo2", "brisle/animations/akimbo3",
    "brisle/animations/armjump0", "brisle/animations/armjump1", "brisle/animations/armjump2",
    "brisle/animations/armjump3", "brisle/animations/armjump4", "brisle/animations/idle0",
    "brisle/animations/idle1",   "brisle/animations/idle2",   "brisle/animations/phew0",
    "brisle/animations/phew1",   "brisle/animations/phew2",   "brisle/animations/phew3"};
const char* const kOutfitFolders[FRShopKeeper::kOutfits] = {"brisle/purple"};

const TVec2 kOneHandOffsets[4] = {TVec2(19, 8), TVec2(30, 9), TVec2(-24, 9), TVec2(-29, -1)};
const TVec2 kTwoHandOffsets[8] = {TVec2(21, 14),  TVec2(-31, -2), TVec2(37, 11), TVec2(-37, 10),
                                  TVec2(-30, 7),  TVec2(26, -9),  TVec2(-36, -4), TVec2(37, -5)};


}  // namespace

FRShopKeeper::FRShopKeeper() = default;

// Without a world no pictures are fetched and the animation slots stay empty, but the offsets and
// the starting state are still set.
FRShopKeeper::FRShopKeeper(FloorGrid* grid, ShopWorld* world, float speed, int startX, int startY)
    : FRTileActor(grid, kLayerKeeper, speed, world, startX, startY, false), mWorldLink(world) {
    mKind = ActorKind::Keeper;
    if (world) {
        for (int i = 0; i < 18; ++i)
            mAnimations[0][i] = world->GetAssets().GetTexture(TString(kStills[i]));
        for (int i = 0; i < 4; ++i) {
            // The walk facings follow the 18 stills in the same array, so facing i sits at index
            // 18 + i, from 18 to 21.
            mAnimations[0][18 + i] =
                TAnimatedTexture::Get(TString::Format("%s/brisle_%s", kOutfitFolders[0], kFacingSuffixes[i]));
            mCarry1[i] = TAnimatedTexture::Get(
                TString::Format("brisle/brisle_carry_1hand/brisle_carry_1h_%s", kFacingSuffixes[i]));
            mCarry2[i] = TAnimatedTexture::Get(
                TString::Format("brisle/brisle_carry_2hand/brisle_carry_2h_%s", kFacingSuffixes[i]));
        }
    }
    for (int i = 0; i < 4; ++i)
        mCarry1Offsets[i] = kOneHandOffsets[i];
    for (int i = 0; i < 8; ++i)
        mCarry2Offsets[i] = kTwoHandOffsets[i];
    ResetState();
    mJumpBase = -75.0f;
    if (mSprite) {
        // Index 2 is the first akimbo still, the pose that goes with the kKeeperAkimbo action
        // ResetState has just set.
        mSprite->SetImage(mAnimations[0][2]);
        mSprite->mParams.mTransform.Scale(0.85f);
        // The offset comes from the picture's own height, before the 0.85 scale: a picture 200
        // high gives 68. With no picture the offset is left as it was.
        if (const std::shared_ptr<TTexture>& image = mAnimations[0][2])
            SetOffset(TVec2(0.0f, 0.34f * float(image->GetHeight())));
    }
    mFirstHand = mSecondHand = nullptr;
    mFirstVetMark = mSecondVetMark = true;
}

FRShopKeeper::FRShopKeeper(const FRShopKeeper& other) : FRTileActor(other), mWorldLink(other.mWorld) {
    *this = other;
}

// Copies field by field, so a new member has to be added here as well; the copy constructor relies
// on it too. The copy points at the same carried actors and the same playing voice as the
// original, so stopping the voice through one silences it for both.
FRShopKeeper& FRShopKeeper::operator=(const FRShopKeeper& other) {
    if (this == &other)
        return *this;
    FRTileActor::operator=(other);
    mBusy = other.mBusy;
    mFirstHand = other.mFirstHand;
    mSecondHand = other.mSecondHand;
    mFirstVetMark = other.mFirstVetMark;
    mSecondVetMark = other.mSecondVetMark;
    mAction = other.mAction;
    mAnimIndex = other.mAnimIndex;
    mAnimStep = other.mAnimStep;
    mIdleTicks = other.mIdleTicks;
    mLastHumTick = other.mLastHumTick;
    mJumpOffset = other.mJumpOffset;
    mJumpTimer = other.mJumpTimer;
    mJumpBase = other.mJumpBase;
    mOutfit = other.mOutfit;
    AssignAnimations(other);
    mFirstHandPosition = other.mFirstHandPosition;
    mSecondHandPosition = other.mSecondHandPosition;
    mVoice = other.mVoice;
    mVoiceTimer = other.mVoiceTimer;
    mCheerCounter = other.mCheerCounter;
    mSparklesStarted = other.mSparklesStarted;
    mReliefRequested = other.mReliefRequested;
    mCheerRequested = other.mCheerRequested;
    mHandCount = other.mHandCount;
    mLink = other.mLink;
    // Made afresh from mWorld instead of copied, which is why it comes after the base class has
    // been assigned.
    mWorldLink = WorldKeeperShopLink(mWorld);
    return *this;
}

FRShopKeeper::~FRShopKeeper() { mVoice.reset(); }

void FRShopKeeper::AssignAnimations(const FRShopKeeper& other) {
    for (int outfit = 0; outfit < kOutfits; ++outfit)
        for (int i = 0; i < kAnimationsPerOutfit; ++i)
            mAnimations[outfit][i] = other.mAnimations[outfit][i];
    for (int i = 0; i < 4; ++i) {
        mCarry1[i] = other.mCarry1[i];
        mCarry1Offsets[i] = other.mCarry1Offsets[i];
        mCarry2[i] = other.mCarry2[i];
    }
    for (int i = 0; i < 8; ++i)
        mCarry2Offsets[i] = other.mCarry2Offsets[i];
}

// A link set in mLink takes precedence over the keeper's own link to the world. Bowl contents and
// stock counts are asked for through here, so both follow whichever link is in force.
KeeperShopLink& FRShopKeeper::GetLink() { return mLink ? *mLink : mWorldLink; }

// Leaves the hands, the voice and its timer alone: a reset keeper still carries what it carried.
void FRShopKeeper::ResetState() {
    mAction = kKeeperAkimbo;
    mAnimIndex = 0;
    mAnimStep = 0;
    mIdleTicks = 0;
    mLastHumTick = 0;
    mReliefRequested = mCheerRequested = false;
    mBusy = false;
    mCheerCounter = 0;
    mJumpTimer = 0;
    mJumpOffset = TVec2();
    // True means there is nothing left to start; Celebrate clears it to ask for the chime and
    // sparkles.
    mSparklesStarted = true;
}

FRActor* FRShopKeeper::GetHeldBowl() const {
    if (mFirstHand && mFirstHand->GetKind() == ActorKind::Bowl)
        return mFirstHand;
    if (mSecondHand && mSecondHand->GetKind() == ActorKind::Bowl)
        return mSecondHand;
    return nullptr;
}

bool FRShopKeeper::IsHolding(ActorKind kind) const {
    return (mFirstHand && mFirstHand->GetKind() == kind) || (mSecondHand && mSecondHand->GetKind() == kind);
}

bool FRShopKeeper::HoldsPetOfKind(PetSpecies species, PetColour colour) {
    for (const FRActor* item : {mFirstHand, mSecondHand})
        if (item && item->GetKind() == ActorKind::SalePet) {
            const auto* pet = static_cast<const FRSalePet*>(item);
            if (pet->GetSpecies() == species && pet->GetColour() == colour)
                return true;
        }
    // A fish carried in a bowl goes back to its tank like one in the hand.
    FRActor* bowl = GetHeldBowl();
    // Only the bowl GetHeldBowl finds is looked into, and only a fish in it counts; another
    // species there gives false.
    const FRSalePet* fish = bowl ? GetLink().BowlPet(static_cast<FRBowl&>(*bowl)) : nullptr;
    return fish && fish->GetSpecies() == PetSpecies::kFish && species == PetSpecies::kFish &&
           fish->GetColour() == colour;
}

void FRShopKeeper::StopVoice() {
    if (mVoice)
        mVoice->Stop();
}

// Cuts off whatever is being said, without asking. Callers that must not interrupt check
// mVoiceTimer first, and hold is the value they will find there. Without a world nothing plays,
// yet the timer is still set.
void FRShopKeeper::PlayLine(std::shared_ptr<TSoundInstance> (ShopWorld::*play)(), float hold) {
    StopVoice();
    mVoice = mWorld ? (mWorld->*play)() : nullptr;
    mVoiceTimer = hold;
}

bool FRShopKeeper::PickUp(FRActor* item, bool vetMark) {
    if (!item)
        return false;
    if (item->GetKind() == ActorKind::Accessory && IsHolding(ActorKind::Accessory))
        return false;
    // A carried bowl gets the first chance at a pet, and the pet then takes up no hand. If the
    // bowl refuses it, the pet goes on to a free hand below.
    if (FRActor* bowl = GetHeldBowl(); bowl && IsPetKind(item->GetKind()) &&
                                       GetLink().BowlAddPet(static_cast<FRBowl&>(*bowl),
                                                            static_cast<FRSalePet*>(item), vetMark)) {
        item->SetDimmed(true);
        return true;
    }
    // The first hand fills before the second, and Drop moves the second hand's item down, so the
    // second hand is never full while the first is empty.
    if (!mFirstHand) {
        mFirstHand = item;
        mFirstVetMark = vetMark;
    } else if (!mSecondHand) {
        mSecondHand = item;
        mSecondVetMark = vetMark;
    } else {
        // Repeated tries with full hands do not restart the refusal line while a line is still
        // being held.
        if (mVoiceTimer <= 0)
            PlayLine(&ShopWorld::PlayKeeperNegative, 1.0f);
        return false;
    }
    item->SetDimmed(true);
    return true;
}

bool FRShopKeeper::Drop(FRActor* item) {
    if (!item)
        return false;
    FRActor* second = nullptr;  // a second-hand match of a put-back pet
    if (item->GetKind() == ActorKind::SalePet) {
        // A pet matches any carried pet of its kind. The stock limit is the put-back's own rule
        // (PutBack): a pet that is sold, treated or bowled always leaves the hands.
        auto& pet = static_cast<FRSalePet&>(*item);
        const PetSpecies species = pet.GetSpecies();
        auto matches = [&](FRActor* held) {
            // Covers an empty hand and a bowl with no pet in it; the kind has to be checked before
            // the cast below.
            if (!held || !IsPetKind(held->GetKind()))
                return false;
            const auto& other = static_cast<const FRSalePet&>(*held);
            return other.GetSpecies() == species && other.GetColour() == pet.GetColour();
        };
        // The bowl is searched before the hands. A match empties the bowl, which itself stays in
        // the hand.
        if (FRActor* bowl = GetHeldBowl()) {
            FRSalePet* inBowl = GetLink().BowlPet(static_cast<FRBowl&>(*bowl));
            if (matches(inBowl)) {
                GetLink().BowlClearPet(static_cast<FRBowl&>(*bowl));
                item->SetDimmed(false);
                return true;
            }
        }
        if (matches(mFirstHand)) {
            // The vet mark moves along with its item. Carrying A and B, dropping A leaves B in the
            // first hand and the second free.
            mFirstHand = mSecondHand;
            mFirstVetMark = mSecondVetMark;
            mSecondHand = nullptr;
            mSecondVetMark = false;
            item->SetDimmed(false);
            return true;
        }
        if (matches(mSecondHand))
            second = mSecondHand;
    }
    if (item == mFirstHand) {
        mFirstHand = mSecondHand;
        mFirstVetMark = mSecondVetMark;
        mSecondHand = nullptr;
    } else if (item == mSecondHand || (second && second == mSecondHand)) {
        mSecondHand = nullptr;
    } else {
        return false;
    }
    mSecondVetMark = false;
    // It is the actor passed in that is undimmed, which for a pet matched by kind need not be the
    // one that was held.
    item->SetDimmed(false);
    return true;
}

// Refuses at the limit, leaving the pet in hand: a kitten with 1 available stays carried, while a
// hamster with 19 goes on to Drop. False can also mean the pet was not being carried.
bool FRShopKeeper::PutBack(FRSalePet& pet) {
    if (GetLink().AvailableCount(pet) >= StockLimit(pet.GetSpecies()))
        return false;
    return Drop(&pet);
}

int FRShopKeeper::StockLimit(PetSpecies species) { return IsPenSpecies(species) ? 1 : 20; }

// Starts the jump and the pose only. The held apex, chime and sparkles need the counter and flag
// that Celebrate sets before calling this. The pose starts even when another line keeps the keeper
// from speaking.
void FRShopKeeper::StartCheerAction() {
    mJumpTimer = kJumpTime;
    mAnimStep = 1;
    mBusy = true;
    mAction = kKeeperCheer;
    mAnimIndex = 0;
    if (mVoiceTimer <= 0)
        PlayLine(&ShopWorld::PlayKeeperPleased, 3.0f);
}

void FRShopKeeper::StartRelief() {
    mAnimStep = 1;
    mBusy = true;
    mAction = kKeeperPhew;
    mAnimIndex = 0;
    if (mVoiceTimer <= 0)
        PlayLine(&ShopWorld::PlayKeeperWhew, 3.0f);
}

void FRShopKeeper::Celebrate() {
    mCheerCounter = kCheerFrames;
    mSparklesStarted = false;
    StartCheerAction();
    mCheerRequested = false;
}

// With the counter at zero UpdateCheer returns before its sparkle code, so the cleared flag starts
// nothing until the next Celebrate.
void FRShopKeeper::StopCelebrating() {
    mCheerCounter = 0;
    mSparklesStarted = false;
    StopEffect();
}

void FRShopKeeper::UpdateCheer() {
    if (!mWorld || mWorld->mPlayState != kPlayHalted || !IsCelebrating())
        return;
    // StartCheerAction sets the ratio to 1, and Update runs while it is above 0.5. From then on
    // Update is skipped, which freezes the jump, until the counter has run down and Update takes
    // over again.
    if (mJumpTimer / kJumpTime > 0.5f || mCheerCounter < 1) {
        Update();
        return;
    }
    // The apex of the jump is held while the counter runs.
    --mCheerCounter;
    // The first held call goes past this point and starts the effects; the later ones stop here.
    if (mSparklesStarted)
        return;
    if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString(kGoalChime)))
        sound->Play(false);
    if (mEffect) {
        mEffect->Load(TString(kSparkleScript));
        BeginEffect(TimingOfEffect(kSparkleScript));
    }
    mEffectAlignX = 1;
    mEffectAlignY = 2;
    // Set even when the sound or the effect is missing, so neither is tried again during this
    // cheer.
    mSparklesStarted = true;
}
