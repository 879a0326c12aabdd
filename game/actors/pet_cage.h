// A pen, cage or tank of pets on the shop floor.
#pragma once
#include "game/actors/actor.h"

class FRPetCage : public FRActor {
public:
    FRPetCage() = default;
    explicit FRPetCage(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a cage"; }
};
