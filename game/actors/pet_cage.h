// A pen, cage or tank of pets on the shop floor.
#pragma once
#include "game/actors/actor.h"

class FRPetCage : public FRActor {
public:
    FRPetCage() = default;
    explicit FRPetCage(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a cage"; }
    // A cage of an upgrade with the supplies that feed and clean it.
    FRPetCage(ShopWorld* world, int upgradeId, int foodKind, int cleaningKind) : FRPetCage(world) {
        mUpgradeId = upgradeId;
        mFoodKind = foodKind;
        mCleaningKind = cleaningKind;
    }

    int GetUpgradeId() const { return mUpgradeId; }
    int GetFoodKind() const { return mFoodKind; }
    int GetCleaningKind() const { return mCleaningKind; }
    void Update() {}
    void Feed(float) {}
    void Clean(float) {}
    void PlaceOverlays() {}
    int AddPet(FRActor*) { return -1; }  // the slot the pet took, -1 when none is free
    void RemovePet(FRActor*) {}

private:
    int mUpgradeId = -1;
    int mFoodKind = -1;
    int mCleaningKind = -1;

public:
    // seam: filled by kc-cages
    void TickEffects() {}
};
