// A kind of pet the shop sells, shown in its cage.
#pragma once
#include "game/actors/actor.h"

#include <memory>

class TTexture;

class FRSalePet : public FRActor {
public:
    FRSalePet() = default;
    explicit FRSalePet(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a sellable pet"; }
    FRSalePet(ShopWorld* world, int species, int colour) : FRSalePet(world) {
        mSpecies = species;
        mColour = colour;
    }

    int GetSpecies() const { return mSpecies; }
    int GetColour() const { return mColour; }
    int GetCount() const { return mCount; }
    void SetCount(int count) { mCount = count; }
    void PutInCage(FRActor*) {}
    void Update() {}

protected:
    int mSpecies = -1;
    int mColour = -1;
    int mCount = 0;

public:
    // seam: filled by kc-pets
    std::shared_ptr<TTexture> GetCarrySprite() const { return nullptr; }
};

// seam: filled by kc-pets
inline TVec4 PetTintColor(int, int) { return TVec4(1.0f, 1.0f, 1.0f, 1.0f); }
