// The gravel station's colours.
#include "game/actors/gravel_dispenser.h"
#include "engine/sound/sound.h"
#include "game/actors/bowl.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {
constexpr HotspotSpec kGravelSpots[] = {
    {"brown", 76, 94, 109, 129},
    {"purple", 57, 76, 114, 134},
    {"green", 67, 85, 130, 149},
};
// By hotspot: the bowl's substrate, the colour in progress and its effect.
struct Gravel {
    Substrate substrate;
    int colour;
    const char* effect;
};
constexpr Gravel kGravels[3] = {
    {Substrate::kBrown, 1, "particles/ptcl_gravel_brown.lua"},
    {Substrate::kPurple, 2, "particles/ptcl_gravel_purple.lua"},
    {Substrate::kGreen, 3, "particles/ptcl_gravel_green.lua"},
};
}  // namespace

FRGravelDispenser::FRGravelDispenser(ShopWorld* world)
    : FRFillStation(world, ActorKind::GravelDispenser, "fishbowls/gravel_station", 31, kGravelSpots, 3,
                    TVec2(65.0f, 100.0f)) {
    mFillSound = TSound::Get(TString("audio/sfx/shavings_fill.ogg"), true, kEffectsGroup);
}

void FRGravelDispenser::Use(int x, int y) {
    if (!mItem || mItem->HasPet())
        return;
    const int spot = mHotspots.IndexAt(TVec2(float(x), float(y)));
    if (spot < 0 || mItem->GetType() == kBowlSmallCage || mItem->HasSubstrate()) {
        if (mWorld)
            mWorld->PlayKeeperNegative();
        return;
    }
    const Gravel& gravel = kGravels[spot];
    mItem->SetSubstrate(gravel.substrate);
    mColour = gravel.colour;
    StartFill(gravel.effect, mFillSound, spot, false);
}
