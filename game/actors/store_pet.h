// The shop's own pet (a kitten, a puppy or a hedgehog, chosen by the player). It rests in its
// doghouse; let out, it cheers the unhappiest waiting customer, chases the rival out of the shop
// and now and then leaves a mess, and walks home when there is nothing to do.
#pragma once
#include "game/actors/store_pet_kind.h"
#include "game/actors/tile_actor.h"

#include <memory>

class FRCustomer;
class TAnimatedTexture;
class TSound;

class FRStorePet : public FRTileActor {
public:
    static constexpr int kRestTicks = 1500;

    FRStorePet() = default;
    FRStorePet(FloorGrid* grid, ShopWorld* world, float speed, int startX = -1, int startY = -1,
               bool secondStart = false);

    void Draw() override;
    void GetBounds(TRect& rect) override;
    bool CanInteract() override { return false; }

    // A kind outside the numbering is logged and taken as none.
    void SetKind(StorePetKind kind);
    StorePetKind GetPetKind() const { return mPetKind; }
    void PlayDropSound();

    bool IsResting() const { return mResting; }  // in the doghouse
    bool IsBusy() const { return mRestTimer > 0; }
    int GetRestTimer() const { return mRestTimer; }
    int GetMessCountdown() const { return mMessCountdown; }
    void SetMessCountdown(int ticks) { mMessCountdown = ticks; }
    FRCustomer* GetFollowedCustomer() const { return mFollowed; }
    void ForgetCustomer(const FRActor* customer);

    void GoHome();
    void ResetForDay();
    void LeaveHome();
    void ResetMessCountdown();
    void Think();
    void Animate();

private:
    void LoadSounds();
    void LoadAnimations();

    std::shared_ptr<TSound> mPickupSound;
    std::shared_ptr<TSound> mDropSound;
    std::shared_ptr<TAnimatedTexture> mAnims[4][4];  // per kind: ll, lf, ul, ub
    StorePetKind mPetKind = StorePetKind::kNone;
    int mMessCountdown = 0;
    bool mResting = false;
    int mRestTimer = 0;
    FRCustomer* mFollowed = nullptr;
};
