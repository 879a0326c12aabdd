// The cleaning robot.
#pragma once
#include "game/actors/tile_actor.h"

class FRCleanBot : public FRTileActor {
public:
    FRCleanBot() = default;
    FRCleanBot(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false)
        : FRTileActor(grid, kLayerCleanBot, speed, world, startX, startY, secondStart) {
        mKind = "the cleanbot";
    }

    void Think() {}
    void UpdateFacingImage() {}

    // seam: filled by the floor stations
    void PlayClick() {}
    bool IsOn() const { return mOn; }
    void SetOn(bool on) { mOn = on; }

private:
    bool mOn = false;
};
