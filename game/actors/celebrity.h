// The celebrity visitor.
#pragma once
#include "game/actors/tile_actor.h"

class FRCelebrity : public FRTileActor {
public:
    FRCelebrity() = default;
    FRCelebrity(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                bool secondStart = false)
        : FRTileActor(grid, kLayerVisitor, speed, world, startX, startY, secondStart) {
        mKind = "Zel";
    }

    // 0 arriving, 1 browsing, 2 leaving, 4 gone.
    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }
    void Wander() {}
    void Leave() {}
    void Think() {}
    void Animate() {}

private:
    int mState = 4;
};
