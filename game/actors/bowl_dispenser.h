// The station that hands out fish bowls: a round bowl, a square bowl or a small cage from its
// shelf, and a bin ("junk") that takes a bowl back.
#pragma once
#include "game/actors/bowl_type.h"
#include "game/actors/hotspot_station.h"

#include <memory>

class TAnimatedTexture;
class TSprite;
class TTexture;

class FRBowlDispenser : public FRHotspotStation {
public:
    FRBowlDispenser() = default;
    explicit FRBowlDispenser(ShopWorld* world);

    // The hotspots from where the sprite stands; run again whenever it moves.
    void LayoutHotspots();
    void ComputeHotSpots() { LayoutHotspots(); }

    // A shelf bowl's picture where it is drawn in front, or the bin, takes a click on it.
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    TString GetHotspotAt(const TVec2& point) override;
    void GetScreenPosition(TVec2& point, int x, int y) override;
    bool IsEnabled() override;
    bool CanInteract() override;
    void Draw() override;

    // The keeper's action at the clicked point (floor pixels).
    void Use(int x, int y);
    // One world tick: the bin's lid and the hover aura.
    void Update();
    int GetCounter() const { return mCounter; }

private:
    // The front shelf bowl inked at the point, else the bin's hotspot there; -1 for none.
    int SpotAt(const TVec2& point) const;

    std::shared_ptr<TAnimatedTexture> mCounterAnim;
    std::shared_ptr<TTexture> mClosedImage;
    std::shared_ptr<TTexture> mBowlImages[kBowlTypeCount];
    // The same pictures as sprites, made once, for hit tests against their ink.
    std::shared_ptr<TSprite> mBowlSprites[kBowlTypeCount];
    std::shared_ptr<TTexture> mShineImage;
    int mCounter = 0;
};
