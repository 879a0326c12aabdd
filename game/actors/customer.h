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
};
