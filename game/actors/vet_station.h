// The vet station that checks a pet before a sale.
#pragma once
#include "game/actors/actor.h"

class FRVetStation : public FRActor {
public:
    FRVetStation() = default;
    explicit FRVetStation(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the vet station"; }

    void Update() {}
    void Reset() {}
    void ComputeLayout() {}
};
