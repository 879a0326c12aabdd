// A pet loose on the shop floor.
#pragma once
#include "game/actors/tile_actor.h"

class FRSalePet;

class FREscapedPet : public FRTileActor {
public:
    FREscapedPet() = default;
    FREscapedPet(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                 bool secondStart = false)
        : FRTileActor(grid, kLayerEscapee, speed, world, startX, startY, secondStart) {
        mKind = "an escaped pet";
    }

    void Think() {}
    void Animate() {}

    // seam: filled by the floor stations
    FRSalePet* GetPet() const { return nullptr; }

    // seam: filled by fs-pets
    void Wander() {}
    void MakeMess() {}
};
