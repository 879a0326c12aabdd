// The gravel station's colours.
#include "game/actors/gravel_dispenser.h"
#include "engine/sound/sound.h"
#include "game/actors/bowl.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {
// Turns a click on the gravel station into coloured gravel for the bowl standing there. Use looks
// up the hotspot under the click, and its index picks the entry of kGravels, so both tables must
// keep the same order. The base class then runs the timed fill.
constexpr HotspotSpec kGravelSpots[] = {
    {"brown", 76, 94, 109, 129},
    {"purple", 57, 76, 114, 134},
    {"green", 67, 85, 130, 149},
};
// By hotspot: the gravel poured and its effect.
struct Gravel {
    Substrate substrate;
    const char* effect;
};
constexpr Gravel kGravels[3] = {
    {Substrate::kBrown, "particles/ptcl_gravel_brown.lua"},
    {Substrate::kPurple, "particles/ptcl_gravel_purple.lua"},
    {Substrate::kGreen, "particles/ptcl_gravel_green.lua"},
};
}  // namespace

FRGravelDispenser::FRGravelDispenser(ShopWorld* world)
    : FRFillStation(world, ActorKind::GravelDispenser, "fishbowls/gravel_station", kUpgradeGravelStation, kGravelSpots,
                    3, TVec2(65.0f, 100.0f)) {
    mFillSound = TSound::Get(TString("audio/sfx/shavings_fill.ogg"), true, kEffectsGroup);
}

void FRGravelDispenser::Use(int x, int y) {
    // With no bowl, or with a pet in it, the click is ignored without the keeper's refusal.
    if (!mItem || mItem->HasPet())
        return;
    const int spot = mHotspots.IndexAt(TVec2(float(x), float(y)));
    if (spot < 0 || mItem->GetType() == BowlType::kSmallCage || mItem->HasSubstrate()) {
        if (mWorld)
            mWorld->PlayKeeperNegative();
        return;
    }
    const Gravel& gravel = kGravels[spot];
    // The bowl gets its substrate as the pouring starts, not when the fill ends.
    mItem->SetSubstrate(gravel.substrate);
    mColour = gravel.substrate;
    StartFill(gravel.effect, mFillSound, spot, false);
}
