// A stack of a supply on the shelves (food, litter, newspaper ...): the player drags it onto a
// cage to feed or clean it, and the keeper can carry it.
#pragma once
#include "game/actors/actor.h"
#include "game/core/supply_kinds.h"

#include <memory>

class TSound;

// The picture and the sounds of a supply kind 0..15; fish food's picture and the general sounds
// for any other kind.
const char* SupplyImageName(int supplyKind);
const char* ToolPickupSound(int supplyKind);
const char* ToolReplaceSound(int supplyKind);

class FRTool : public FRActor {
public:
    FRTool() = default;
    explicit FRTool(ShopWorld* world) : FRActor(world, TString(), false) { mKind = ActorKind::Tool; }
    FRTool(int supplyKind, ShopWorld* world);

    bool IsEnabled() override;
    bool CanInteract() override { return IsEnabled(); }
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    void Draw() override;

    // The supply kind (the actor's kind is ActorKind::Tool for every stack).
    int GetSupplyKind() const { return mSupplyKind; }
    void PlayPickupSound();
    void PlayDropSound();

private:
    int mSupplyKind = -1;
    std::shared_ptr<TSound> mPickupSound;
    std::shared_ptr<TSound> mDropSound;
};
