// A named pet waiting for adoption.
#pragma once
#include "game/actors/sale_pet.h"

class FRAdoptablePet : public FRSalePet {
public:
    FRAdoptablePet() = default;
    explicit FRAdoptablePet(ShopWorld* world) : FRSalePet(world) { mKind = "an adoptable pet"; }

    int GetAdoptState() const { return mAdoptState; }
    void SetAdoptState(int state) { mAdoptState = state; }
    void SetSlot(int slot) { mSlot = slot; }

private:
    int mAdoptState = 0;
    int mSlot = -1;
};
