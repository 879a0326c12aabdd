// A shelter pet: its random colour, tint, size and name, and its snapshot record.
#include "game/actors/adoptable_pet.h"
#include "engine/graphics/animated_sprite.h"
#include "game/core/pet_name_list.h"
#include "game/core/shop_world.h"
#include "game/core/week_snapshot.h"
#include "game/core/word_list.h"
#include "platform/random/crt_random.h"

#include <string>

namespace {

// Tint green and blue by the draw of 17.
const float kTints[17][2] = {{0.55f, 0.25f}, {0.55f, 0.4f}, {0.55f, 0.55f}, {0.7f, 0.25f},  {0.7f, 0.4f},
                             {0.7f, 0.55f},  {0.7f, 0.7f},  {0.85f, 0.25f}, {0.85f, 0.4f},  {0.85f, 0.55f},
                             {0.85f, 0.7f},  {0.85f, 0.85f}, {1.0f, 0.4f},  {1.0f, 0.55f},  {1.0f, 0.7f},
                             {1.0f, 0.85f},  {1.0f, 1.0f}};
// The size is used both as the sprite's scale and as the scale in the snapshot record.
const float kSizes[3] = {0.625f, 0.75f, 0.875f};
const PetColour kColours[3] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue};

}  // namespace

TString PickRandomPetName(const PetNameList& list, tw::platform::RandGenerator& random) {
    if (list.IsEmpty())
        return TString();
    const TString name = list.Pick(random.Next());
    if (name.IsEmpty() || name == TString("0"))
        return TString(kDefaultPetName);
    return name;
}

// The base is built as a red pet and the colour is drawn afterwards. Moving one of the random
// draws changes which pet a given random sequence yields.
FRAdoptablePet::FRAdoptablePet(PetSpecies species, ShopWorld* world) : FRSalePet(species, PetColour::kRed, world) {
    mColour = kColours[Random() % 3];
    mSpecies = species;
    mUpdates = 0;
    mDrift = RandomSwimDirection();
    PutInCage(nullptr, 0);
    mCount = 0;
    // A draw of 12 picks green 1.0 and blue 0.4, a draw of 16 leaves the picture untinted. Red
    // stays at 1 and blue never exceeds green, so the tints are warm or neutral.
    const float* tint = kTints[Random() % 17];
    mTint = TVec4(1.0f, tint[0], tint[1], 1.0f);
    mSizeScale = kSizes[Random() % 3];
    LoadSounds();
    mKind = ActorKind::AdoptablePet;
    // A pet built without a world has an empty name, not the default one.
    mName = world ? PickRandomPetName(world->mPetNames, world->GetRandom()) : TString();
    mAdoptState = AdoptState::kShelter;
    ApplySize();
    LoadAnimations();
    ResetIdle();
}

// Sets the scale on the transform's diagonal instead of multiplying it in, so repeated calls do
// not shrink the pet further.
void FRAdoptablePet::ApplySize() {
    if (!mSprite)
        return;
    mSprite->mParams.mTransform.m[0][0] = mSizeScale;
    mSprite->mParams.mTransform.m[1][1] = mSizeScale;
}

void FRAdoptablePet::ResetIdle() {
    ResetIdleAndJump();
    if (!mSprite)
        return;
    // Shows a walk frame, which is why the constructor and SetRecord load the animations before
    // they call ResetIdle.
    ShowFrame(mWalk[1], 0, false);
    mSprite->mParams.mColor = mTint;
}

// The tint's red is left out because it is 1 for each shelter pet; SetRecord fills it in again.
SnapshotAdoptable FRAdoptablePet::GetRecord() const {
    return {Number(mColour), Number(mSpecies), mTint.g, mTint.b, mSizeScale, Number(mAdoptState),
            TString(NameAsWord(mName.CStr()).c_str())};
}

void FRAdoptablePet::SetRecord(const SnapshotAdoptable& record) {
    const PetSpecies oldSpecies = mSpecies;
    const PetColour oldColour = mColour;
    // A number outside the table keeps the colour the pet had before the call; species and state
    // fall back the same way.
    mColour = PetColourFromNumber(record.colour).value_or(oldColour);
    mSpecies = PetSpeciesFromNumber(record.species).value_or(oldSpecies);
    mTint = TVec4(1.0f, record.tintGreen, record.tintBlue, 1.0f);
    mSizeScale = record.scale;
    mAdoptState = AdoptStateFromNumber(record.state).value_or(mAdoptState);
    mName = record.name;
    // Sounds and animations depend on species and colour, so a record that differs only in tint,
    // size, state or name skips the reload.
    if (mSpecies != oldSpecies || mColour != oldColour) {
        LoadSounds();
        LoadAnimations();
    }
    ApplySize();
    // Also puts the restored tint on the sprite, which nothing above has done yet.
    ResetIdle();
}

PetSpecies AdoptableSlotSpecies(int slot) { return slot % 2 == 0 ? PetSpecies::kPuppy : PetSpecies::kKitten; }
