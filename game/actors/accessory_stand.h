// The pegboard stand that holds the accessories.
#pragma once
#include "game/actors/actor.h"

class FRAccessoryStand : public FRActor {
public:
    FRAccessoryStand() = default;
    explicit FRAccessoryStand(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the accessory station"; }

    void SetAccessory(int, FRActor*) {}
    void PlaceAccessories() {}
    void UpdateAura() {}
};
