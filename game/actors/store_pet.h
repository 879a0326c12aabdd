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
};
