// Building the shop: images, sounds, actors and their places, the starting stock of each mode,
// and the first day.
#include "engine/graphics/animated_sprite.h"
#include "game/core/effect_pool.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "game/core/game_mode.h"
#include "game/core/shared_assets.h"
#include "game/core/shop_world.h"
#include "game/core/sound_groups.h"

namespace {

// The entries come in pairs, a floor's first half at an even index and its second at the odd one
// after it. LoadBackgrounds picks the mask by that parity, so a new floor must be added as a whole
// pair.
const char* const kFloorHalves[6] = {"floors/floor_bare_01",   "floors/floor_bare_02", "floors/floor_carpet_01",
                                     "floors/floor_carpet_02", "floors/floor_paw_01",  "floors/floor_paw_02"};
// The word becomes part of the file names, and its index is where the pictures are stored: index 3
// loads backgrounds/scene_winter.png into mScenes[3]. The order must therefore be that of the
// season numbers.
const char* const kSeasonWords[kSeasonCount] = {"spring", "summer", "fall", "winter"};
const char* const kDecals[8] = {"decals/fall1.png",    "decals/fall3.png",    "decals/fall4.png",
                                "decals/spring1.png",  "decals/summer1.png",  "decals/summer3.png",
                                "decals/winter1.png",  "decals/winter3.png"};
struct OverlayFile {
    FloorOverlay overlay;
    const char* file;
};
// LoadOverlays stores by the key in the row, so the rows may stand in any order. The array is
// sized by kFloorOverlayCount: a list with too few rows would still compile and end in rows with a
// null file name.
const OverlayFile kOverlayFiles[kFloorOverlayCount] = {{FloorOverlay::kBag, "images/bag.png"},
                                                       {FloorOverlay::kDirt, "images/dirt.png"},
                                                       {FloorOverlay::kAlertLeft, "images/alert_left.png"},
                                                       {FloorOverlay::kAlertRight, "images/alert_right.png"},
                                                       {FloorOverlay::kCatalogHilite, "buttons/catalog_hilite.png"},
                                                       {FloorOverlay::kVetPlus, kVetPlus}};
const char* const kCursors[5] = {kPointerCursor, "cursor/grab_h.png", "cursor/open_h.png",
                                 "cursor/click_h.png", "cursor/click2_h.png"};
// The index here is the index in mSaleSounds, so the jingles stay in rising order from the plain
// sale to x4.
const char* const kSaleJingles[4] = {"audio/sfx/sale_success.ogg", "audio/sfx/sale_success_x2.ogg",
                                     "audio/sfx/sale_success_x3.ogg", "audio/sfx/sale_success_x4.ogg"};

// Scenery in creation order: member index, image, position.
struct Scenery {
    // The member is chosen by this index and not by the row's place, so rows can be reordered
    // without moving a picture to another member. The doghouse has no row: CreateScenery makes it
    // apart, with its three images.
    int index;
    const char* image;
    float x, y;
};
// The positions of the counter and the middle parrot counter are only first ones:
// PlaceFixedFittings places both again, the counter going from 559, 313 to 560.887, 343.
const Scenery kScenery[9] = {{kSceneryCounter, "counters/counter", 559, 313},
                             {kSceneryRightParrotCounter, "counters/parrot_counter", 1113, 560},
                             {kSceneryMidParrotCounter, "counters/parrot_counter_mid", 931, 584},
                             {kSceneryMidParrotCountertop, "counters/parrot_countertop", 931, 584},
                             {kSceneryBirdCageShadow, "cages/large_birdcage_shadow", 925, 601},
                             {kSceneryLeftParrotCounter, "counters/parrot_counter", 91, 392},
                             {kSceneryLeftParrotCountertop, "counters/parrot_countertop", 91, 392},
                             {kSceneryBackCounter, "counters/back_counter", 482, 285},
                             {kSceneryBackCounterTop, "counters/back_counter_top", 482, 285}};

// Cages by slot: kind (upgrade), food supply, cleaning supply.
const struct {
    // Rows carry no slot number: CreateFittings builds mCages[i] from row i, so they must follow
    // the numbering of the kCageSlot constants by which the cages are looked up afterwards.
    UpgradeId kind;
    int food, cleaning;
} kCageArgs[kCageSlotCount] = {
    {kUpgradeFishTank, kSupplyFishFood, kSupplyVacuumPump},
    {kUpgradeExoticFishTank, kSupplyFishFood, kSupplyVacuumPump},
    {kUpgradeUltraFishTank, kSupplyFishFood, kSupplyVacuumPump},
    {kUpgradeBirdCage, kSupplyBirdSeed, kSupplyNewspaper},
    {kUpgradeExoticBirdCage, kSupplyBirdSeed, kSupplyNewspaper},
    {kUpgradePuppyPen, kSupplyDogFood, kSupplyNewspaper},
    {kUpgradeKittyPen, kSupplyCatFood, kSupplyKittyLitter},
    {kUpgradeHedgehogPen, kSupplyCatFood, kSupplyShavings},
    {kUpgradeHamsterPen, kSupplySmallFood, kSupplyShavings},
    {kUpgradeRabbitPen, kSupplySmallFood, kSupplyShavings}};

}  // namespace

