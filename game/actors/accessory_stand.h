// The pegboard stand that holds the six accessories for sale, with its foreground board in front
// of them and a pulse over it while hovered.
#pragma once
#include "game/actors/actor.h"

class FRPetAccessory;

class FRAccessoryStand : public FRActor {
public:
    static constexpr int kSlotCount = 6;

    FRAccessoryStand() = default;
    explicit FRAccessoryStand(ShopWorld* world);

    // Slot i's accessory, null when empty or i names no slot. The stand points at the world's
    // accessories; each of them owns and frees its own label.
    FRPetAccessory* GetAccessory(int slot) const;
    // A slot outside 0..5 is refused (logged).
    void SetAccessory(int slot, FRPetAccessory* accessory);

    // Hangs each accessory on its slot; its label follows only when stock or place changed, so
    // this may run every tick.
    void PlaceAccessories();
    void UpdateAura();

    bool IsEnabled() override;
    bool CanInteract() override;
    void Draw() override;

    // The hover pulse's grey level at a tick: 0.25 up to 1.0 and back over 80 ticks.
    static float PulseLevel(unsigned int ticks);

private:
    FRPetAccessory* mSlots[kSlotCount] = {};
    TVec2 mSlotOffsets[kSlotCount];
    std::shared_ptr<TTexture> mForeground;
};
