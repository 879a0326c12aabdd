// A fish bowl carried between the bowl line stations.
#pragma once
#include "game/actors/actor.h"

class FRSalePet;

class FRBowl : public FRActor {
public:
    FRBowl() = default;
    explicit FRBowl(ShopWorld* world) : FRActor(world, TString(), false) { mKind = "a bowl"; }

    // 0 none, 1 gravel station, 2 water station, 3 carried.
    int GetPlace() const { return mPlace; }
    void SetPlace(int place) { mPlace = place; }

private:
    int mPlace = 0;

public:
    // seam: filled by the floor stations
    bool AddPet(FRSalePet*, bool) { return false; }
    FRSalePet* GetPet() const { return nullptr; }
    bool HasPet() const { return false; }
    void ClearPet() {}
    bool GetVetMark() const { return false; }
    int GetSubstrate() const { return 5; }
    bool IsEmpty() const { return true; }
    void DrawAt(const DrawParams&) {}
    int GetType() const { return -1; }
    bool HasWater() const { return false; }

    // seam: filled by fs-bowls
    void SetSubstrate(int) {}
    void AddWater() {}
};