// Brings the whole world to the start of its first day. The order matters: state is reset first,
// then the actors are built in their members, then placed, and only then stocked, listed for
// drawing and started. Actors are linked by the addresses of those members, so a later step may
// assign to a member but must not move it. Challenge mode takes the same path, with extra stock
// and an extra step after StartDay.
void ShopWorld::Build() {
    // Of everything preloaded here a day shows a fraction: pictures are decoded when first drawn.
    const TDeferredTextureDecoding deferred;
    // The generator was seeded by the constructor, before the first draw below.
    LoadSounds();
    // No music is set while the shop is being built; PrepareSeasonMusic deals with it at the very
    // end, once the calendar is loaded.
    SetMusic(nullptr);
    mCloseShopping = false;
    mTutorialResult = TutorialResult::kNone;
    std::fill(std::begin(mNewItemFlags), std::end(mNewItemFlags), NewItemFlag::kNotHeld);
    mNewItemShowing = kNoNewItem;
    ResetClockAndGenerators();
    SetChallengeGoals(GetLocalModeScores());

    // The picks, the focus and the drag point at actors, so they are dropped before those actors
    // are built anew below.
    mHoverPick = nullptr;
    mHoverKind = 0;
    mHoverFlag = false;
    mFocusActor = nullptr;
    mClickedName = TString();
    mDragged = nullptr;
    ClearPopups();
    mTutorial.Prepare(this);
    ClearTutorialTarget();
    mArrowPos = TVec2();
    mHud.Build(IsChallengeModeActive());
    BuildTextBlocks();

    mProgress.Clear();
    mCatalog = ShopCatalog(this);

    mKeeper = FRShopKeeper(&mFloor, this, 9.0f);
    const CellPos petCell = mFloor.RandomFreeCell(mRandom);
    mStorePet = FRStorePet(&mFloor, this, 1.0f, petCell.x, petCell.y);
    mCleanBot = FRCleanBot(&mFloor, this, 3.0f);
    RemoveCustomers(true);
    mPassersby.clear();
    // The two visitors are built now though neither is in the shop. Each gives back its floor cell
    // and is marked not present, while FillDrawList can already list its address.
    mAntagonist = FRAntagonist(&mFloor, this, 1.0f);
    mAntagonist.ReleaseCell();
    mAntagonistPresent = false;
    mCelebrity = FRCelebrity(&mFloor, this, 1.0f);
    mCelebrity.ReleaseCell();
    mCelebrityPresent = false;
    for (int slot = 0; slot < kEscapeSlotCount; ++slot) {
        mEscapedPets[slot] = FREscapedPet(&mFloor, this, 1.0f);
        ReturnEscapedPets(slot, false);
    }
    mMop = FRMop(this);
    mMop.CenterOnSprite();

    // The view scrolls sideways only, its x going from 0 down to -224. The names tell the two ends
    // of the scroll, not the size of the numbers: mScrollMin holds the larger x.
    mScrollMin = TVec2(0.0f, 0.0f);
    mScrollMax = TVec2(-224.0f, 0.0f);
    LoadBackgrounds();
    // Loaded with the rest, so the shop's first effects cost a tick no more than later ones.
    mEffects.Preload();
    PreloadActorEffects();
    CreateScenery();
    CreateFittings();
    mPetNames.Load("pet_names.txt");
    // Cages and hands point at these records; each is built as a temporary and assigned into
    // its place, which never moves.
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours)
            mSalePets[SalePetIndex(species, colour)] = FRSalePet(species, colour, this);
    // The index alone decides the species. StockChallengeShop relies on this when it walks the
    // first ten pets and asks each for its species to find a pen.
    for (int i = 0; i < kAdoptablePetCount; ++i)
        mAdoptablePets[size_t(i)] = FRAdoptablePet(AdoptableSlotSpecies(i), this);

    // The layout is read before the fixed places are set, so for a fitting named in the table of
    // PlaceFixedFittings the table has the last word.
    LoadShopLayout("assets/layouts/shop01.lay");
    PlaceFixedFittings();
    // From here to the sleep emitter the steps deal with overlays, hot spots and anchors, and so
    // follow both placements. A new placement step belongs above this line.
    for (FRPetCage& cage : mCages)
        cage.PlaceOverlays();
    mAccessoryStand.PlaceAccessories();
    mBowlDispenser.ComputeHotSpots();
    mGravelDispenser.ComputeHotSpots();
    mWaterDispenser.ComputeHotSpots();
    mVetStation.ComputeLayout();
    TVec2 left, right;
    mScenery[kSceneryDoghouse].ComputeAnchor(left, 1, 1);
    mScenery[kSceneryDoghouse].ComputeAnchor(right, 2, 1);
    // The emitter sits midway between two anchors of the doghouse: anchors at 100, 40 and 140, 44
    // would put it at 120, 42.
    mSleepEmitter.SetOrigin((left.x + right.x) * 0.5f, (left.y + right.y) * 0.5f);
    mSleepEmitter.SetImage(mAssets.GetTexture(TString("images/z")));

    // The challenge stock is laid over the starting stock and replaces counts instead of adding to
    // them: red, green and blue fish go from 5 to 3. The catalog is refreshed after both, so it is
    // worked out from the final stock.
    StockStartingShop();
    if (IsChallengeModeActive())
        StockChallengeShop();
    mCatalog.Refresh();
    mCatalog.CommitFlags();
    LoadOverlays();
    LoadVoiceTables();
    // Every customer type's animations now: a customer walking in reads no file.
    mCustomerAnims.Preload();
    // Stopped while the handle is still held: once it is reset there is nothing left here to stop
    // the sound by.
    StopCleaningSound();
    mCleaningSound.reset();
    // Listed only now, when the actors and fittings have been built and placed, since the list is
    // sorted as it is filled.
    FillDrawList();

    StartDay();
    // ResetClockAndGenerators has zeroed these already. They are zeroed again after StartDay so
    // that nothing it may add counts towards the first day.
    mMeanSample = 0;
    mMeanCount = 0;
    mWalkOuts = 0;
    mCustomersServed = 0;
    mDayEarnings = 0;
    StopTutorial(false);
    // The week is advanced before it is prepared, and the play state is set after both, so
    // kPlayChallenge holds whatever StartDay or these calls left there.
    if (IsChallengeModeActive()) {
        AdvanceWeek();
        PrepareWeek();
        mPlayState = kPlayChallenge;
    }
    // The view starts at rest at the unscrolled end, with offset and target equal. The popups and
    // the HUD are updated after this, from the settled state.
    mViewOffset = TVec2();
    mScrollTarget = TVec2();
    mScrollTime = 0;
    mScrolling = false;
    UpdatePopups();
    UpdateHud();
    mCalendar.Load(*this);
    PrepareSeasonMusic();
}

