// Cages: construction by kind, the tick's decay, feeding and cleaning, the award effects, what
// the player may do with a cage, and where its pets sit.
#include "game/actors/pet_cage.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/actors/actor_sparkles.h"
#include "game/core/shop_world.h"
#include "game/core/upgrade_image.h"

#include <algorithm>

namespace {


// What each kind looks like and where its overlays go.
struct CageLook {
    UpgradeId kind;
    const char* overlays;  // the foreground and mess pictures' stem
    bool clean;            // has a clean-floor picture of the same stem
    const char* word;      // species word of the status icons
    const char* wayFile;   // null: the main picture's name + ".way"
    bool walking;          // its pets walk the way map, so a missing file is worth a log line
    TVec2 overlayOffset;
    TVec2 feederOffset;
};
const CageLook kCageLooks[] = {
    {kUpgradeFishTank, "cages/fishtank", false, "fish", nullptr, false, {0, 0}, {-42, 65}},
    {kUpgradeExoticFishTank, "cages/fishtank", false, "fish", nullptr, false, {0, 0}, {-42, 65}},
    {kUpgradeUltraFishTank, "cages/ultra_tank", false, "fish", nullptr, false, {0, 0}, {-42, 65}},
    {kUpgradeBirdCage, "cages/birdcage", false, "bird", nullptr, false, {0, 0}, {30, 140}},
    // The big cage's bowl and hopper stand on the tray's right end, before no bird's perch place.
    {kUpgradeExoticBirdCage, "cages/large_birdcage", false, "bird", nullptr, false, {-30, -37}, {80, 108}},
    // The small pens' bowl and hopper stand on the floor's right end, the hopper's foot clear of
    // the back-right wall; the puppies' bowl and hopper stand inside the back-left fence.
    {kUpgradeHamsterPen, "cages/hedge_cage", true, "hamster", "cages/hedge_cage.way", true, {0, 30}, {38, 98}},
    {kUpgradePuppyPen, "cages/puppypen", true, "puppy", nullptr, true, {0, 0}, {-50, 74}},
    // The dish, and the hopper right of and behind it, stand in the litter's left corner inside the
    // glass: the kittens' places keep to its right part.
    {kUpgradeKittyPen, "cages/kittykage", true, "kitty", nullptr, true, {0, 0}, {-57, 156}},
    {kUpgradeHedgehogPen, "cages/hedge_cage", true, "hedgehog", nullptr, true, {0, 30}, {38, 98}},
    // The dish stands in the middle of the floor, its hopper (drawn left of it) behind it: between
    // the rabbits' two left places and their right one, below the deck.
    {kUpgradeRabbitPen, "cages/bunny_pen", false, "bunny", "cages/hedge_cage.way", false, {0, 0}, {-1, 136}},
};

const CageLook* CageLookOf(UpgradeId kind) {
    for (const CageLook& look : kCageLooks)
        if (look.kind == kind)
            return &look;
    return nullptr;
}

// Food and dirt per animal per tick, by species.
const float kFoodRate[kPetSpeciesCount] = {0.04f, 0.035f, 0.05f, 0.07f, 0.025f, 0.045f, 0.04f};
const float kCleanRate[kPetSpeciesCount] = {0.015f, 0.025f, 0.02f, 0.025f, 0.01f, 0.02f, 0.02f};

// Auto-feeder and ultrafeeder upgrades of the cages that can have them.
UpgradeId AutoFeederOf(UpgradeId kind) {
    switch (kind) {
    case kUpgradeBirdCage:
    case kUpgradeExoticBirdCage:
        return kUpgradeBirdAutoFeeder;
    case kUpgradePuppyPen:
        return kUpgradePuppyAutoFeeder;
    case kUpgradeKittyPen:
        return kUpgradeKittenAutoFeeder;
    case kUpgradeHedgehogPen:
        return kUpgradeHedgehogAutoFeeder;
    case kUpgradeHamsterPen:
        return kUpgradeHamsterAutoFeeder;
    case kUpgradeRabbitPen:
        return kUpgradeRabbitAutoFeeder;
    default: return kNoUpgrade;
    }
}

UpgradeId UltraFeederOf(UpgradeId kind) { return UltraFeederOfAutoFeeder(AutoFeederOf(kind)); }

std::shared_ptr<TTexture> Texture(ShopWorld* world, const TString& name) {
    return world ? world->GetAssets().GetTexture(name) : nullptr;
}
}  // namespace

