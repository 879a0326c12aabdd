// The water station's water and straw.
#include "game/actors/water_dispenser.h"
#include "engine/sound/sound.h"
#include "game/actors/bowl.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {
// The order matters: an entry's place here is the index the hit test returns, and kWater and
// kStraw must match it.
constexpr HotspotSpec kWaterSpots[] = {
    {"water", 57, 76, 114, 134},
    {"straw", 76, 95, 109, 129},
};
constexpr int kWater = 0, kStraw = 1;
}  // namespace

FRWaterDispenser::FRWaterDispenser(ShopWorld* world)
    : FRFillStation(world, ActorKind::WaterDispenser, "fishbowls/water_station", kUpgradeWaterStation, kWaterSpots, 2,
                    TVec2(64.0f, 104.0f)) {
    mWaterSound = TSound::Get(TString("audio/sfx/faucet.ogg"), true, kEffectsGroup);
    mStrawSound = TSound::Get(TString("audio/sfx/shavings_fill.ogg"), true, kEffectsGroup);
}

// An empty station or a bowl with a pet in it is passed over silently; other refusals are voiced
// at the end.
void FRWaterDispenser::Use(int x, int y) {
    if (!mItem || mItem->HasPet())
        return;
    const int spot = mHotspots.IndexAt(TVec2(float(x), float(y)));
    const BowlType type = mItem->GetType();
    // Water and straw shut each other out, and a small cage never takes water. A failed test falls
    // through to the refusal, as when water is clicked for a bowl that already has it.
    if (spot == kWater && !mItem->HasWater() && mItem->GetSubstrate() != Substrate::kStraw &&
        type != BowlType::kSmallCage) {
        mItem->AddWater();
        mFillingWater = true;
        StartFill("particles/ptcl_water.lua", mWaterSound, kWater, true);
        return;
    }
    // A round bowl takes no straw, nor does one that has any substrate or water.
    if (spot == kStraw && !mItem->HasSubstrate() && !mItem->HasWater() && type != BowlType::kRound) {
        mItem->SetSubstrate(Substrate::kStraw);
        mFillingWater = false;
        StartFill("particles/ptcl_gravel_straw.lua", mStrawSound, kStraw, false);
        return;
    }
    if (mWorld)
        mWorld->PlayKeeperNegative();
}
