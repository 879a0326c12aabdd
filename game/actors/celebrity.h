// The celebrity visitor, Zel: looks round the shop, goes to a counter, tips $50 and goes. The
// store pet charms her.
#pragma once
#include "game/actors/visitor.h"

class FRCelebrity : public FRVisitor {
public:
    static constexpr int kStay = 4;
    static constexpr int kTip = 50;

    FRCelebrity() = default;
    FRCelebrity(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                bool secondStart = false);

    void Wander();
    void ShowDelight();
    void Tip();
    void Think();
};
