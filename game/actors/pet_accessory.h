// An accessory for sale on the accessory stand.
#pragma once
#include "game/actors/actor.h"

class FRPetAccessory : public FRActor {
public:
    FRPetAccessory() = default;
    explicit FRPetAccessory(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "an accessory"; }

    int GetStock() const { return mStock; }
    void SetStock(int stock) { mStock = stock; }

private:
    int mStock = 0;

public:
    // seam: filled by the floor stations
    void AddStock(int) {}
    int GetType() const { return -1; }
};
