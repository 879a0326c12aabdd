// The shop's own pet that lives in the doghouse.
#pragma once
#include "game/actors/tile_actor.h"

class FRStorePet : public FRTileActor {
public:
    FRStorePet() = default;
    FRStorePet(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false)
        : FRTileActor(grid, kLayerStorePet, speed, world, startX, startY, secondStart) {
        mKind = "the store pet";
    }

    // The chosen species: 0..2 by the player's choice, kNoStorePet while none is chosen.
    static constexpr int kNoStorePet = 3;
    void SetKind(int kind) { mPetKind = kind; }
    int GetPetKind() const { return mPetKind; }
    bool IsResting() const { return false; }  // in the doghouse
    bool IsBusy() const { return false; }
    void ResetForDay() {}
    void LeaveHome() {}
    void Think() {}
    void Animate() {}

private:
    int mPetKind = kNoStorePet;

public:
    // seam: filled by the floor stations
    void ForgetCustomer(const FRActor*) {}
};
