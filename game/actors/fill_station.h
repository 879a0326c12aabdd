// What the gravel and the water station share: the bowl on the station, a fill of 240 ticks that
// raises a level of the bowl with a looping sound, a particle effect from the spout and a clock,
// and the hotspots the keeper's click picks a filling from.
#pragma once
#include "game/actors/hotspot_station.h"
#include "game/core/upgrade_ids.h"

#include <memory>

class FRBowl;
class TSound;
class TSoundInstance;
class TTexture;

constexpr int kFillTicks = 240;

class FRFillStation : public FRHotspotStation {
public:
    FRFillStation() = default;
    // The station picture with the stations' shared aura; the hotspots and points are laid out
    // from where the sprite stands.
    FRFillStation(ShopWorld* world, ActorKind kind, const char* image, UpgradeId upgrade, const HotspotSpec* spots,
                  int spotCount, const TVec2& fillOffset);

    void LayoutHotspots();
    void ComputeHotSpots() { LayoutHotspots(); }
    const TVec2& GetFillPoint() const { return mFillPoint; }
    const TVec2& GetParticlePoint() const { return mParticlePoint; }

    bool IsFilling() const { return mItem && mFillTimer > 0; }
    int GetFillTimer() const { return mFillTimer; }
    FRBowl* GetItem() const { return mItem; }
    // Puts a bowl on the station (null takes it away). A running fill ends with its bowl.
    void PlaceItem(FRActor* item);
    // One world tick: the fill's level and end, then the hover aura.
    void Update();
    // Forgets the bowl and stops everything (day start, week snapshot, week result).
    void Reset();
    void PauseSound();
    void ResumeSound();
    bool IsSoundPlaying() const { return mSoundInstance != nullptr; }

    bool IsEnabled() override;
    bool CanInteract() override;
    void Draw() override;
    void DrawParticlesAtSpout();

protected:
    // Starts a fill shown at a hotspot: the effect script, and the sound looping unless one plays.
    void StartFill(const char* effectScript, const std::shared_ptr<TSound>& sound, int hotspot, bool levelIsWater);
    // The station forgets what it was filling with.
    virtual void ClearFilling() = 0;

    FRBowl* mItem = nullptr;
    TVec2 mFillPoint;
    TVec2 mParticlePoint;
    std::shared_ptr<TTexture> mTimerImages[8];
    std::shared_ptr<TTexture> mShineImage;
    int mFillTimer = 0;
    std::shared_ptr<TSoundInstance> mSoundInstance;

private:
    void EndFill();
    void StopSound();

    const HotspotSpec* mSpotSpecs = nullptr;
    int mSpotCount = 0;
    TVec2 mFillOffset;
    UpgradeId mUpgrade = kNoUpgrade;
    int mShineSpot = -1;
    bool mLevelIsWater = false;
};
