// A named pet waiting for adoption.
#pragma once
#include "game/actors/sale_pet.h"

class FRAdoptablePet : public FRSalePet {
public:
    FRAdoptablePet() = default;
    explicit FRAdoptablePet(ShopWorld* world) : FRSalePet(world) { mKind = "an adoptable pet"; }
};
