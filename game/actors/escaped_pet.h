// A sale pet loose on the shop floor, in one of the world's four escape slots. It wanders and
// leaves a mess now and then until the player carries it back to its cage. The slot's active
// and carried flags are the pet's own: the world reads and sets them here.
#pragma once
#include "game/actors/tile_actor.h"

class FRSalePet;

class FREscapedPet : public FRTileActor {
public:
    FREscapedPet() = default;
    // An empty slot: no pet, not active.
    FREscapedPet(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
                 bool secondStart = false);
    // The pet out of its cage at a start cell, active in its slot.
    FREscapedPet(FloorGrid* grid, FRSalePet* pet, int slot, float speed, ShopWorld* world, int startX, int startY);

    void Draw() override;
    bool IsEnabled() override { return mActive && mPet; }
    bool CanInteract() override { return IsEnabled(); }

    FRSalePet* GetPet() const { return mPet; }
    int GetIndex() const { return mSlot; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    bool IsCarried() const { return mCarried; }
    void SetCarried(bool carried) { mCarried = carried; }
    int GetMessCountdown() const { return mMessCountdown; }
    void SetMessCountdown(int ticks) { mMessCountdown = ticks; }

    void Wander();
    void MakeMess();
    void Think();
    void Animate();

private:
    FRSalePet* mPet = nullptr;
    int mMessCountdown = 0;
    int mSlot = -1;
    bool mActive = false;
    bool mCarried = false;
};
