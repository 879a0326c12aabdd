// The vet station's treatment, its reset at the day's start, hit test and drawing.
#include "game/actors/vet_station.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/texture.h"
#include "game/actors/sale_pet.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

// Runs the vet station as a countdown on one patient at a time. SetPatient starts the timer for an
// untreated pet, Update counts it down and marks the pet treated at zero, and Draw shows the clock
// until then and the vet mark afterwards. Reset hands the patient back to stock and empties the
// station. Without a world the constructor stops early, leaving pictures and layout unset.
FRVetStation::FRVetStation(ShopWorld* world) : FRActor(world, TString(), false) {
    mKind = ActorKind::VetStation;
    if (!mWorld)
        return;
    TAssetMap& assets = mWorld->GetAssets();
    if (mSprite)
        mSprite->SetImage(assets.GetTexture(TString("counters/vet_station")));
    if (mAura)
        mAura->SetImage(assets.GetTexture(TString("counters/vet_stationaura")));
    CenterOnSprite();
    ComputeLayout();
    // Eight pictures, to match the 0 to 7 that TimerImageIndex returns.
    for (int i = 0; i < 8; ++i)
        mTimerImages[i] = assets.GetTexture(TString::Format("timer/timer%d", i));
    mPlusImage = assets.GetTexture(TString(kVetPlus));
}

void FRVetStation::SetPatient(FRSalePet* pet, bool treated) {
    mPatient = pet;
    mTreated = pet && treated;
    // The timer runs only for an untreated pet, so a treated patient never shows a clock. A null
    // pet clears both the flag and the timer.
    mTimer = pet && !treated ? kTreatmentTicks : 0;
}

void FRVetStation::Reset() {
    // ChangeStock keeps the world's record of the kind in step itself and refuses in challenge
    // mode or at the kind's limit: one call is one pet back.
    if (mPatient)
        mPatient->ChangeStock(+1);
    // Comes last, since it forgets the patient that ChangeStock is called on. A pet still in
    // treatment goes back too.
    SetPatient(nullptr, false);
}

void FRVetStation::ComputeLayout() {
    TVec2 anchor;
    ComputeAnchor(anchor, 0, 0);
    const int a = int(anchor.x), b = int(anchor.y);
    // An anchor at (400, 300) gives a square from (460, 270) to (550, 360), with the patient at
    // its centre, (505, 315).
    mUseRect = TRect(a + 60, b - 30, a + 150, b + 60);
    mPatientPoint = TVec2(float(a + 105), float(b + 15));
}

void FRVetStation::Update() {
    // True once per treatment, on the tick from 1 to 0. A timer at rest stays at 0 and does not go
    // negative.
    if (mTimer > 0 && --mTimer == 0) {
        if (mPatient)
            mPatient->PlayHappySound();
        mTreated = true;
    }
    const bool hovered = mWorld && mWorld->mFocusActor == this;
    ShowAura(hovered);
    if (hovered)
        SetAuraColor(1, 1, 0, 1);
}

bool FRVetStation::IsEnabled() { return mWorld && mWorld->HasUpgrade(kUpgradeVetStation); }

bool FRVetStation::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    // With a patient the whole use square counts as a hit, not just the station's picture.
    if (IsEnabled() && mPatient)
        return point.x >= float(mUseRect.left) && point.x < float(mUseRect.right) && point.y >= float(mUseRect.top) &&
               point.y < float(mUseRect.bottom);
    return FRActor::HitTest(point, params, threshold);
}

int FRVetStation::TimerImageIndex(int ticksLeft) {
    // Multiplies before dividing, or the whole-number division would give 0 until the very end. A
    // full timer gives 0, half the ticks left gives 4, and none left gives 8, which is cut to 7.
    const int index = (kTreatmentTicks - ticksLeft) * 8 / kTreatmentTicks;
    return index < 0 ? 0 : index > 7 ? 7 : index;
}

void FRVetStation::Draw() {
    // IsEnabled is true only with a world, so the code below and DrawPatient use mWorld unchecked.
    if (!IsEnabled() || !DrawBodyOrBlink())
        return;
    if (mWorld->mFocusActor == this)
        DrawHighlighted();
    const TVec2 point = mPatientPoint + mWorld->GetViewOffset();
    if (mPatient) {
        DrawPatient(point);
        if (mTreated)
            mPatient->DrawVetMark(point + TVec2(20.0f, -20.0f));
    }
    if (mTimer > 0)
        if (const std::shared_ptr<TTexture>& clock = mTimerImages[TimerImageIndex(mTimer)])
            clock->DrawAt(point.x + 20.0f, point.y + 20.0f, 1.0f, 1.0f, 0.0f, 0);
    DrawParticles();
}

void FRVetStation::DrawPatient(const TVec2& point) {
    const std::shared_ptr<TTexture> image = mPatient->GetCarrySprite();
    if (!image)
        return;
    // Holds an animated picture at frame 0; a still one fails the cast and is left alone.
    if (const std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Cast(image))
        animation->SetFrame(0);
    if (mPatient->GetKind() == ActorKind::AdoptablePet) {
        if (!mPatient->GetSprite())
            return;
        // A copy of the pet's own draw settings with just the position replaced, so the pet's
        // sprite itself does not move.
        DrawParams params = mPatient->GetSprite()->mParams;
        params.mTransform.m[2][0] = point.x;
        params.mTransform.m[2][1] = point.y;
        image->Draw(params);
        return;
    }
    // No default here: a species added later draws nothing until it gets a case. The fish's bag is
    // drawn first so that the fish shows on top of it.
    switch (mPatient->GetSpecies()) {
    case PetSpecies::kFish:  // a fish goes in a bag
        if (const std::shared_ptr<TTexture> bag = mWorld->GetBagTexture())
            bag->DrawAt(point.x, point.y - 10.0f, 1.0f, 1.0f, 0.0f, 0);
        image->DrawAt(point.x, point.y, 1.0f, 0.3333f, 0.0f, 0);
        break;
    case PetSpecies::kBird:
    case PetSpecies::kHedgehog: image->DrawAt(point.x, point.y, 1.0f, 0.75f, 0.0f, 0); break;
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kHamster:
    case PetSpecies::kRabbit:
    case PetSpecies::kAny: image->DrawAt(point.x, point.y, 1.0f, 1.0f, 0.0f, 0); break;
    }
}
