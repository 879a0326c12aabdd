// A shelter pet: its random colour, tint, size and name, and its snapshot record.
#include "game/actors/adoptable_pet.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/pet_words.h"
#include "game/core/pet_name_list.h"
#include "game/core/shop_world.h"
#include "game/core/word_list.h"
#include "platform/random/crt_random.h"

#include <cmath>
#include <string>

namespace {

// Tint green and blue by the draw of 17.
const float kTints[17][2] = {{0.55f, 0.25f}, {0.55f, 0.4f}, {0.55f, 0.55f}, {0.7f, 0.25f},  {0.7f, 0.4f},
                             {0.7f, 0.55f},  {0.7f, 0.7f},  {0.85f, 0.25f}, {0.85f, 0.4f},  {0.85f, 0.55f},
                             {0.85f, 0.7f},  {0.85f, 0.85f}, {1.0f, 0.4f},  {1.0f, 0.55f},  {1.0f, 0.7f},
                             {1.0f, 0.85f},  {1.0f, 1.0f}};
const float kSizes[3] = {0.625f, 0.75f, 0.875f};
const PetColour kColours[3] = {PetColour::kRed, PetColour::kGreen, PetColour::kBlue};

bool IsUnitValue(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }

}  // namespace

TString PickRandomPetName(const PetNameList& list, tw::platform::RandGenerator& random) {
    if (list.IsEmpty())
        return TString();
    const TString name = list.Pick(random.Next());
    if (name.IsEmpty() || name == TString("0"))
        return TString("Ben");
    return name;
}

FRAdoptablePet::FRAdoptablePet(PetSpecies species, ShopWorld* world) : FRSalePet(species, PetColour::kRed, world) {
    mColour = kColours[Random() % 3];
    mSpecies = species;
    mUpdates = 0;
    mDrift = RandomSwimDirection();
    PutInCage(nullptr, 0);
    mCount = 0;
    const float* tint = kTints[Random() % 17];
    mTint = TVec4(1.0f, tint[0], tint[1], 1.0f);
    mSizeScale = kSizes[Random() % 3];
    LoadSounds();
    mKind = ActorKind::AdoptablePet;
    mName = world ? PickRandomPetName(world->mPetNames, world->GetRandom()) : TString();
    mAdoptState = AdoptState::kShelter;
    ApplySize();
    LoadAnimations();
    ResetIdle();
}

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
    ShowFrame(mWalk[1], 0, false);
    mSprite->mParams.mColor = mTint;
}

void FRAdoptablePet::Save(TFile* file) const {
    const std::string name = NameAsWord(mName.CStr());
    WriteFileText(file, "%d %d %f %f %f %d %s ", Number(mColour), Number(mSpecies), double(mTint.g), double(mTint.b),
                  double(mSizeScale), Number(mAdoptState), name.c_str());
}

void FRAdoptablePet::Load(WordList& words) {
    bool logged = false;
    auto complain = [&](const char* field, const TString& word) {
        if (!logged)
            LogPrintf("FRAdoptablePet::Load: bad %s: %s", field, word.CStr());
        logged = true;
    };
    auto readInt = [&](const char* field, int& value, int low, int high) {
        TString word;
        if (!words.Next(word))
            return;
        int read = 0;
        if (ParsePetInt(word, read) && read >= low && read <= high)
            value = read;
        else
            complain(field, word);
    };
    auto readUnit = [&](const char* field, float& value) {
        TString word;
        if (!words.Next(word))
            return;
        float read = 0;
        if (ParsePetFloat(word, read) && IsUnitValue(read))
            value = read;
        else
            complain(field, word);
    };
    const PetSpecies oldSpecies = mSpecies;
    const PetColour oldColour = mColour;
    int colour = Number(mColour), species = Number(mSpecies);
    readInt("colour", colour, 0, kPetColourCount - 1);
    readInt("species", species, 0, kPetSpeciesCount - 1);
    mColour = PetColourFromNumber(colour).value_or(oldColour);
    mSpecies = PetSpeciesFromNumber(species).value_or(oldSpecies);
    readUnit("tint", mTint.g);
    readUnit("tint", mTint.b);
    readUnit("scale", mSizeScale);
    int state = Number(mAdoptState);
    readInt("state", state, Number(AdoptState::kShelter), Number(AdoptState::kGone));
    mAdoptState = AdoptStateFromNumber(state).value_or(mAdoptState);
    TString name;
    if (words.Next(name))
        mName = name;
    mTint.r = 1.0f;
    mTint.a = 1.0f;
    if (mSpecies != oldSpecies || mColour != oldColour) {
        LoadSounds();
        LoadAnimations();
    }
    ApplySize();
    ResetIdle();
}

PetSpecies AdoptableSlotSpecies(int slot) { return slot % 2 == 0 ? PetSpecies::kPuppy : PetSpecies::kKitten; }
