// Dirt on a floor cell: 100 when made, clean at 0. It slows walkers and upsets customers, and
// bubbles rise while someone scrubs it.
#pragma once
#include "game/actors/tile_actor.h"

class FRMess : public FRTileActor {
public:
    static constexpr float kFresh = 100.0f;

    FRMess() = default;
    // The world passes speed 0: a mess never steps.
    FRMess(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1, bool secondStart = false);

    void Draw() override;

    float GetAmount() const { return mAmount; }
    bool IsClean() const { return mAmount <= 0.0f; }
    bool IsAlmostClean() const { return mAmount <= 20.0f; }
    // Clean (0) or fresh (100) at once.
    void SetClean(bool clean) { mAmount = clean ? 0.0f : kFresh; }
    // The picture's opacity: the amount left, between 0 and 1 however far it was scrubbed.
    float GetAlpha() const;
    // Takes x off the amount and keeps the bubbles rising for a few more ticks.
    void Scrub(float amount);
    // Stands on its cell and renews its mark every 10 ticks.
    void Update();

    // Whether the picture's bounds and the rectangle overlap, edges included (the mop's test).
    bool Overlaps(const TRect& rect) const;

private:
    float mAmount = kFresh;
};
