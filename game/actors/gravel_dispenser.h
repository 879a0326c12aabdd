// The station that puts gravel into a fish bowl.
#pragma once
#include "game/actors/actor.h"

class FRBowl;

class FRGravelDispenser : public FRActor {
public:
    FRGravelDispenser() = default;
    explicit FRGravelDispenser(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the gravel dispenser"; }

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