// Puts counters, timers and the day's figures back to their starting values. It also takes one
// number from Rand, so moving the call among other draws changes what a given seed produces.
void ShopWorld::ResetClockAndGenerators() {
    mTicks = 0;
    mSaleCombo = 0;
    // Empty, not zero: no combo has a value yet.
    mSaleComboValue = std::nullopt;
    mSaleComboWindow = 8;
    mGoalBannerShown = mExpertBannerShown = false;
    mGoalBannerLevel = 1.0f;
    mChallengeLevel = ChallengeLevel::kNone;
    mCustomerSpeed = 1.0f;
    mSpawnIntervalFloor = 0.7f;
    mSpawnBonus = 0;
    mRetry = false;
    mItemsSoldToday = mMessesCleanedToday = mBiggestSaleToday = mDonationsToday = 0;
    mCustomersServed = mWalkOuts = mUnservedWalkOuts = mStorePetUses = mDeliveries = 0;
    mSpeedBonuses = mAgentBonuses = mKeeperItemUses = mMeanCount = 0;
    mMeanSample = 0;
    mDayEarnings = 0;
    mEscapeTimer = 0;
    mEscapeDelayMin = mEscapeDelayRange = -1;
    mCurrentEscapee = -1;
    mCheat = false;
    mBobPhase = mBobStep = mBlink = 0;
    mDoghouseFrame = mDoghouseStep = 0;
    mSpawnSequence = 2;
    mSpawnTimer = 0;
    mSpawnCount = 0;
    mSpawnInterval = 12.0f;
    // The first random event comes after 15 to 45: a draw of 0 gives 15, half of kRandMax gives
    // about 30, and kRandMax itself gives 45. The draw is turned into a float before the division,
    // which would otherwise nearly always give 0.
    mRandomEventTimer = 15.0f + 30.0f * float(Rand()) / float(tw::platform::kRandMax);
    mNextOfferCash = 500;
    mChallengeSeason = Season::kSpring;
}

