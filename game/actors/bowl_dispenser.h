// The station that hands out fish bowls: a round bowl, a square bowl or a small cage from its
// shelf, and a bin ("junk") that takes a bowl back.
#pragma once
#include "game/actors/actor.h"
#include "game/actors/station_hotspots.h"

#include <memory>

class TAnimatedTexture;
class TTexture;

class FRBowlDispenser : public FRActor {
public:
    FRBowlDispenser() = default;
    explicit FRBowlDispenser(ShopWorld* world);

    // The hotspots from where the sprite stands; run again whenever it moves.
    void LayoutHotspots();
    void ComputeHotSpots() { LayoutHotspots(); }
    const StationHotspots& GetHotspots() const { return mHotspots; }

    TString GetHotspotAt(const TVec2& point) override;
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    void GetAnchorPoint(TVec2& point, int horizontal, const TString& hotspot) override;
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
    StationHotspots mHotspots;
    std::shared_ptr<TAnimatedTexture> mCounterAnim;
    std::shared_ptr<TTexture> mClosedImage;
    std::shared_ptr<TTexture> mBowlImages[3];
    std::shared_ptr<TTexture> mShineImage;
    int mCounter = 0;
};