const char* CageAuraImageName(UpgradeId kind) {
    switch (kind) {
    case kUpgradeFishTank:
    case kUpgradeExoticFishTank:
        return "cages/fishtankaura";
    case kUpgradeBirdCage:
        return "cages/birdcageaura";
    case kUpgradeExoticBirdCage:
        return "cages/large_birdcageaura";
    case kUpgradeHamsterPen:
    case kUpgradeHedgehogPen:
        return "cages/ham_hedge_cageaura";
    case kUpgradePuppyPen:
        return "cages/puppypenaura";
    case kUpgradeKittyPen:
        return "cages/kittykageaura";
    case kUpgradeRabbitPen:
        return "cages/bunny_penaura";
    case kUpgradeUltraFishTank:
        return "cages/ultra_tankaura";
    case kUpgradePegboard:
        return "accessories/accessory_standaura";
    case kUpgradeWaterStation:
        return "fishbowls/bowl_station_closedaura";
    case kUpgradeVetStation:
        return "counters/vet_stationaura";
    case kUpgradeGravelStation:
        return "fishbowls/gravel_stationaura";
    default:
        return "";
    }
}

FRPetCage::FRPetCage(ShopWorld* world) : FRActor(world, TString(), false) { mKind = ActorKind::Cage; }

FRPetCage::FRPetCage(ShopWorld* world, UpgradeId upgradeId, int foodKind, int cleaningKind) : FRPetCage(world) {
    mUpgradeId = upgradeId;
    mFoodKind = foodKind;
    mCleaningKind = cleaningKind;
    const CageLook* look = CageLookOf(upgradeId);
    if (!look || !world)
        return;
    const TString image = UpgradeImageName(upgradeId);
    mFeedIcon = Texture(world, TString::Format("feedclean/%sfeed", look->word));
    mCleanIcon = Texture(world, TString::Format("feedclean/%sclean", look->word));
    mBothIcon = Texture(world, TString::Format("feedclean/%sboth", look->word));
    mOverlayOffset = look->overlayOffset;
    mSprite->SetImage(Texture(world, image));
    mAura->SetImage(Texture(world, TString(CageAuraImageName(upgradeId))));
    mForeground = Texture(world, TString::Format("%s_fg", look->overlays));
    mMessImage = Texture(world, TString::Format("%s_mess", look->overlays));
    if (look->clean)
        mCleanImage = Texture(world, TString::Format("%s_clean", look->overlays));

    const TRect b = SpriteBounds();
    const int width = b.right - b.left;
    for (Snail& snail : mSnails) {
        if (width > 0) {
            snail.x = b.right - world->Rand() % width;
            snail.y = b.bottom - (world->Rand() % 7 + 2);
        }
        snail.direction = 1;
        snail.jitter = world->Rand() % 10;
    }
    mSnailLeft = mSnailRight = -1;
    CenterOnSprite();
    PlaceOverlays();

    const TString wayFile = look->wayFile ? TString(look->wayFile) : TString::Format("%s.way", image.CStr());
    // Only kittens have jump pictures: the puppy pen's moves are all plain walks.
    mWayMap.Load(wayFile, upgradeId != kUpgradePuppyPen, look->walking);
}

TRect FRPetCage::SpriteBounds() const { return mSprite ? mSprite->GetBounds(DrawParams(), -1) : TRect(); }

void FRPetCage::SetPets(FRSalePet* p0, FRSalePet* p1, FRSalePet* p2, FRSalePet* p3, FRSalePet* p4) {
    FRSalePet* const pets[kSlots] = {p0, p1, p2, p3, p4};
    std::copy(std::begin(pets), std::end(pets), mPets);
}

int FRPetCage::AddPet(FRSalePet* pet) {
    for (int slot = 0; slot < kSlots; ++slot)
        if (!mPets[slot]) {
            mPets[slot] = pet;
            return slot;
        }
    return -1;
}

bool FRPetCage::RemovePet(FRSalePet* pet) {
    if (!pet)
        return false;
    for (FRSalePet*& slot : mPets)
        if (slot == pet) {
            pet->PutInCage(nullptr, -1);
            slot = nullptr;
            return true;
        }
    return false;
}

bool FRPetCage::Contains(const FRSalePet* pet) const {
    return pet && std::find(std::begin(mPets), std::end(mPets), pet) != std::end(mPets);
}

float FRPetCage::GetFoodTotal() const { return HasAutoFeeder() ? mFood + mReserve : mFood; }

bool FRPetCage::HasAutoFeeder() const { return mWorld && mWorld->HasUpgrade(AutoFeederOf(mUpgradeId)); }

bool FRPetCage::HasUltraFeeder() const { return mWorld && mWorld->HasUpgrade(UltraFeederOf(mUpgradeId)); }