// Idle loaded effects for the actors that come and go inside ticks (messes and their bubbles,
// customers' reactions, visitors, the fill stations); more are kept as actors give theirs back.
void ShopWorld::PreloadActorEffects() {
    const struct {
        const char* script;
        int count;
    } kPreloads[] = {
        {kSparkleScript, 4},
        {kBubblesScript, 6},
        {kAngryScript, 3},
        {kHeartsScript, 3},
        {kSmileysScript, 3},
        {"particles/ptcl_gravel_brown.lua", 1},
        {"particles/ptcl_gravel_purple.lua", 1},
        {"particles/ptcl_gravel_green.lua", 1},
        {"particles/ptcl_gravel_straw.lua", 1},
        {"particles/ptcl_water.lua", 1},
    };
    for (const auto& preload : kPreloads)
        mParticlePool->Preload(preload.script, preload.count);
}

void ShopWorld::LoadBackgrounds() {
    // For example, i = 3 loads the second carpet half with new_bg_mask_02, and i = 4 the first paw
    // half with new_bg_mask_01.
    for (int i = 0; i < 6; ++i)
        mFloorTextures[i] = TTexture::GetWithAlphaMask(
            TString(kFloorHalves[i]), TString(i % 2 == 0 ? "floors/new_bg_mask_01" : "floors/new_bg_mask_02"));
    for (int season = 0; season < kSeasonCount; ++season) {
        const char* word = kSeasonWords[season];
        mFrontScenes[season] = mAssets.GetTexture(TString::Format("backgrounds/front_scene_%s.png", word));
        mScenes[season] = mAssets.GetTexture(TString::Format("backgrounds/scene_%s.png", word));
        mSceneMasks[season] = mAssets.GetTexture(TString::Format("backgrounds/scene_%s_mask.png", word));
    }
    // Unlike the scenes, the door has two pictures and not one for each season: index 0 is shared
    // between seasons and index 1 is for winter. A season number must not be used as the index
    // here.
    mDoorFrames[0] = mAssets.GetTexture(TString("backgrounds/door_multiseason.png"));
    mDoorFrames[1] = mAssets.GetTexture(TString("backgrounds/door_winter.png"));
    mDoorLayer = mAssets.GetTexture(TString("backgrounds/door_layer.png"));
    mDoorClosedSign = mAssets.GetTexture(TString("images/closed.png"));
    mDoorAnim = TAnimatedTexture::Get(TString("doors/door.anm"));
    mGlassDoorAnim = TAnimatedTexture::Get(TString("doors/glass_door.anm"));
    for (int i = 0; i < 8; ++i)
        mDecals[i] = mAssets.GetTexture(TString(kDecals[i]));
    // Each entry gets a system of its own, so no two share particles. Assigning the new pointer
    // lets go of the one held before.
    for (std::shared_ptr<TLuaParticleSystem>& leaves : mLeaves) {
        leaves = std::make_shared<TLuaParticleSystem>();
        leaves->Reset();
        leaves->Load("particles/ptcl_leaves.lua");
    }
}

