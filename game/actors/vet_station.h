// The vet station: the keeper puts a pet on it, a clock runs 240 ticks over the patient, then the
// pet is glad and carries the vet's plus.
#pragma once
#include "game/actors/actor.h"

class FRSalePet;

class FRVetStation : public FRActor {
public:
    static constexpr int kTreatmentTicks = 240;

    FRVetStation() = default;
    explicit FRVetStation(ShopWorld* world);

    // Once per world tick: the treatment's clock and the hover aura.
    void Update();
    // A pet left on the station goes back into stock (once); the station is emptied.
    void Reset();
    // The use rectangle and the patient point from where the station stands.
    void ComputeLayout();

    bool IsTreating() const { return mPatient && mTimer > 0; }
    FRSalePet* GetPatient() const { return mPatient; }
    bool GetPatientVetMark() const { return mTreated; }
    // A pet (treated: already checked, no clock) or null to take the patient off.
    void SetPatient(FRSalePet* pet, bool treated);

    bool IsEnabled() override;
    bool CanInteract() override { return IsEnabled(); }
    bool HitTest(const TVec2& point, const DrawParams& params, int threshold) override;
    void Draw() override;

    int GetTimer() const { return mTimer; }
    const TVec2& GetPatientPoint() const { return mPatientPoint; }
    const TRect& GetUseRect() const { return mUseRect; }
    // The clock picture 0..7 shown with that many ticks left.
    static int TimerImageIndex(int ticksLeft);

private:
    void DrawPatient(const TVec2& point);

    FRSalePet* mPatient = nullptr;
    bool mTreated = false;
    TVec2 mPatientPoint;
    TRect mUseRect;
    std::shared_ptr<TTexture> mPlusImage;
    std::shared_ptr<TTexture> mTimerImages[8];
    int mTimer = 0;
};