void FRPetCage::SetFood(float fraction) {
    if (!HasAutoFeeder()) {
        mFood = fraction * kFull;
        return;
    }
    if (fraction < 0.5f) {
        mFood = 2 * fraction * kFull;
        mReserve = 0;
    } else {
        mFood = kFull;
        mReserve = (2 * fraction - 1) * kFull;
    }
}

void FRPetCage::Feed(bool silent) {
    if (!silent && mWorld)
        if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString("audio/sfx/cage_is_fed.ogg")))
            sound->Play(false);
    const bool wasLow = NeedsCareSoon();
    mFood = kFull;
    mReserve = kFull;
    CheerUp(wasLow, silent);
}

void FRPetCage::Clean(bool silent) {
    if (!silent && mWorld)
        if (std::shared_ptr<TSound> sound = mWorld->GetAssets().GetSound(TString("audio/sfx/cage_is_cleaned.ogg")))
            sound->Play(false);
    const bool wasLow = NeedsCareSoon();
    mCleanliness = kFull;
    CheerUp(wasLow, silent);
}

void FRPetCage::CheerUp(bool wasLow, bool silent) {
    if (!wasLow || NeedsCareSoon() || silent)
        return;
    for (FRSalePet* pet : mPets)
        if (pet && pet->GetAvailableCount() > 0) {
            pet->PlayHappySound();
            break;
        }
    const bool running = mEffectOn && mEffectLife.IsEmitting();
    if (!running)
        StartSparklesOnly();
}

void FRPetCage::StartSparklesOnly() {
    if (!mEffect)
        return;
    LoadEffect();
    BeginEffect(TimingOfEffect(kSparkleScript));
}

void FRPetCage::StartFedEffect() {
    StartSparklesOnly();
    mFedCounter = 60;
    mHideFeedGauge = false;
}

void FRPetCage::StartCleanEffect() {
    StartSparklesOnly();
    mCleanedCounter = 60;
}

void FRPetCage::StopFedEffect() {
    StopEffect();
    mFedCounter = 0;
}

void FRPetCage::StopCleanEffect() {
    StopEffect();
    mCleanedCounter = 0;
}

void FRPetCage::TickEffects() {
    if (mFedCounter > 0)
        --mFedCounter;
    if (mCleanedCounter > 0)
        --mCleanedCounter;
    // What the actor's own update does for other fittings happens here, every tick, whether or
    // not the cage's levels are being kept: the depth (and with it the aura's place) follows a
    // move, an award's blink runs out (a cage hidden until its award stays hidden), and the
    // sparkles of a feed, a clean or an award run their course.
    RefreshDepth();
    if (mBlinkCounter > 0)
        UpdateBlink();
    UpdateEffect();
}

void FRPetCage::ComputeSnailRange() {
    const TRect b = SpriteBounds();
    const int width = b.right - b.left;
    mSnailLeft = b.left + int(0.36f * float(width));
    mSnailRight = b.left + int(0.95f * float(width));
}

void FRPetCage::StepSnails() {
    const TRect b = SpriteBounds();
    const int range = mSnailRight - mSnailLeft;
    // A sprite too narrow for a range has no snails (and nothing to divide by).
    if (b.right - b.left <= 0 || range <= 0 || !mWorld)
        return;
    for (Snail& s : mSnails) {
        if (s.x < b.left || s.x >= b.right || s.y < b.top || s.y >= b.bottom) {
            s.x = b.right - mWorld->Rand() % range;
            s.y = b.bottom;
            s.jitter = mWorld->Rand() % 10 + 3;
        }
        if (s.x >= mSnailRight)
            s.direction = -1;
        else if (s.x <= mSnailLeft)
            s.direction = 1;
        s.x += s.direction;
        s.y = s.jitter + b.bottom - int(float(s.x - b.left) * 0.4f);
    }
}

void FRPetCage::PlaceOverlays() {
    RefreshDepth();
    ComputeSnailRange();
    StepSnails();
    if (const CageLook* look = CageLookOf(mUpgradeId))
        mFeederPoint = GetPosition() + look->feederOffset;
}

bool FRPetCage::IsFish() const {
    return mUpgradeId == kUpgradeFishTank || mUpgradeId == kUpgradeExoticFishTank ||
           mUpgradeId == kUpgradeUltraFishTank;
}

void FRPetCage::TakeDecay(float& level, float decay) const { level = level - decay > 0 ? level - decay : 0.0f; }

