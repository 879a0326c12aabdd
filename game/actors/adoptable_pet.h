// A kitten or puppy from the shelter with its own name, tint and size; it lives in the kitty or
// puppy pen once the player takes it in.
#pragma once
#include "game/actors/sale_pet.h"

#include <optional>

class PetNameList;
struct SnapshotAdoptable;
namespace tw::platform {
class RandGenerator;
}

// Where a shelter pet is: still at the shelter, taken into the shop, or gone to a home.
enum class AdoptState { kShelter, kStore, kGone };

// The number the week snapshot stores for a state, and a stored number read back; none outside
// the states.
constexpr int Number(AdoptState state) { return static_cast<int>(state); }
constexpr std::optional<AdoptState> AdoptStateFromNumber(int number) {
    if (number < Number(AdoptState::kShelter) || number > Number(AdoptState::kGone))
        return std::nullopt;
    return static_cast<AdoptState>(number);
}

// A name for a new pet: "" from an empty list, kDefaultPetName for an empty or "0" entry.
TString PickRandomPetName(const PetNameList& list, tw::platform::RandGenerator& random);

class FRAdoptablePet : public FRSalePet {
public:
    FRAdoptablePet() = default;
    FRAdoptablePet(PetSpecies species, ShopWorld* world);

    const TVec4& GetTint() const { return mTint; }
    float GetScale() const { return mSizeScale; }
    TString GetName() const { return mName; }
    AdoptState GetAdoptState() const { return mAdoptState; }
    void SetAdoptState(AdoptState state) { mAdoptState = state; }
    // A new idle countdown, standing on the first walk frame in the pet's tint.
    void ResetIdle();

    // The pet's record in the week snapshot, its name as one word; and a record the snapshot's
    // reader has checked, put back (a number outside its table leaves the pet's own).
    SnapshotAdoptable GetRecord() const;
    void SetRecord(const SnapshotAdoptable& record);

protected:
    void ApplySize();

    TVec4 mTint;
    float mSizeScale = 1.0f;
    AdoptState mAdoptState = AdoptState::kShelter;
    TString mName;
};

// The species of the adoptable pet in each of the 16 places: puppies and kittens in turn, so
// that the first ten are five of each.
PetSpecies AdoptableSlotSpecies(int slot);
