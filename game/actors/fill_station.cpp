// The fill core of the gravel and water stations.
#include "game/actors/fill_station.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"
#include "game/actors/actor_sparkles.h"
#include "game/actors/bowl.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"

#include <algorithm>

namespace {
const TVec2 kSpoutOffset(64.0f, 39.0f);
constexpr int kEmissionTicks = 220;
constexpr int kFadeTicks = 20;
}  // namespace

// The spot table is kept as a pointer and read again at each layout, so it must outlive the
// station. CenterOnSprite() comes before LayoutHotspots(), which works from the resulting anchor.
FRFillStation::FRFillStation(ShopWorld* world, ActorKind kind, const char* image, UpgradeId upgrade,
                             const HotspotSpec* spots, int spotCount, const TVec2& fillOffset)
    : FRHotspotStation(world, TString(image), false),
      mSpotSpecs(spots),
      mSpotCount(spotCount),
      mFillOffset(fillOffset),
      mUpgrade(upgrade) {
    mKind = kind;
    if (world) {
        TAssetMap& assets = world->GetAssets();
        if (mAura)
            mAura->SetImage(assets.GetTexture(TString("fishbowls/gravelwater_stationaura")));
        for (int i = 0; i < 8; ++i)
            mTimerImages[i] = assets.GetTexture(TString::Format("timer/timer%d", i));
        mShineImage = assets.GetTexture(TString(kBowlShine));
    }
    CenterOnSprite();
    LayoutHotspots();
}

void FRFillStation::LayoutHotspots() {
    TVec2 corner;
    ComputeAnchor(corner, 0, 0);
    // Dropping the fractions puts hotspots, bowl and spout on one whole-pixel corner. An anchor of
    // (100.7, 50.2) becomes (100, 50), which places the spout at (164, 89). The points are stored,
    // so a station that moves needs this layout again.
    corner = TVec2(float(int(corner.x)), float(int(corner.y)));
    mHotspots.Layout(corner, mSpotSpecs, mSpotSpecs ? mSpotCount : 0);
    mFillPoint = corner + mFillOffset;
    mParticlePoint = corner + kSpoutOffset;
}

void FRFillStation::PlaceItem(FRActor* item) {
    // The kind is checked before the cast; an actor of another kind is treated like null and
    // empties the station.
    FRBowl* bowl = item && item->GetKind() == ActorKind::Bowl ? static_cast<FRBowl*>(item) : nullptr;
    // Placing the same bowl again leaves its running fill alone.
    if (bowl != mItem && mFillTimer > 0) {
        // The fill belongs to the bowl that leaves: no level is written into another or none.
        EndFill();
        StopEffect();
    }
    mItem = bowl;
    // The bowl is drawn at the fill point: its sprite stands there too, so that a click on the
    // bowl as drawn finds it.
    if (mItem)
        mItem->SetPosition(mFillPoint.x + mItem->GetOffset().x, mFillPoint.y + mItem->GetOffset().y);
}

// The caller should have placed a bowl first: with none, the next Update() ends the fill. Starting
// again during a fill restarts the timer but keeps the sound already playing, so two instances
// don't overlap.
void FRFillStation::StartFill(const char* effectScript, const std::shared_ptr<TSound>& sound, int hotspot,
                              bool levelIsWater) {
    mFillTimer = kFillTicks;
    mShineSpot = hotspot;
    mLevelIsWater = levelIsWater;
    if (mEffect) {
        HoldEffect(effectScript);
        BeginEffect({kEmissionTicks, kFadeTicks});
    }
    if (!mSoundInstance && sound)
        mSoundInstance = sound->Play(true);
}