void FRPetCage::Update() {
    if (!mWorld)
        return;
    if (mSnailLeft < 0 || mSnailRight < 0)
        ComputeSnailRange();
    const bool ultra = HasUltraFeeder();
    const bool superFood = mWorld->HasSupply(kSupplySuperFishFood);
    const bool snails = mWorld->HasUpgrade(kUpgradeSnails);
    float foodDecay = 0, cleanDecay = 0;
    for (FRSalePet* pet : mPets) {
        if (!pet)
            continue;
        const PetSpecies species = pet->GetSpecies();
        if (!IsPetSpecies(species))
            continue;
        const float n = float(pet->GetAvailableCount());
        const bool fish = species == PetSpecies::kFish;
        if (!ultra)
            foodDecay += n * kFoodRate[Number(species)] * (fish && superFood ? 0.5f : 1.0f);
        cleanDecay += n * kCleanRate[Number(species)] * (fish && snails ? 0.5f : 1.0f);
    }
    if (IsFish() && snails && mWorld->GetTicks() % 20u == 0)
        StepSnails();
    if (!ultra && mUpgradeId != kUpgradeUltraFishTank) {
        if (HasAutoFeeder() && mReserve > 0)
            TakeDecay(mReserve, foodDecay);
        else
            TakeDecay(mFood, foodDecay);
    }
    const bool selfCleaning = mUpgradeId == kUpgradeKittyPen && mWorld->HasUpgrade(kUpgradeSelfCleaningLitter);
    if (mUpgradeId != kUpgradeUltraFishTank && !selfCleaning)
        TakeDecay(mCleanliness, cleanDecay);

    if (NeedsCareSoon() && mWorld->Rand() % 100 == 0 && mUpgradeId != kUpgradePuppyPen &&
        mUpgradeId != kUpgradeKittyPen)
        for (FRSalePet* pet : mPets)
            if (pet && pet->GetAvailableCount() > 0) {
                pet->PlayCrySound();
                break;
            }

    const bool focus = mWorld->mFocusActor == this;
    if (!IsFedAndClean()) {
        ShowAura(true);
        if (focus)
            SetAuraColor(0, 1, 0, 1);
        else
            SetAuraColor(1, 0, 0, 1);
    } else if (focus) {
        ShowAura(true);
        if (HoldsEscapeeOfThisCage())
            SetAuraColor(0, 1, 0, 1);
        else
            SetAuraColor(1, 1, 1, 1);
    } else {
        ShowAura(false);
    }
}

bool FRPetCage::HoldsEscapeeOfThisCage() const {
    if (!mWorld || !mWorld->IsEscapeeCarried())
        return false;
    return Contains(mWorld->mEscapedPets[mWorld->mCurrentEscapee].GetPet());
}

bool FRPetCage::IsEnabled() {
    if (!mWorld)
        return false;
    if (mUpgradeId == kUpgradeBirdCage && mWorld->HasUpgrade(kUpgradeExoticBirdCage))
        return false;
    if ((mUpgradeId == kUpgradeFishTank || mUpgradeId == kUpgradeExoticFishTank) &&
        mWorld->HasUpgrade(kUpgradeUltraFishTank))
        return false;
    return mWorld->HasUpgrade(mUpgradeId);
}

bool FRPetCage::CanInteract() {
    if (!IsEnabled())
        return false;
    FRShopKeeper& keeper = mWorld->mKeeper;
    const std::optional<PetSpecies> penSpecies = mUpgradeId == kUpgradePuppyPen   ? PetSpecies::kPuppy
                                                 : mUpgradeId == kUpgradeKittyPen ? std::optional(PetSpecies::kKitten)
                                                                               : std::nullopt;
    if (penSpecies)
        for (FRActor* item : {keeper.GetFirstHeldItem(), keeper.GetSecondHeldItem()})
            if (item && item->GetKind() == ActorKind::AdoptablePet &&
                static_cast<FRSalePet*>(item)->GetSpecies() == penSpecies)
                return true;
    if (HoldsEscapeeOfThisCage())
        return true;
    for (FRSalePet* pet : mPets)
        if (pet && keeper.HoldsPetOfKind(pet->GetSpecies(), pet->GetColour()))
            return true;
    // Only the world's supply stacks are dragged onto cages.
    const FRActor* dragged = mWorld->mDragged;
    for (const FRTool& tool : mWorld->mTools)
        if (&tool == dragged)
            return tool.GetSupplyKind() == mFoodKind || tool.GetSupplyKind() == mCleaningKind;
    return false;
}