void ShopWorld::CreateScenery() {
    for (const Scenery& s : kScenery) {
        mScenery[s.index] = FRActor(this, TString(s.image), false);
        mScenery[s.index].CenterOnSprite();
        // The counter is the one piece in the table that gets a placement with a cell, for now 0,
        // 0. Its real cell and its footprint size come from PlaceFixedFittings.
        if (s.index == kSceneryCounter)
            mScenery[s.index].SetPlacement(s.x, s.y, 0, 0);
        else
            mScenery[s.index].SetPosition(s.x, s.y);
    }
    for (int i = 0; i < 3; ++i)
        mDoghouseImages[i] = mAssets.GetTexture(TString::Format("backgrounds/doghouse%d.png", i));
    // No position is given here, unlike the scenery in the table. Build asks for the doghouse's
    // anchors only after the shop layout has been loaded.
    mScenery[kSceneryDoghouse] = FRActor(this, TString("backgrounds/doghouse0.png"), false);
    mScenery[kSceneryDoghouse].CenterOnSprite();
}

void ShopWorld::CreateFittings() {
    // The loop counts on the supplies with a tool being numbered from 0 without gaps, kitty litter
    // last. Tools are stored by slot and not by supply number, so kToolSlotOfSupply must give each
    // of them a different slot.
    for (int kind = 0; kind <= kSupplyKittyLitter; ++kind) {
        FRTool& tool = mTools[kToolSlotOfSupply[kind]];
        tool = FRTool(kind, this);
        tool.CenterOnSprite();
        const float scale = kind == kSupplyNewspaper                                  ? 0.5f
                            : (kind == kSupplyKittyLitter || kind == kSupplyShavings) ? 0.6f
                                                                                      : 1.0f;
        // A tool at full size is left alone, and so is one without a sprite. The tool was built
        // just above, so its scale is applied once however often this method runs.
        if (scale != 1.0f && tool.GetSprite())
            tool.GetSprite()->mParams.mTransform.Scale(scale);
    }
    for (int i = 0; i < kCageSlotCount; ++i)
        mCages[i] = FRPetCage(this, kCageArgs[i].kind, kCageArgs[i].food, kCageArgs[i].cleaning);
    // The stand is built before the loop because it is given pointers to the accessories:
    // assigning a new stand afterwards would lose them. Each accessory is likewise built in its
    // member before its address is handed over.
    mAccessoryStand = FRAccessoryStand(this);
    for (AccessoryType type : kAccessoryTypes) {
        const int slot = Number(type);
        mAccessories[slot] = FRPetAccessory(this, type);
        mAccessoryStand.SetAccessory(slot, &mAccessories[slot]);
    }
    mBowlDispenser = FRBowlDispenser(this);
    mGravelDispenser = FRGravelDispenser(this);
    mWaterDispenser = FRWaterDispenser(this);
    for (FRBowl& bowl : mBowls) {
        bowl = FRBowl(this);
        bowl.SetPlace(BowlPlace::kLoose);
    }
    mVetStation = FRVetStation(this);
}