void FRFillStation::Update() {
    if (mFillTimer > 0) {
        if (!mItem) {
            EndFill();
        } else {
            // The timer counts down while the level rises. The first step writes 1 / kFillTicks,
            // and the last, at timer 1, writes exactly 1. With 100 ticks that would be 0.01 up to
            // 1.0, so the bowl ends full without a closing correction.
            const float level = float(kFillTicks + 1 - mFillTimer) / float(kFillTicks);
            if (mLevelIsWater)
                mItem->SetWaterLevel(level);
            else
                mItem->SetSubstrateLevel(level);
            --mFillTimer;
        }
    }
    // This runs in the same update as the last step and again on every idle one, so whatever
    // EndFill() does must be harmless when repeated.
    if (mFillTimer <= 0)
        EndFill();
    const bool focused = mWorld && mWorld->mFocusActor == this;
    if (focused)
        SetAuraColor(1.0f, 1.0f, 1.0f, 1.0f);
    ShowAura(focused);
}

// The particle effect is not stopped here, so after a completed fill it can run out its own
// emission and fade. PlaceItem() and Reset() stop it themselves.
void FRFillStation::EndFill() {
    mFillTimer = 0;
    mShineSpot = -1;
    ClearFilling();
    StopSound();
}

void FRFillStation::StopSound() {
    if (!mSoundInstance)
        return;
    mSoundInstance->Stop();
    // StartFill() plays a sound only when no instance is held, so a stopped one must be let go or
    // the next fill would be silent.
    mSoundInstance.reset();
}

void FRFillStation::Reset() {
    mItem = nullptr;
    EndFill();
    StopEffect(true);
}

void FRFillStation::PauseSound() {
    if (mSoundInstance)
        mSoundInstance->Pause(true);
}

void FRFillStation::ResumeSound() {
    if (mSoundInstance)
        mSoundInstance->Pause(false);
}

bool FRFillStation::IsEnabled() { return mWorld && mWorld->HasUpgrade(mUpgrade); }

// A bowl being filled blocks interaction until the timer runs out.
bool FRFillStation::CanInteract() { return IsEnabled() && (!mItem || mFillTimer <= 0); }

void FRFillStation::DrawParticlesAtSpout() {
    if (mEffectOn && mEffect)
        mEffect->Draw(mParticlePoint + (mWorld ? mWorld->GetViewOffset() : TVec2()), 0.0f);
}

void FRFillStation::Draw() {
    if (!IsEnabled() || !DrawBodyOrBlink())
        return;
    const TVec2 view = mWorld ? mWorld->GetViewOffset() : TVec2();
    auto drawAt = [&view](const std::shared_ptr<TTexture>& image, const TVec2& at) {
        if (image)
            image->DrawAt(at.x + view.x, at.y + view.y, 1.0f, 1.0f, 0.0f, 0);
    };
    const bool filling = mFillTimer > 0;
    if (filling) {
        // During a fill the shine stays on the hotspot that started it, wherever the pointer goes.
        // Otherwise it follows the pointer while the station has focus, and the whole station is
        // highlighted when no hotspot lies under it.
        if (mShineSpot >= 0 && mShineSpot < mHotspots.GetCount())
            drawAt(mShineImage, mHotspots.GetCentre(mShineSpot));
    } else if (mWorld && mWorld->mFocusActor == this) {
        const int spot = mHotspots.IndexAt(mWorld->FloorPoint(mWorld->mMousePosition));
        if (spot >= 0)
            drawAt(mShineImage, mHotspots.GetCentre(spot));
        else
            DrawHighlighted();
    }
    if (filling)
        DrawParticlesAtSpout();
    else
        DrawParticles();
    // The bowl is drawn after the particles and so covers them; the timer comes last and lies on
    // top of the bowl.
    if (mItem)
        mItem->DrawAt(DrawParams(mFillPoint + view, 1.0f, 1.0f, 0));
    // The numerator grows by 8 with each tick of the falling timer, so the pictures advance from
    // first to last. The clamp keeps the index within the eight loaded images, whatever the
    // division gives.
    if (filling)
        drawAt(mTimerImages[std::clamp((1920 - 8 * mFillTimer) / kFillTicks, 0, 7)], mFillPoint);
}
