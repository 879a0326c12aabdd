// The vet station that checks a pet before a sale.
#pragma once
#include "game/actors/actor.h"

class FRSalePet;

class FRVetStation : public FRActor {
public:
    FRVetStation() = default;
    explicit FRVetStation(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "the vet station"; }

    void Update() {}
    void Reset() {}
    void ComputeLayout() {}

    // seam: filled by the floor stations' branch
    FRSalePet* GetPatient() const { return nullptr; }
};