// Fills the cages for sale pets whether or not the shop owns them, so a cage bought later already
// has its pets assigned. Only the fish tank, its supplies, the cash register and three colours of
// fish are really in stock. The puppy and kitten pens are left out, as they take adoptable pets
// through AddPet.
void ShopWorld::StockStartingShop() {
    auto pet = [&](PetSpecies species, PetColour colour) -> FRSalePet& {
        return mSalePets[SalePetIndex(species, colour)];
    };
    using enum PetColour;
    struct CagePets {
        int cage;
        PetSpecies species;
        // The colours behind this list live as long as the array start below, and no longer. A
        // copy of a row kept after the method returns would point at nothing.
        std::initializer_list<PetColour> colours;
    };
    // Several tanks name the same fish record: red is in both the plain and the ultra tank. The
    // count belongs to the record, so those tanks share one stock and not one each. The order of
    // the colours is the order of the slots.
    const CagePets start[] = {{kCageSlotFishTank, PetSpecies::kFish, {kRed, kGreen, kBlue}},
                              {kCageSlotExoticFishTank, PetSpecies::kFish, {kRainbow, kYellow}},
                              {kCageSlotUltraFishTank, PetSpecies::kFish, {kRed, kYellow, kGreen, kBlue, kRainbow}},
                              {kCageSlotBirdCage, PetSpecies::kBird, {kRed, kBlue}},
                              {kCageSlotExoticBirdCage, PetSpecies::kBird, {kRed, kYellow, kBlue, kRainbow}},
                              {kCageSlotHedgehogPen, PetSpecies::kHedgehog, {kRed, kGreen, kBlue}},
                              {kCageSlotHamsterPen, PetSpecies::kHamster, {kRed, kGreen, kBlue}},
                              {kCageSlotRabbitPen, PetSpecies::kRabbit, {kRed, kGreen, kBlue}}};
    for (const CagePets& c : start) {
        // Unused slots stay null because SetPets takes five pointers: the bird cage passes red,
        // blue and three nulls, with count at 2. A colour list longer than kSlots would write past
        // the array.
        FRSalePet* slots[FRPetCage::kSlots] = {};
        int count = 0;
        for (PetColour colour : c.colours)
            slots[count++] = &pet(c.species, colour);
        FRPetCage& cage = mCages[c.cage];
        cage.SetPets(slots[0], slots[1], slots[2], slots[3], slots[4]);
        // The link goes both ways: the cage has been told its pets, and now each pet is told its
        // cage and the same slot number. Both sides must agree, and the null slots are passed
        // over.
        for (int slot = 0; slot < count; ++slot)
            slots[slot]->PutInCage(&cage, slot);
    }
    // One each of the two supplies that kCageArgs names for the fish tank, the only cage owned at
    // the start.
    SetSupplyCount(kSupplyFishFood, 1, false);
    SetSupplyCount(kSupplyVacuumPump, 1, false);
    SetUpgradeFlag(kUpgradeFishTank, true, false);
    SetUpgradeFlag(kUpgradeCashRegister, true, false);
    for (PetColour colour : {kRed, kGreen, kBlue})
        pet(PetSpecies::kFish, colour).SetCount(5);
}

// Runs after StockStartingShop and depends on it: the sale pets counted here were put in their
// cages there. The ultra fish tank is not among the upgrades granted.
void ShopWorld::StockChallengeShop() {
    for (UpgradeId id : {kUpgradeWaterStation, kUpgradeGravelStation, kUpgradeExoticFishTank, kUpgradeBirdCage,
                         kUpgradeExoticBirdCage, kUpgradeHamsterPen, kUpgradePuppyPen, kUpgradeKittyPen,
                         kUpgradeHedgehogPen, kUpgradeRabbitPen, kUpgradePegboard, kUpgradeVetStation})
        SetUpgradeFlag(id, true, false);
    SetUpgradeFlag(kUpgradeSpeed, false, false);
    auto pet = [&](PetSpecies species, PetColour colour) -> FRSalePet& {
        return mSalePets[SalePetIndex(species, colour)];
    };
    using enum PetColour;
    for (PetColour colour : {kRed, kGreen, kBlue, kYellow, kRainbow})
        pet(PetSpecies::kFish, colour).SetCount(3);
    // There is no green among the birds, because neither bird cage has a green one assigned.
    for (PetColour colour : {kRed, kBlue, kYellow, kRainbow})
        pet(PetSpecies::kBird, colour).SetCount(3);
    for (PetSpecies species : {PetSpecies::kHamster, PetSpecies::kRabbit, PetSpecies::kHedgehog})
        for (PetColour colour : {kRed, kGreen, kBlue})
            pet(species, colour).SetCount(3);
    for (FRPetAccessory& accessory : mAccessories)
        accessory.SetStock(5);
    // Only the first ten adoptable pets are tried, so kAdoptablePetCount must not fall below ten.
    // One that is neither puppy nor kitten has no pen and is passed over.
    for (int i = 0; i < 10; ++i) {
        FRAdoptablePet& adoptable = mAdoptablePets[size_t(i)];
        FRPetCage* pen = adoptable.GetSpecies() == PetSpecies::kPuppy    ? &mCages[kCageSlotPuppyPen]
                         : adoptable.GetSpecies() == PetSpecies::kKitten ? &mCages[kCageSlotKittyPen]
                                                       : nullptr;
        if (!pen)
            continue;
        // A negative slot means the pen did not take the pet. Its count and state are then left
        // untouched, so only a pet that really sits in a pen is marked as being in the store.
        const int slot = pen->AddPet(&adoptable);
        if (slot < 0)
            continue;
        adoptable.SetCount(1);
        adoptable.SetAdoptState(AdoptState::kStore);
        adoptable.PutInCage(pen, slot);
    }
    // Called once, after the last flag is set, so the effects are worked out from the full set of
    // upgrades.
    ApplyUpgradeEffects();
}

