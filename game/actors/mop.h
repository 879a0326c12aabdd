// The mop the player cleans messes with.
#pragma once
#include "game/actors/actor.h"

class FRMop : public FRActor {
public:
    FRMop() = default;
    explicit FRMop(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a tool"; }
};
