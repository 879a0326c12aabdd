// A fish bowl carried between the bowl line stations.
#pragma once
#include "game/actors/actor.h"

class FRBowl : public FRActor {
public:
    FRBowl() = default;
    explicit FRBowl(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a bowl"; }
};
