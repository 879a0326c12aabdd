// A customer who walks in wanting a pet.
#pragma once
#include "game/actors/tile_actor.h"

class FRCustomer : public FRTileActor {
public:
    FRCustomer() = default;
    FRCustomer(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false)
        : FRTileActor(grid, kLayerVisitor, speed, world, startX, startY, secondStart) {
        mKind = "a customer";
    }

    // 0 entering .. 3 walking out, 4 gone.
    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }
    void Think() {}
    void Animate() {}

private:
    int mState = 0;

public:
    // seam: filled by cs-customer
    bool AcceptsItem(FRActor*, float&, bool, int) { return false; }
    bool InsistsOnAccessory() const { return false; }
    bool WantsVetMark() const { return false; }
    bool WantsBowl() const { return false; }
    bool WantsGravel() const { return false; }
    void RejectOffer() {}
    void OnServed() {}
};
