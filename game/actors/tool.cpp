// Supply stacks: their pictures and sounds, when they are offered, and their hit test.
#include "game/actors/tool.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {

// Gives each supply stack its picture and sounds and decides when it is on offer. The constructor
// and the free name functions read one table through SupplyLookOf, so they agree on every kind.
// IsEnabled asks the world afresh on each call, so a stack comes and goes with the supplies and
// upgrades without any state of its own. Draw and CanInteract follow IsEnabled, while HitTest
// judges the picture alone.
struct SupplyLook {
    const char* image;
    const char* pickup;
    const char* replace;
};
const char kFoodUp[] = "audio/sfx/food_pickup.ogg";
const char kFoodDown[] = "audio/sfx/food_replace.ogg";
const char kGeneralDown[] = "audio/sfx/general_replace.ogg";
const char kShavingsUp[] = "audio/sfx/shavings_pickup.ogg";
const char kShavingsDown[] = "audio/sfx/shavings_replace.ogg";
// The supply kind is the index, so the rows must stay in the order of the kinds: kind 3 is the
// newspaper. A row left out at the end would hold null names.
const SupplyLook kSupplyLooks[kSupplyCount] = {
    {"food/fishfood", kFoodUp, kFoodDown},
    {"images/vacuumpump", kPickUpSound, kGeneralDown},
    {"food/birdfood", kFoodUp, kFoodDown},
    {"images/newspaper", "audio/sfx/newspaper_pickup.ogg", "audio/sfx/newspaper_replace.ogg"},
    {"food/smallfeed", kFoodUp, kFoodDown},
    {"food/dogfood", kFoodUp, kFoodDown},
    {"food/catfood", kFoodUp, kFoodDown},
    {"images/shavings", kShavingsUp, kShavingsDown},
    {"images/kittylitter", kShavingsUp, kShavingsDown},
    {"food/2xfishfood", kFoodUp, kFoodDown},
    {"accessories/bone", kPickUpSound, kGeneralDown},
    {"accessories/collar_red", kPickUpSound, kGeneralDown},
    {"accessories/collar_black", kPickUpSound, kGeneralDown},
    {"accessories/diver", kPickUpSound, kGeneralDown},
    {"accessories/collar_blue", kPickUpSound, kGeneralDown},
    {"accessories/hamster_wheel", kPickUpSound, kGeneralDown},
};

// A kind from data outside the table looks and sounds like a plain stack, never past the table.
const SupplyLook kOtherSupply = {"food/fishfood", kPickUpSound, kGeneralDown};

const SupplyLook& SupplyLookOf(int kind) {
    // The default kind of -1 lands on kOtherSupply too.
    return kind >= 0 && kind < kSupplyCount ? kSupplyLooks[kind] : kOtherSupply;
}

}  // namespace

// The names live as long as the program, so callers may keep the pointer and must not free it.
const char* SupplyImageName(int kind) { return SupplyLookOf(kind).image; }
const char* ToolPickupSound(int kind) { return SupplyLookOf(kind).pickup; }
const char* ToolReplaceSound(int kind) { return SupplyLookOf(kind).replace; }

FRTool::FRTool(int supplyKind, ShopWorld* world) : FRTool(world) {
    mSupplyKind = supplyKind;
    const SupplyLook* look = &SupplyLookOf(supplyKind);
    // Without a world or a sprite the stack gets no picture, but its sounds are still fetched.
    if (world && mSprite)
        mSprite->SetImage(world->GetAssets().GetTexture(TString(look->image)));
    mPickupSound = TSound::Get(TString(look->pickup), true, kEffectsGroup);
    mDropSound = TSound::Get(TString(look->replace), true, kEffectsGroup);
}

bool FRTool::IsEnabled() {
    if (!mWorld || !mWorld->HasSupply(mSupplyKind))
        return false;
    // An owned upgrade that does the stack's work takes it off the shelf.
    switch (mSupplyKind) {
    // Fish food shares the pump's answer: the one tank upgrade takes both stacks away.
    case kSupplyFishFood:
    case kSupplyVacuumPump: return !mWorld->HasUpgrade(kUpgradeUltraFishTank);
    case kSupplyBirdSeed: return !mWorld->HasUpgrade(kUpgradeBirdUltraFeeder);
    case kSupplyDogFood: return !mWorld->HasUpgrade(kUpgradePuppyUltraFeeder);
    case kSupplyCatFood:
        // Cat food stays until both feeders are owned. With the kitten feeder alone, !(true &&
        // false) is true and the stack is still offered.
        return !(mWorld->HasUpgrade(kUpgradeKittenUltraFeeder) && mWorld->HasUpgrade(kUpgradeHedgehogUltraFeeder));
    case kSupplySmallFood:
        return !(mWorld->HasUpgrade(kUpgradeHamsterUltraFeeder) && mWorld->HasUpgrade(kUpgradeRabbitUltraFeeder));
    case kSupplyKittyLitter: return !mWorld->HasUpgrade(kUpgradeSelfCleaningLitter);
    default: return true;
    }
}

bool FRTool::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    if (!mSprite)
        return false;
    if (mSupplyKind == kSupplyNewspaper) {
        // The newspaper stack's left quarter is the shelf's edge, not paper.
        TRect bounds = mSprite->GetBounds(params, -1);
        // With left at 100 and right at 180 the edge moves by 80 / 4 = 20, so x counts from 120 up
        // to but not including 180. A point that passes must still hit the picture below.
        bounds.left += (bounds.right - bounds.left) / 4;
        if (point.x < float(bounds.left) || point.x >= float(bounds.right) || point.y < float(bounds.top) ||
            point.y >= float(bounds.bottom))
            return false;
    }
    return mSprite->HitTest(point, params, threshold, -1);
}

void FRTool::Draw() {
    // The order matters: a stack not on offer never reaches the body drawing. When the body is not
    // drawn, the highlight and particles are left out as well.
    if (!IsEnabled() || !DrawBodyOrBlink())
        return;
    if (mWorld && mWorld->mFocusActor == this)
        DrawHighlighted();
    DrawParticles();
}

void FRTool::PlayPickupSound() {
    // A stack made without a supply kind has no sounds and stays silent.
    if (mPickupSound)
        mPickupSound->Play(false);
}

void FRTool::PlayDropSound() {
    if (mDropSound)
        mDropSound->Play(false);
}
