// The station that hands out fish bowls.
#pragma once
#include "game/actors/actor.h"

class FRBowlDispenser : public FRActor {
public:
    FRBowlDispenser() = default;
    explicit FRBowlDispenser(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the bowl dispenser"; }

    void Update() {}
    void ComputeHotSpots() {}

    // seam: filled by the floor stations
    void Use(int, int) {}
};
