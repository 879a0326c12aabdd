// A fish bowl, square bowl or small cage the keeper prepares at the bowl line: made at the bowl
// dispenser, filled with gravel, straw or water at the fill stations, given a pet and sold.
#pragma once
#include "game/actors/actor.h"
#include "game/actors/bowl_place.h"
#include "game/actors/bowl_type.h"
#include "game/actors/pet_kind.h"
#include "game/actors/substrate.h"

#include <memory>

class FRSalePet;
class TTexture;

// The picture name of a bowl type (without ".png").
TString BowlImageName(BowlType type);
// The tint of a substrate's picture; white for a substrate outside the table.
TVec4 BowlSubstrateColor(Substrate substrate);
// How large a pet of a species is drawn in a bowl; 1 for "any".
float BowlPetScale(PetSpecies species);

class FRBowl : public FRActor {
public:
    FRBowl() = default;
    explicit FRBowl(ShopWorld* world, BowlType type = BowlType::kRound);

    // Stations give the bowl their use cell.
    BowlPlace GetPlace() const { return mPlace; }
    void SetPlace(BowlPlace place);

    BowlType GetType() const { return mType; }
    Substrate GetSubstrate() const { return mSubstrate; }
    void SetSubstrate(Substrate substrate);
    bool HasSubstrate() const { return mSubstrate != Substrate::kNone; }
    bool HasWater() const { return mWater; }
    // Water goes into a bowl without straw.
    void AddWater();
    float GetWaterLevel() const { return mWaterLevel; }
    void SetWaterLevel(float level) { mWaterLevel = level; }
    float GetSubstrateLevel() const { return mSubstrateLevel; }
    void SetSubstrateLevel(float level) { mSubstrateLevel = level; }
    // No substrate, no water and no pet.
    bool IsEmpty() const { return !HasSubstrate() && !mWater && !mPet; }

    // False when the bowl has a pet already or does not suit the pet's species.
    bool AddPet(FRSalePet* pet, bool vetMark);
    FRSalePet* GetPet() const { return mPet; }
    bool HasPet() const { return mPet != nullptr; }
    void ClearPet() { mPet = nullptr; }
    bool GetVetMark() const { return mVetMark; }

    bool IsEnabled() override;
    bool CanInteract() override;
    void Draw() override;
    // The bowl with what it holds, drawn where the parameters put it (hands, stations).
    void DrawAt(const DrawParams& params);

private:
    std::shared_ptr<TTexture> mSubstrateImage;
    std::shared_ptr<TTexture> mTopImage;  // water, or the small cage's front bars
    TVec4 mTint{1, 1, 1, 1};
    FRSalePet* mPet = nullptr;
    bool mVetMark = false;
    std::shared_ptr<TTexture> mVetImage;
    std::shared_ptr<TTexture> mShineImage;
    BowlPlace mPlace = BowlPlace::kLoose;
    BowlType mType = BowlType::kRound;
    Substrate mSubstrate = Substrate::kNone;
    bool mWater = false;
    float mWaterLevel = 1.0f;
    float mSubstrateLevel = 1.0f;
};
