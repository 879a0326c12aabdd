// A kitten or puppy from the shelter with its own name, tint and size; it lives in the kitty or
// puppy pen once the player takes it in.
#pragma once
#include "game/actors/sale_pet.h"

class PetNameList;
namespace tw::platform {
class RandGenerator;
}

// Adoption states.
constexpr int kAdoptShelter = 0;
constexpr int kAdoptStore = 1;
constexpr int kAdoptGone = 2;

// A name for a new pet: "" from an empty list, "Ben" for an empty or "0" entry.
TString PickRandomPetName(const PetNameList& list, tw::platform::RandGenerator& random);

class FRAdoptablePet : public FRSalePet {
public:
    FRAdoptablePet() = default;
    FRAdoptablePet(PetSpecies species, ShopWorld* world);

    const TVec4& GetTint() const { return mTint; }
    float GetScale() const { return mSizeScale; }
    TString GetName() const { return mName; }
    int GetAdoptState() const { return mAdoptState; }
    void SetAdoptState(int state) { mAdoptState = state; }
    // A new idle countdown, standing on the first walk frame in the pet's tint.
    void ResetIdle();

    // The pet in the week snapshot: colour, species, tint green and blue, size, state and name,
    // the name as one word.
    void Save(TFile* file) const;
    void Load(WordList& words);

protected:
    void ApplySize();

    TVec4 mTint;
    float mSizeScale = 1.0f;
    int mAdoptState = kAdoptShelter;
    TString mName;
};

// The species of the adoptable pet in each of the 16 places: puppies and kittens in turn, so
// that the first ten are five of each.
PetSpecies AdoptableSlotSpecies(int slot);
