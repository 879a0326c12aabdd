// The station that fills a fish bowl with water.
#pragma once
#include "game/actors/actor.h"

class FRBowl;

class FRWaterDispenser : public FRActor {
public:
    FRWaterDispenser() = default;
    explicit FRWaterDispenser(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the water dispenser"; }

    void Update() {}
    void Reset() {}
    void PauseSound() {}
    void ResumeSound() {}
    void ComputeHotSpots() {}

    // seam: filled by the floor stations
    bool IsFilling() const { return false; }
    FRBowl* GetItem() const { return nullptr; }
    void PlaceItem(FRActor*) {}
    void Use(int, int) {}
};
