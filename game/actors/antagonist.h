// The rival visitor, Miss Vask: looks round, holds a counter spot for a long stay with the odd
// angry cloud (waiting customers lose mood faster meanwhile) and leaves; the store pet drives
// her out at once.
#pragma once
#include "game/actors/visitor.h"

class FRAntagonist : public FRVisitor {
public:
    static constexpr int kStay = 100;

    FRAntagonist() = default;
    FRAntagonist(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                 bool secondStart = false);

    void Wander();
    void ShowAnger();
    void Think();

protected:
    bool StandsWhileStaying() const override { return true; }
};
