// The mop the player cleans messes with: carried by the mouse, its lower third scrubs.
#pragma once
#include "game/actors/actor.h"

class FRMop : public FRActor {
public:
    FRMop() = default;
    explicit FRMop(ShopWorld* world);

    bool IsEnabled() override;
    bool CanInteract() override { return IsEnabled(); }
    void Draw() override;

    void SetInUse(bool inUse) { mInUse = inUse; }
    bool IsInUse() const { return mInUse; }

private:
    bool mInUse = false;
};
