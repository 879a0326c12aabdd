// A tank, cage or pen of pets on the shop floor: its food, reserve and cleanliness that the pets
// use up, the gauge, dirt, aura and status icon that show them, the snails of the fish tanks, and
// the way map its walking pets share.
#pragma once
#include "game/actors/actor.h"
#include "game/actors/cage_way_map.h"
#include "game/actors/pet_kind.h"
#include "game/core/upgrade_ids.h"

#include <memory>

class FRSalePet;
class TTexture;

// A cage's kind is the id of the upgrade that provides it; the world's cage slots (kCageSlot* in
// game/core/shop_slots.h) follow another order.
// The aura picture of a cage or station kind ("" for a kind without one).
const char* CageAuraImageName(UpgradeId kind);

class FRPetCage : public FRActor {
public:
    static constexpr int kSlots = 5;
    static constexpr float kFull = 1000.0f;

    FRPetCage() = default;
    // A cage of no kind (tests that only place fittings).
    explicit FRPetCage(ShopWorld* world);
    // A cage of an upgrade with the supplies that feed and clean it.
    FRPetCage(ShopWorld* world, UpgradeId upgradeId, int foodKind, int cleaningKind);

    UpgradeId GetUpgradeId() const { return mUpgradeId; }
    int GetFoodKind() const { return mFoodKind; }
    int GetCleaningKind() const { return mCleaningKind; }

    void SetPets(FRSalePet* p0, FRSalePet* p1, FRSalePet* p2, FRSalePet* p3, FRSalePet* p4);
    int AddPet(FRSalePet* pet);  // the slot the pet took, -1 when none is free
    bool RemovePet(FRSalePet* pet);
    FRSalePet* GetPet(int slot) const { return slot >= 0 && slot < kSlots ? mPets[slot] : nullptr; }
    bool Contains(const FRSalePet* pet) const;
    // Its pets back to front as it draws them (by their floor y); returns how many.
    int GetPetsInDrawOrder(FRSalePet* order[kSlots]) const;

    // Levels.
    void SetFood(float fraction);
    void SetCleanliness(float fraction) { mCleanliness = fraction * kFull; }
    void Feed(bool silent);
    void Clean(bool silent);
    float GetFood() const { return mFood; }
    float GetReserve() const { return mReserve; }
    float GetCleanliness() const { return mCleanliness; }
    float GetFoodTotal() const;
    bool IsFedAndClean() const { return GetFoodTotal() > 0 && mCleanliness > 0; }
    bool NeedsCareSoon() const { return GetFoodTotal() < 200 || mCleanliness < 200; }
    bool HasAutoFeeder() const;
    bool HasUltraFeeder() const;

    // The sparkles and gauge fade of an award.
    void StartFedEffect();
    void StartCleanEffect();
    void StopFedEffect();
    void StopCleanEffect();
    void TickEffects();
    bool IsFedEffectDone() const { return mFedCounter <= 0; }
    bool IsCleanEffectDone() const { return mCleanedCounter <= 0; }
    void HideFeedGauge() { mHideFeedGauge = true; }
    void ShowFeedGauge() { mHideFeedGauge = false; }
    bool IsFeedGaugeHidden() const { return mHideFeedGauge; }

    // One tick of the levels, snails, cry and aura.
    void Update();
    void PlaceOverlays();
    PerchLine GetSlotLine(int slot, PetSpecies species);
    CageWayMap& GetWayMap() { return mWayMap; }
    const TVec2& GetFeederPoint() const { return mFeederPoint; }
    // The pictures drawn over the pets and as the dirt on the floor: the floor check reads the
    // cage's walls and floor from them.
    const std::shared_ptr<TTexture>& GetForegroundImage() const { return mForeground; }
    const std::shared_ptr<TTexture>& GetMessImage() const { return mMessImage; }

    struct Snail {
        int x = 0, y = 0;
        int direction = 1;
        int jitter = 0;
    };
    const Snail& GetSnail(int i) const { return mSnails[i]; }
    int GetSnailLeft() const { return mSnailLeft; }
    int GetSnailRight() const { return mSnailRight; }

    bool IsEnabled() override;
    bool CanInteract() override;
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    void GetBounds(TRect& rect) override;
    void Draw() override;

    // The layers of the body in the order of the kind (tests read it).
    enum Layer { kLayerDirt, kLayerPets, kLayerForeground, kLayerFeeder };
    int GetLayerOrder(Layer order[4]) const;

private:
    TRect SpriteBounds() const;
    void ComputeSnailRange();
    void StepSnails();
    void TakeDecay(float& level, float decay) const;
    void StartSparklesOnly();
    void CheerUp(bool wasLow, bool silent);
    bool HoldsEscapeeOfThisCage() const;
    bool IsFish() const;

    void DrawBody();
    void DrawSnails();
    void DrawDirt();
    void DrawPets();
    void DrawForeground();
    void DrawFeeder();
    void DrawStatusIcon();

    float mFood = kFull;
    float mCleanliness = kFull;
    float mReserve = kFull;
    int mFoodKind = -1;
    int mCleaningKind = -1;
    FRSalePet* mPets[kSlots] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    UpgradeId mUpgradeId = kNoUpgrade;
    Snail mSnails[3];
    int mSnailLeft = -1;
    int mSnailRight = -1;
    std::shared_ptr<TTexture> mForeground;
    std::shared_ptr<TTexture> mCleanImage;
    std::shared_ptr<TTexture> mMessImage;
    TVec2 mFeederPoint;
    int mFedCounter = 0;
    int mCleanedCounter = 0;
    bool mHideFeedGauge = false;
    CageWayMap mWayMap;
    std::shared_ptr<TTexture> mFeedIcon;
    std::shared_ptr<TTexture> mCleanIcon;
    std::shared_ptr<TTexture> mBothIcon;
    TVec2 mOverlayOffset;
};
