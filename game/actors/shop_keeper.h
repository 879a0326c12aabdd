// The shopkeeper the player steers.
#pragma once
#include "game/actors/tile_actor.h"

class FRBowl;

class FRShopKeeper : public FRTileActor {
public:
    FRShopKeeper() = default;
    FRShopKeeper(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                 bool secondStart = false)
        : FRTileActor(grid, kLayerKeeper, speed, world, startX, startY, secondStart) {
        mKind = "Brisle";
    }

    // Per-tick work of the keeper (its tasks and hands).
    void Update() {}

    // seam: filled by kc-keeper
    FRActor* GetFirstHeldItem() const { return nullptr; }
    FRActor* GetSecondHeldItem() const { return nullptr; }
    FRBowl* GetHeldBowl() const { return nullptr; }
    void UpdateCheer() {}
};
