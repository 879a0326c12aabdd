// A kind of pet the shop sells, shown in its cage.
#pragma once
#include "game/actors/actor.h"

class FRSalePet : public FRActor {
public:
    FRSalePet() = default;
    explicit FRSalePet(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a sellable pet"; }
};