void FRPetCage::GetBounds(TRect& rect) {
    rect = SpriteBounds();
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    switch (mUpgradeId) {
    case kUpgradeBirdCage:
        rect = TRect(rect.left + w / 7, rect.top + h / 10, rect.right - w / 7, rect.bottom - h / 10);
        break;
    case kUpgradeExoticBirdCage:
        rect = TRect(rect.left + w / 10, rect.top + h / 10, rect.right, rect.bottom - h / 10);
        break;
    case kUpgradeHamsterPen:
    case kUpgradeHedgehogPen:
    case kUpgradeRabbitPen:
        rect = TRect(rect.left + w / 7, rect.top + h / 10, rect.right - w / 10, rect.bottom - h / 10);
        break;
    case kUpgradePuppyPen:
        rect = TRect(rect.left + w / 10, rect.top + h / 7, rect.right - w / 20, rect.bottom);
        break;
    case kUpgradeKittyPen:
        rect = TRect(rect.left, rect.top + h / 3, rect.right, rect.bottom);
        break;
    default:
        break;
    }
}

bool FRPetCage::HitTest(const TVec2& point, const DrawParams& params, int threshold) {
    if (mUpgradeId == kUpgradeExoticBirdCage || mUpgradeId == kUpgradePuppyPen || mUpgradeId == kUpgradeKittyPen) {
        TRect r;
        GetBounds(r);
        return float(r.left) <= point.x && point.x < float(r.right) && float(r.top) <= point.y &&
               point.y < float(r.bottom);
    }
    return FRActor::HitTest(point, params, threshold);
}

PerchLine FRPetCage::GetSlotLine(int slot, PetSpecies species) {
    const TRect b = SpriteBounds();
    const int L = b.left, T = b.top;
    PerchLine line;
    auto point = [&](int x, int y) { line.FromInts(L + x, T + y, L + x, T + y); };
    auto segment = [&](int x0, int y0, int x1, int y1) { line.FromInts(L + x0, T + y0, L + x1, T + y1); };
    const bool known = slot >= 0 && slot < kSlots;
    switch (species) {
    case PetSpecies::kFish: {
        static const int kUltra[5][4] = {
            {56, 94, 130, 72}, {56, 122, 129, 91}, {56, 136, 130, 112}, {156, 63, 231, 40}, {156, 87, 233, 56}};
        // The lines keep the fish in glass a click reaches: the exotic tank's right end stands
        // behind the fish tank beside it, and the bowl dispenser stands before the fish tank's
        // lower edge.
        static const int kExotic[3][4] = {{45, 58, 92, 46}, {45, 83, 92, 71}, {45, 102, 92, 90}};
        static const int kTank[3][4] = {{57, 51, 104, 39}, {57, 75, 104, 63}, {57, 92, 104, 80}};
        const int(*lines)[4] = mUpgradeId == kUpgradeUltraFishTank ? kUltra
                               : mUpgradeId == kUpgradeExoticFishTank ? kExotic
                                                                   : kTank;
        const int count = mUpgradeId == kUpgradeUltraFishTank ? 5 : 3;
        if (known && slot < count)
            segment(lines[slot][0], lines[slot][1], lines[slot][2], lines[slot][3]);
        else
            point(0, 0);
        break;
    }
    case PetSpecies::kBird: {
        // On the perches inside the cages, the birds' feet 27 pixels below their places. The
        // large cage overhangs the picture's right edge: its far bird perches short of it.
        static const int kExotic[4][2] = {{58, 83}, {100, 70}, {142, 57}, {164, 49}};
        static const int kCage[2][2] = {{70, 92}, {100, 82}};
        if (mUpgradeId == kUpgradeExoticBirdCage && known && slot < 4)
            point(kExotic[slot][0], kExotic[slot][1]);
        else if (mUpgradeId != kUpgradeExoticBirdCage && known && slot < 2)
            point(kCage[slot][0], kCage[slot][1]);
        else
            point(0, 0);
        break;
    }
    case PetSpecies::kKitten:
    case PetSpecies::kPuppy:
    case PetSpecies::kRabbit: {
        static const int kPoints[3][3][2] = {{{54, 75}, {109, 154}, {150, 58}},   // kittens
                                             {{107, 46}, {161, 75}, {240, 57}},   // puppies
                                             {{24, 111}, {40, 117}, {104, 115}}};  // rabbits, on the floor
        const int row = species == PetSpecies::kKitten ? 0 : species == PetSpecies::kPuppy ? 1 : 2;
        if (known && slot < 3)
            point(kPoints[row][slot][0], kPoints[row][slot][1]);
        else
            point(0, 0);
        break;
    }
    case PetSpecies::kHamster:
    case PetSpecies::kHedgehog:
    case PetSpecies::kAny: {
        const int x = L + int(float(b.right - L) * (float(slot) * 0.3333f + 0.1666f));
        const int y = T + (b.bottom - T) / 2;
        line.FromInts(x, y, x, y);
        break;
    }
    }
    return line;
}