void ShopWorld::LoadOverlays() {
    for (const OverlayFile& overlay : kOverlayFiles)
        mOverlays[overlay.overlay] = mAssets.GetTexture(TString(overlay.file));
    mDirtTexture = mOverlays[FloorOverlay::kDirt];
    mFeederImages = FeederImages(this);
    // A cursor is first shown by a mouse move over the floor; decoding its picture there cost more
    // than the move's pick. The five are small: decoded now.
    for (int i = 0; i < 5; ++i) {
        mCursors[i] = TTexture::GetSimple(TString(kCursors[i]));
        // The answer is not used: the call is made because it decodes the picture, which the
        // deferral opened in Build would otherwise put off. A cursor that did not load is null and
        // is skipped.
        if (mCursors[i])
            mCursors[i]->GetData()->HasSurface();
    }
    for (int i = 0; i < 4; ++i)
        mSaleSounds[i] = TSound::Get(TString(kSaleJingles[i]), true, kEffectsGroup);
}

// Emptied first, so filling it again lists no actor twice. The fixed fittings are added and sorted
// on their own, then the actors that walk about are added and the whole list is sorted. The casts
// give the braced lists one common pointer type.
void ShopWorld::FillDrawList() {
    mDrawList.clear();
    for (FRActor* actor :
         {static_cast<FRActor*>(&mScenery[kSceneryCounter]), static_cast<FRActor*>(&mBowlDispenser),
          static_cast<FRActor*>(&mWaterDispenser), static_cast<FRActor*>(&mGravelDispenser),
          static_cast<FRActor*>(&mCages[kCageSlotHedgehogPen]), static_cast<FRActor*>(&mCages[kCageSlotHamsterPen])})
        AddToDrawList(actor);
    SortDrawList();
    for (FRActor* actor : {static_cast<FRActor*>(&mKeeper), static_cast<FRActor*>(&mStorePet),
                           static_cast<FRActor*>(&mCleanBot), static_cast<FRActor*>(&mAntagonist),
                           static_cast<FRActor*>(&mCelebrity)})
        AddToDrawList(actor);
    SortDrawList();
}

