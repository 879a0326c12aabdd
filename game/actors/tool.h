// A stack of a supply on the shelves (food, litter, newspaper ...).
#pragma once
#include "game/actors/actor.h"

class FRTool : public FRActor {
public:
    FRTool() = default;
    explicit FRTool(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a tool"; }
    FRTool(int supplyKind, ShopWorld* world) : FRTool(world) { mSupplyKind = supplyKind; }

    int GetSupplyKind() const { return mSupplyKind; }

private:
    int mSupplyKind = -1;
};
