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
};