// Places the fittings whether or not they are owned; ownership counts only when RebuildObstacles
// marks the floor.
void ShopWorld::PlaceFixedFittings() {
    struct Fixed {
        FRActor* actor;
        float x, y;
        int cellX, cellY, useX, useY, width, height;
    };
    // Each footprint is the floor under its picture, and no two share a cell: the depth that orders
    // the drawing is the footprint's, and the keeper walks around it. A row: the picture's x, y;
    // the footprint's first cell; the cell the keeper uses it from; the footprint's width, height.
    const Fixed fixed[] = {
        {&mCages[kCageSlotBirdCage], 921, 537, 7, 12, 7, 13, 3, 2},
        {&mCages[kCageSlotExoticBirdCage], 933, 531, 7, 12, 6, 13, 5, 2},
        {&mCages[kCageSlotPuppyPen], 528.5f, 632, 12, 10, 11, 10, 3, 2},
        {&mCages[kCageSlotKittyPen], 303.5f, 632, 15, 8, 14, 8, 2, 2},
        {&mCages[kCageSlotHedgehogPen], 703.5f, 462, 6, 7, 5, 7, 2, 2},
        {&mCages[kCageSlotHamsterPen], 503.5f, 530, 10, 7, 9, 8, 2, 2},
        {&mAccessoryStand, 785, 254, 3, 5, 2, 3, 1, 4},
        // The bowl dispenser stands right of the fish tank's front, on the rug's corner, its picture
        // a little low on its cells: straight before the tank its shelf and bowls stood over the
        // tank's lower half, and here its bowls would touch the tank's lower right corner.
        {&mBowlDispenser, 328.5f, 472, 10, 4, 9, 3, 2, 1},
        {&mGravelDispenser, 428.5f, 428, 8, 4, 7, 4, 2, 1},
        {&mWaterDispenser, 528.5f, 428, 7, 5, 6, 5, 1, 1},
        // The hamster pen stands on the rug before the dispensers, the vet station beside it
        // before the hedgehog pen, at the parrot counter's end: whole on the screen below the
        // HUD in every view, and over no pen. The front row has no room for it.
        {&mVetStation, 705, 541, 8, 9, 7, 9, 2, 2},
        {&mScenery[kSceneryCounter], 560.887f, 343, 3, 1, 3, 2, 4, 2},
        {&mScenery[kSceneryMidParrotCounter], 932, 594, 7, 12, 6, 13, 5, 2},
    };
    // The hedgehog pen, for one, has its picture at 703.5, 462, its footprint starting at cell 6,
    // 7 and measuring 2 by 2, and is used from cell 5, 7.
    for (const Fixed& f : fixed) {
        f.actor->SetFootprintPlacement(f.x, f.y, f.cellX, f.cellY);
        f.actor->SetCell(f.useX, f.useY);
        f.actor->SetFootprintSize(f.width, f.height);
    }
    // Must come after the loop, as the stamping needs the cells and sizes just set.
    RebuildObstacles();
}

// Works out the blocked floor afresh: old marks are cleared, the base layout is read, and the
// footprints go on top. Without the clearing, a fitting that has moved would go on blocking its
// old cells. Upgrades are read at the time of the call, so the marks are out of date once an
// upgrade with a footprint changes, until this runs again.
void ShopWorld::RebuildObstacles() {
    mFloor.ClearMarks();
    mFloor.LoadLayout("layouts/obstacle_base.lay");
    mScenery[kSceneryCounter].StampFootprint(mFloor, 2);
    mScenery[kSceneryMidParrotCounter].StampFootprint(mFloor, 2);
    // Both bird cages start at cell 7, 12, so at most one is stamped. The exotic cage wins when
    // both are owned, as after StockChallengeShop.
    if (HasUpgrade(kUpgradeExoticBirdCage))
        mCages[kCageSlotExoticBirdCage].StampFootprint(mFloor, 2);
    else if (HasUpgrade(kUpgradeBirdCage))
        mCages[kCageSlotBirdCage].StampFootprint(mFloor, 2);
    if (HasUpgrade(kUpgradePuppyPen))
        mCages[kCageSlotPuppyPen].StampFootprint(mFloor, 0);
    if (HasUpgrade(kUpgradeKittyPen))
        mCages[kCageSlotKittyPen].StampFootprint(mFloor, 0);
    if (HasUpgrade(kUpgradeHedgehogPen))
        mCages[kCageSlotHedgehogPen].StampFootprint(mFloor, 1);
    if (HasUpgrade(kUpgradeHamsterPen))
        mCages[kCageSlotHamsterPen].StampFootprint(mFloor, 1);
    // The bowl dispenser has no upgrade of its own: it comes with the water station, so the two
    // are stamped together.
    if (HasUpgrade(kUpgradeWaterStation)) {
        mBowlDispenser.StampFootprint(mFloor, 1);
        mWaterDispenser.StampFootprint(mFloor, 1);
    }
    if (HasUpgrade(kUpgradeGravelStation))
        mGravelDispenser.StampFootprint(mFloor, 1);
    if (HasUpgrade(kUpgradePegboard))
        mAccessoryStand.StampFootprint(mFloor, 0);
    if (HasUpgrade(kUpgradeVetStation))
        mVetStation.StampFootprint(mFloor, 1);
}
