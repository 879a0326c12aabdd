// A mess on the floor waiting to be cleaned.
#pragma once
#include "game/actors/tile_actor.h"

class FRMess : public FRTileActor {
public:
    FRMess() = default;
    FRMess(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1, bool secondStart = false)
        : FRTileActor(grid, kLayerMess, speed, world, startX, startY, secondStart) {
        mKind = "a mess";
    }

    bool IsClean() const { return mClean; }
    void SetClean(bool clean) { mClean = clean; }
    bool IsAlmostClean() const { return false; }
    void Scrub(float) {}
    void Update() {}

private:
    bool mClean = false;

public:
    // seam: filled by the floor stations
    bool Overlaps(const TRect&) const { return false; }
};
