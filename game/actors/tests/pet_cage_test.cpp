// Cages: how their pets use up food, reserve and cleanliness, feeding and cleaning, the award
// effects, what the player may do with them, their click areas, auras and the order of their
// drawn layers, and the gauge pictures' blending.
#include "game/actors/pet_cage.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/actors/feeder_images.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/upgrade_image.h"

#include <initializer_list>

namespace {

// Pixels are compared with these values exactly, so each layer in a drawing test gets a colour of
// its own and the value read back tells which layer ended up on top.
constexpr uint32_t kRed = 0xFFC81E1E, kGreen = 0xFF1EC81E, kBlue = 0xFF1E1EC8, kWhite = 0xFFF0F0F0,
                   kGrey = 0xFF787878, kYellow = 0xFFC8C81E;

// Food and cleaning supplies of each kind, as the world builds them.
struct Supplies {
    int food, clean;
};
// Cage passes this pair to the constructor, and it decides which supplies the cage accepts.
// Hedgehogs share the kittens' food but the small pets' shavings; the tanks all fall to the
// default.
Supplies SuppliesOf(UpgradeId kind) {
    switch (kind) {
    case kUpgradeBirdCage:
    case kUpgradeExoticBirdCage: return {kSupplyBirdSeed, kSupplyNewspaper};
    case kUpgradePuppyPen: return {kSupplyDogFood, kSupplyNewspaper};
    case kUpgradeKittyPen: return {kSupplyCatFood, kSupplyKittyLitter};
    case kUpgradeHedgehogPen: return {kSupplyCatFood, kSupplyShavings};
    case kUpgradeHamsterPen:
    case kUpgradeRabbitPen: return {kSupplySmallFood, kSupplyShavings};
    default: return {kSupplyFishFood, kSupplyVacuumPump};
    }
}

}  // namespace

// Builds the pieces a cage test needs, in a fixed order: Own sets the upgrades, Cage registers a
// picture and builds a cage on it, and Pet hands out pets from the fixture's own array for AddPet.
// Ticks then advances the world's clock together with the cage, and Frame draws it over black so
// that Pixel can read the result. Upgrades, supplies and the pet count last for the whole test, so
// tests that loop over cases reset what they change.
class PetCageTest : public WorldTest {
protected:
    // An opaque picture of one colour (ARGB), known to the world's assets under `name` with and
    // without ".png"; its left half clear when asked.
    std::shared_ptr<TTexture> Solid(const std::string& name, int width, int height, uint32_t argb,
                                    bool clearLeftHalf = false) {
        PngFixture f;
        f.width = width;
        f.height = height;
        // PNG colour type 6 is red, green, blue and alpha, so the samples below leave the ARGB
        // order: 0xFFC81E1E goes in as 200, 30, 30, 255. The alpha byte of `argb` is ignored; only
        // clearLeftHalf decides it, and at a width of 300 columns 0 to 149 become clear.
        f.colourType = 6;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                f.samples.insert(f.samples.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                                                   uint8_t(clearLeftHalf && x < width / 2 ? 0 : 255)});
        WriteFile("assets/" + name + ".png", MakePng(f));
        // The file has to be on disk before the folder is scanned, and the scan comes before
        // TTexture::Get asks for the picture by name.
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        std::shared_ptr<TTexture> texture = TTexture::Get((name + ".png").c_str());
        mWorld->mAssets.AddAsset(name.c_str(), texture);
        mWorld->mAssets.AddAsset((name + ".png").c_str(), texture);
        return texture;
    }
    // Sets the named entries to 1 and leaves the others as they were. A loop over cases therefore
    // calls mProgress.Clear() first, or the upgrades of one case would carry over into the next.
    void Own(std::initializer_list<UpgradeId> upgrades, std::initializer_list<int> supplies = {}) {
        for (UpgradeId id : upgrades)
            mWorld->mProgress.Upgrade(id) = 1;
        for (int kind : supplies)
            mWorld->mProgress.Supply(kind) = 1;
    }
    // A cage of a kind with a grey 300 x 200 picture standing on (400, 400).
    FRPetCage Cage(UpgradeId kind, bool clearLeftHalf = false) {
        // Registered before the cage is built, under the name the kind's image goes by. With its
        // foot centred on (400, 400), the picture covers x from 250 to 550 and y from 200 to 400,
        // the base of the pixel positions in the tests.
        Solid(UpgradeImageName(kind).CStr(), 300, 200, kGrey, clearLeftHalf);
        const Supplies s = SuppliesOf(kind);
        FRPetCage cage(mWorld.get(), kind, s.food, s.clean);
        cage.SetPosition(400, 400);
        // Has to follow SetPosition, since the overlays are placed from where the cage stands.
        cage.PlaceOverlays();
        return cage;
    }
    // Returns a reference into mPets, so the pointer given to AddPet stays good after the call.
    // The array holds eight: a test that loops over cases sets mPetCount back to 0, which is fine
    // because the cage of the previous case is gone by then.
    FRSalePet& Pet(PetSpecies species, int count) {
        FRSalePet& pet = mPets[mPetCount++];
        pet = FRSalePet(species, PetColour::kRed, mWorld.get());
        pet.SetCount(count);
        return pet;
    }
    void Ticks(FRPetCage& cage, int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so successive updates see successive ticks, as
            // anything timed by mTicks needs.
            ++mWorld->mTicks;
            cage.Update();
        }
    }
    void Frame(FRPetCage& cage) {
        ASSERT_TRUE(DrawOverBlack([&] { cage.Draw(); }));
    }

    FRSalePet mPets[8];
    int mPetCount = 0;
};

// Levels start at 1000 and fall by a rate per pet and tick. Five fish lose 20 food in 100 ticks,
// 0.04 a fish each tick, and 7.5 cleanliness, 0.015 a fish. Super fish food halves the first to
// 10, snails the second to 3.75.
TEST_F(PetCageTest, PetsUseUpFoodAndCleanlinessBySpeciesAndUpgrades) {
    struct Case {
        const char* what;
        UpgradeId kind;
        PetSpecies species;
        // Minus 3 stands for three reserved pets; they sit in the cage but use up nothing.
        int count;
        std::initializer_list<UpgradeId> upgrades;
        std::initializer_list<int> supplies;
        float food, reserve, clean;  // after 100 ticks
    };
    const Case cases[] = {
        {"a puppy", kUpgradePuppyPen, PetSpecies::kPuppy, 1, {kUpgradePuppyPen}, {}, 993, 1000, 997.5f},
        {"five fish", kUpgradeFishTank, PetSpecies::kFish, 5, {kUpgradeFishTank}, {}, 980, 1000, 992.5f},
        {"super fish food halves the fish's food",
         kUpgradeFishTank,
         PetSpecies::kFish,
         5,
         {kUpgradeFishTank},
         {kSupplySuperFishFood},
         990,
         1000,
         992.5f},
        {"snails halve the fish's dirt",
         kUpgradeFishTank,
         PetSpecies::kFish,
         5,
         {kUpgradeFishTank, kUpgradeSnails},
         {},
         980,
         1000,
         996.25f},
        {"super fish food is for fish only",
         kUpgradeBirdCage,
         PetSpecies::kBird,
         2,
         {kUpgradeBirdCage},
         {kSupplySuperFishFood},
         993,
         1000,
         995},
        {"the ultra tank keeps itself",
         kUpgradeUltraFishTank,
         PetSpecies::kFish,
         5,
         {kUpgradeUltraFishTank},
         {},
         1000,
         1000,
         1000},
        {"the auto-feeder's reserve goes first",
         kUpgradePuppyPen,
         PetSpecies::kPuppy,
         1,
         {kUpgradePuppyPen, kUpgradePuppyAutoFeeder},
         {},
         1000,
         993,
         997.5f},
        {"the ultrafeeder never empties",
         kUpgradePuppyPen,
         PetSpecies::kPuppy,
         1,
         {kUpgradePuppyPen, kUpgradePuppyUltraFeeder},
         {},
         1000,
         1000,
         997.5f},
        {"a kitten", kUpgradeKittyPen, PetSpecies::kKitten, 1, {kUpgradeKittyPen}, {}, 995, 1000, 998},
        {"self cleaning litter",
         kUpgradeKittyPen,
         PetSpecies::kKitten,
         1,
         {kUpgradeKittyPen, kUpgradeSelfCleaningLitter},
         {},
         995,
         1000,
         1000},
        {"three hamsters", kUpgradeHamsterPen, PetSpecies::kHamster, 3, {kUpgradeHamsterPen}, {}, 992.5f, 1000, 997},
        {"two rabbits", kUpgradeRabbitPen, PetSpecies::kRabbit, 2, {kUpgradeRabbitPen}, {}, 991, 1000, 996},
        {"a hedgehog", kUpgradeHedgehogPen, PetSpecies::kHedgehog, 1, {kUpgradeHedgehogPen}, {}, 996, 1000, 998},
        {"reserved pets do not eat",
         kUpgradeHamsterPen,
         PetSpecies::kHamster,
         -3,
         {kUpgradeHamsterPen},
         {},
         1000,
         1000,
         1000},
    };
    for (const Case& c : cases) {
        mWorld->mProgress.Clear();
        Own(c.upgrades, c.supplies);
        // There are more cases than pets in mPets, so the slots are used again for each case.
        mPetCount = 0;
        FRPetCage cage = Cage(c.kind);
        ASSERT_EQ(cage.AddPet(&Pet(c.species, c.count)), 0) << c.what;
        Ticks(cage, 100);
        // A hundred float subtractions add up small rounding errors, hence the tolerance instead
        // of an exact comparison.
        EXPECT_NEAR(cage.GetFood(), c.food, 0.01f) << c.what;
        EXPECT_NEAR(cage.GetReserve(), c.reserve, 0.01f) << c.what;
        EXPECT_NEAR(cage.GetCleanliness(), c.clean, 0.01f) << c.what;
    }
}

TEST_F(PetCageTest, TheReserveEmptiesBeforeTheBowlAndNeverSpillsIntoIt) {
    Own({kUpgradePuppyPen, kUpgradePuppyAutoFeeder});
    FRPetCage cage = Cage(kUpgradePuppyPen);
    cage.AddPet(&Pet(PetSpecies::kPuppy, 1));
    // With the auto-feeder, bowl and reserve together hold 2000, and 0.5001 of that is 1000.2: the
    // bowl takes 1000 and the feeder the last 0.2.
    cage.SetFood(0.5001f);  // a full bowl and 0.2 in the feeder
    ASSERT_NEAR(cage.GetReserve(), 0.2f, 1e-3f);
    // A puppy eats 0.07 a tick, so two ticks take 0.14 from the reserve and leave 0.06.
    Ticks(cage, 2);
    EXPECT_NEAR(cage.GetReserve(), 0.06f, 1e-3f);
    EXPECT_EQ(cage.GetFood(), 1000.0f);
    // This tick wants 0.07 but finds 0.06. The missing 0.01 is dropped, so the bowl is first
    // touched one tick later, when it falls to 999.93.
    Ticks(cage, 1);
    EXPECT_EQ(cage.GetReserve(), 0.0f) << "a decay larger than the level empties it";
    EXPECT_EQ(cage.GetFood(), 1000.0f) << "the rest of that tick's decay is not taken from the bowl";
    Ticks(cage, 1);
    EXPECT_NEAR(cage.GetFood(), 999.93f, 1e-3f);
    EXPECT_NEAR(cage.GetFoodTotal(), 999.93f, 1e-3f);

    // 0.00001 of 2000 is 0.02, less than one tick's 0.07, so a subtraction without a floor would
    // leave -0.05.
    cage.SetFood(0.00001f);  // 0.02 in the bowl, nothing in the feeder
    Ticks(cage, 1);
    EXPECT_EQ(cage.GetFood(), 0.0f) << "levels stop at 0";
    EXPECT_FALSE(cage.IsFedAndClean());
    EXPECT_TRUE(cage.NeedsCareSoon());
}

// The fraction is of 2000 with the auto-feeder and of 1000 without. 0.75 makes 1500, split into
// 1000 and 500; 0.25 makes 500, all in the bowl. Without the feeder 0.3 makes 300, and the
// untouched reserve of 1000 does not count towards the total.
TEST_F(PetCageTest, SetFoodFillsTheBowlBeforeTheFeeder) {
    struct Case {
        bool autoFeeder;
        float fraction, food, reserve;
    };
    const Case cases[] = {
        {true, 0.5f, 1000, 0},   {true, 0.75f, 1000, 500}, {true, 0.25f, 500, 0},
        {true, 1.0f, 1000, 1000}, {false, 0.3f, 300, 1000},  // without the feeder the reserve stays
    };
    for (const Case& c : cases) {
        mWorld->mProgress.Clear();
        Own({kUpgradePuppyPen});
        if (c.autoFeeder)
            Own({kUpgradePuppyAutoFeeder});
        FRPetCage cage = Cage(kUpgradePuppyPen);
        cage.SetFood(c.fraction);
        EXPECT_FLOAT_EQ(cage.GetFood(), c.food) << c.fraction;
        EXPECT_FLOAT_EQ(cage.GetReserve(), c.reserve) << c.fraction;
        EXPECT_FLOAT_EQ(cage.GetFoodTotal(), c.autoFeeder ? c.food + c.reserve : c.food) << c.fraction;
    }
    FRPetCage cage = Cage(kUpgradePuppyPen);
    cage.SetCleanliness(0.25f);
    EXPECT_FLOAT_EQ(cage.GetCleanliness(), 250.0f);
}

// Sparkles reward care that was needed and leaves nothing wanting. Feeding at 0.5 was not needed,
// and cleaning a cage whose food is still at 0.1 leaves it hungry, so neither sparkles. Silent
// care fills the levels just the same and only leaves out the show.
TEST_F(PetCageTest, FeedingOrCleaningANeedyCageSparklesUnlessSilent) {
    Own({kUpgradeBirdCage});
    struct Case {
        const char* what;
        float food, clean;
        bool byFeeding, silent, sparkles;
    };
    const Case cases[] = {
        {"fed while low", 0.1f, 1, true, false, true},
        {"fed while well", 0.5f, 1, true, false, false},
        {"fed at the day's start", 0.1f, 1, true, true, false},
        {"cleaned while dirty", 1, 0.0f, false, false, true},
        {"cleaned but still hungry", 0.1f, 0.0f, false, false, false},
    };
    for (const Case& c : cases) {
        // A new cage for each case, so sparkles started by one case cannot be mistaken for those
        // of the next.
        FRPetCage cage = Cage(kUpgradeBirdCage);
        cage.SetFood(c.food);
        cage.SetCleanliness(c.clean);
        if (c.byFeeding)
            cage.Feed(c.silent);
        else
            cage.Clean(c.silent);
        EXPECT_EQ(cage.IsSparkling(), c.sparkles) << c.what;
        EXPECT_EQ(cage.IsBlinking(), false) << c.what << ": the cage itself does not blink";
        if (c.byFeeding) {
            EXPECT_EQ(cage.GetFood(), 1000.0f) << c.what;
            EXPECT_EQ(cage.GetReserve(), 1000.0f) << c.what;
        } else {
            EXPECT_EQ(cage.GetCleanliness(), 1000.0f) << c.what;
        }
    }
}

// The three cages are equally needy; only the kind decides whether a cry is heard, so the pens'
// silence is a rule and not a lack of need.
TEST_F(PetCageTest, ANeedyCageCriesNowAndThenButThePensNever) {
    SoundRig rig;
    struct Case {
        const char* what;
        UpgradeId kind;
        PetSpecies species;
        const char* cry;
        bool cries;
    };
    const Case cases[] = {
        {"the hamster cage", kUpgradeHamsterPen, PetSpecies::kHamster, "audio/sfx/hamster_cry.ogg", true},
        {"the puppy pen", kUpgradePuppyPen, PetSpecies::kPuppy, "audio/sfx/puppy_cry.ogg", false},
        {"the kitty pen", kUpgradeKittyPen, PetSpecies::kKitten, "audio/sfx/kitten_cry.ogg", false},
    };
    for (const Case& c : cases) {
        mWorld->mProgress.Clear();
        Own({c.kind});
        CopyAsset(c.cry);
        mPetCount = 0;
        FRPetCage cage = Cage(c.kind);
        ASSERT_EQ(cage.AddPet(&Pet(c.species, 1)), 0) << c.what;
        // Sets the level to 100. A hamster dirties 0.01 a tick, so 1000 ticks take it to 90 and
        // the cage stays needy throughout.
        cage.SetCleanliness(0.1f);
        ASSERT_TRUE(cage.NeedsCareSoon()) << c.what;
        // With independent draws the chance of no cry at all is 0.99 to the power 1000, about
        // 0.00004, so the hamster case fails by bad luck very rarely.
        Ticks(cage, 1000);  // about ten cries at one chance in a hundred a tick
        EXPECT_EQ(TSound::Get(TString(c.cry), true, 1000)->StopAll(), c.cries) << c.what;
    }
}

TEST_F(PetCageTest, AwardEffectsCountDownAndFadeTheGaugeIn) {
    Own({kUpgradeBirdCage});
    FRPetCage cage = Cage(kUpgradeBirdCage);
    cage.HideFeedGauge();
    EXPECT_TRUE(cage.IsFeedGaugeHidden());
    cage.StartFedEffect();
    cage.StartCleanEffect();
    EXPECT_FALSE(cage.IsFeedGaugeHidden()) << "the award shows the gauge again";
    EXPECT_TRUE(cage.IsSparkling());
    // The effect lasts exactly 60 ticks: after 59 it is still running, and the single call that
    // follows ends it.
    for (int i = 0; i < 59; ++i)
        cage.TickEffects();
    EXPECT_FALSE(cage.IsFedEffectDone());
    cage.TickEffects();
    EXPECT_TRUE(cage.IsFedEffectDone());
    EXPECT_TRUE(cage.IsCleanEffectDone());
    // The sparkles outlive the fed and clean effects. They are gone by tick 120, twice the
    // effects' length.
    for (int i = 0; i < 60; ++i)
        cage.TickEffects();
    EXPECT_FALSE(cage.IsSparkling()) << "the sparkles end after emitting and fading";

    cage.StartCleanEffect();
    // Stopping ends both the effect and its sparkles at once, with no fading ticks in between.
    cage.StopCleanEffect();
    EXPECT_TRUE(cage.IsCleanEffectDone());
    EXPECT_FALSE(cage.IsSparkling());

    // An award's blink runs out with the effects, and the aura follows the cage when it moves.
    cage.StartSparkles();
    for (int i = 0; i < 60; ++i)
        cage.TickEffects();
    EXPECT_FALSE(cage.IsBlinking());
    EXPECT_EQ(cage.GetSprite()->mParams.mAlpha, 1.0f);
    cage.SetPosition(123, 456);
    // Moving the cage alone is not checked; the aura takes over the cage's place during
    // TickEffects. Row 2 of the transform holds the x and y that are compared.
    cage.TickEffects();
    EXPECT_EQ(cage.GetAura()->mParams.mTransform.m[2][0], cage.GetSprite()->mParams.mTransform.m[2][0]);
    EXPECT_EQ(cage.GetAura()->mParams.mTransform.m[2][1], cage.GetSprite()->mParams.mTransform.m[2][1]);
}

// A cage needs its own upgrade and must not have been replaced: the exotic bird cage replaces the
// bird cage, and the ultra tank replaces both other tanks. Owning the older cage as well does not
// disable the newer one.
TEST_F(PetCageTest, ReplacedCagesAreDisabled) {
    struct Case {
        UpgradeId kind;
        std::initializer_list<UpgradeId> owned;
        bool enabled;
    };
    const Case cases[] = {
        {kUpgradeBirdCage, {kUpgradeBirdCage}, true},
        {kUpgradeBirdCage, {kUpgradeBirdCage, kUpgradeExoticBirdCage}, false},
        {kUpgradeExoticBirdCage, {kUpgradeBirdCage, kUpgradeExoticBirdCage}, true},
        {kUpgradeFishTank, {kUpgradeFishTank}, true},
        {kUpgradeFishTank, {kUpgradeFishTank, kUpgradeUltraFishTank}, false},
        {kUpgradeExoticFishTank, {kUpgradeExoticFishTank, kUpgradeUltraFishTank}, false},
        {kUpgradeUltraFishTank, {kUpgradeUltraFishTank}, true},
        {kUpgradePuppyPen, {}, false},
    };
    for (const Case& c : cases) {
        mWorld->mProgress.Clear();
        Own(c.owned);
        FRPetCage cage = Cage(c.kind);
        EXPECT_EQ(cage.IsEnabled(), c.enabled) << Number(c.kind);
        EXPECT_EQ(cage.CanInteract(), false) << Number(c.kind) << ": nothing in hand";
    }
}

// The cage is new, with food and cleanliness at their full 1000, so its own supplies are taken
// even when nothing is missing.
TEST_F(PetCageTest, OnlyItsOwnSuppliesCanBeDroppedOnACage) {
    Own({kUpgradeKittyPen});
    FRPetCage cage = Cage(kUpgradeKittyPen);
    struct Case {
        const char* what;
        int supplyKind;  // -1: the mop
        bool interacts;
    };
    const Case cases[] = {{"cat food", kSupplyCatFood, true},
                          {"kitty litter", kSupplyKittyLitter, true},
                          {"bird seed", kSupplyBirdSeed, false},
                          {"the mop", -1, false}};
    for (const Case& c : cases) {
        // One tool slot serves for all the supplies; the kind given to FRTool is what the cage
        // looks at, not the slot the tool lies in.
        mWorld->mTools[kToolSlotFishFood] = FRTool(c.supplyKind, mWorld.get());
        mWorld->mMop = FRMop(mWorld.get());
        // The cast gives both branches of the conditional the common type FRActor*, without which
        // a tool pointer and a mop pointer would not mix.
        mWorld->mDragged =
            c.supplyKind >= 0 ? static_cast<FRActor*>(&mWorld->mTools[kToolSlotFishFood]) : &mWorld->mMop;
        EXPECT_EQ(cage.CanInteract(), c.interacts) << c.what;
    }
    // Cat food was accepted above, so once it is in hand again the lost upgrade is the sole reason
    // left for a refusal.
    mWorld->mTools[kToolSlotFishFood] = FRTool(kSupplyCatFood, mWorld.get());
    mWorld->mDragged = &mWorld->mTools[kToolSlotFishFood];
    mWorld->mProgress.Upgrade(kUpgradeKittyPen) = 0;
    EXPECT_FALSE(cage.CanInteract()) << "a pen not owned takes nothing";
    mWorld->mDragged = nullptr;
}

TEST_F(PetCageTest, ClickAreasByKind) {
    // The 300 x 200 picture covers (250, 200)-(550, 400); its left half is clear.
    struct Case {
        UpgradeId kind;
        TRect bounds;
        bool hitOnClearHalf;
    };
    // The bounds are the picture less a margin for the kind. The bird cage loses 42 at either side
    // and 20 at top and bottom: 250 + 42 = 292 and 550 - 42 = 508. The tanks keep the whole
    // picture.
    const Case cases[] = {
        {kUpgradeBirdCage, {292, 220, 508, 380}, false},      {kUpgradeExoticBirdCage, {280, 220, 550, 380}, true},
        {kUpgradeHamsterPen, {292, 220, 520, 380}, false},    {kUpgradeHedgehogPen, {292, 220, 520, 380}, false},
        {kUpgradeRabbitPen, {292, 220, 520, 380}, false},     {kUpgradePuppyPen, {280, 228, 535, 400}, true},
        {kUpgradeKittyPen, {250, 266, 550, 400}, true},       {kUpgradeFishTank, {250, 200, 550, 400}, false},
        {kUpgradeUltraFishTank, {250, 200, 550, 400}, false},
    };
    for (const Case& c : cases) {
        FRPetCage cage = Cage(c.kind, true);
        TRect r;
        cage.GetBounds(r);
        EXPECT_EQ(r.left, c.bounds.left) << Number(c.kind);
        EXPECT_EQ(r.top, c.bounds.top) << Number(c.kind);
        EXPECT_EQ(r.right, c.bounds.right) << Number(c.kind);
        EXPECT_EQ(r.bottom, c.bounds.bottom) << Number(c.kind);
        const DrawParams plain;
        // The point lies inside the bounds of every kind, but on the clear half. The exotic bird
        // cage, the puppy pen and the kitty pen take the click anyway, while the other kinds look
        // at the picture and let it through.
        EXPECT_EQ(cage.HitTest(TVec2(300, 300), plain, 128), c.hitOnClearHalf) << Number(c.kind);
        // For the bird cage x = 520 lies beyond its bounds, which end at 508, and still hits:
        // kinds that test the picture do not limit the click to GetBounds.
        EXPECT_TRUE(cage.HitTest(TVec2(520, 300), plain, 128)) << Number(c.kind);
        EXPECT_FALSE(cage.HitTest(TVec2(600, 300), plain, 128)) << Number(c.kind);
    }
}

// Neglect shows the aura by itself and hovering shows it for any cage; the colour tells them
// apart. Red is neglect alone, green is neglect under the mouse, white is a kept cage under the
// mouse.
TEST_F(PetCageTest, TheAuraWarnsOfNeglectAndGreetsTheHover) {
    Own({kUpgradeRabbitPen});
    FRPetCage cage = Cage(kUpgradeRabbitPen);
    struct Case {
        const char* what;
        float food;
        bool focus, shown;
        TVec4 colour;
    };
    const Case cases[] = {
        {"neglected", 0, false, true, {1, 0, 0, 1}},
        {"neglected under the mouse", 0, true, true, {0, 1, 0, 1}},
        {"kept under the mouse", 1, true, true, {1, 1, 1, 1}},
        {"kept", 1, false, false, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        cage.SetFood(c.food);
        mWorld->mFocusActor = c.focus ? &cage : nullptr;
        // Food level and focus are read during Update, so one tick is needed before the aura
        // reflects them. The cage has no pets, so that tick changes no level.
        Ticks(cage, 1);
        EXPECT_EQ(cage.GetAura()->IsVisible(), c.shown) << c.what;
        if (c.shown) {
            EXPECT_FALSE(cage.GetAura()->mParams.mColor.NotEquals(c.colour)) << c.what;
        }
    }
    // The cage is a local, so the world must not be left pointing at it once the test returns.
    mWorld->mFocusActor = nullptr;
}

TEST_F(PetCageTest, SnailsCrawlTheTankGlassAndNeedRoomToDoSo) {
    Own({kUpgradeFishTank, kUpgradeSnails});
    FRPetCage tank = Cage(kUpgradeFishTank);
    const int left = 250, bottom = 400;
    // Snails keep between 108 and 285 pixels from the left edge of a 300 pixel wide picture.
    EXPECT_EQ(tank.GetSnailLeft(), left + 108);
    EXPECT_EQ(tank.GetSnailRight(), left + 285);
    // Steps by hand instead of through Ticks so that the snails are checked after every single
    // update, not just at the end.
    for (int tick = 0; tick < 2000; ++tick) {
        ++mWorld->mTicks;
        tank.Update();
        for (int i = 0; i < 3; ++i) {
            const FRPetCage::Snail& s = tank.GetSnail(i);
            ASSERT_GE(s.x, left);
            ASSERT_LE(s.x, left + 300);
            // The glass slants: a snail rises 0.4 pixels for each pixel it moves right, cut to a
            // whole number. At x = 358, 108 from the left, int(43.2) = 43, so y is 357 plus the
            // snail's own jitter.
            ASSERT_EQ(s.y, s.jitter + bottom - int(float(s.x - left) * 0.4f));
        }
    }

    // A picture one pixel wide, or none at all, leaves no room: no snails, no division by zero.
    FRPetCage narrow = Cage(kUpgradeFishTank);
    narrow.GetSprite()->SetImage(Solid("images/dot", 1, 1, kGrey));
    FRPetCage bare = Cage(kUpgradeFishTank);
    bare.GetSprite()->SetImage(nullptr);
    for (FRPetCage* cage : {&narrow, &bare}) {
        // The pictures were swapped after Cage had placed the overlays, so the snails' limits have
        // to be worked out again from the new size before ticking.
        cage->PlaceOverlays();
        Ticks(*cage, 40);
        Frame(*cage);
    }
    EXPECT_EQ(narrow.GetSnailRight() - narrow.GetSnailLeft(), 0);
}

TEST_F(PetCageTest, LayersAreDrawnInTheOrderOfTheKind) {
    // Bowls blue, feeders yellow, foregrounds green over their right half, clean floors white,
    // pets red. One pet stands on the feeder's bowl, one in the foreground's half.
    for (const char* bowl : {"food/dogbowl_03", "food/catbowl_03", "food/fishfeeder_03", "food/sa_bowl_03"})
        Solid(bowl, 20, 20, kBlue);
    Solid("food/sa_feeder03", 20, 20, kYellow);
    Solid("food/cat_feeder03", 20, 20, kYellow);
    // The left half is clear, so the foreground covers x from 400 on and the left side still shows
    // what lies below it.
    for (const char* fg : {"cages/puppypen_fg", "cages/kittykage_fg", "cages/ultra_tank_fg", "cages/bunny_pen_fg",
                           "cages/hedge_cage_fg"})
        Solid(fg, 300, 200, kGreen, true);
    for (const char* clean : {"cages/puppypen_clean", "cages/kittykage_clean", "cages/hedge_cage_clean"})
        Solid(clean, 300, 200, kWhite);
    // Registered only to be absent from the result: the ultra tank expects grey on its floor, so a
    // yellow pixel would mean its dirt was drawn.
    Solid("cages/ultra_tank_mess", 300, 200, kYellow);
    const std::shared_ptr<TTexture> red = Solid("pets/red", 10, 10, kRed);
    // The member is given a temporary that then goes away: cages still reach the pictures.
    mWorld->mFeederImages = FeederImages(mWorld.get());

    struct Case {
        UpgradeId kind;
        std::initializer_list<UpgradeId> owned;
        uint32_t atBowl;   // the pet on the bowl, or the bowl over it
        uint32_t inFront;  // the pet under the foreground's half
        uint32_t floor;    // the left half of the pen's floor
        // An offset left at zero skips the feeder check; {-16, -32} looks for yellow 16 left of
        // the bowl and 32 above it.
        TVec2 feeder;      // where the feeder stands from the bowl, when one is owned
    };
    const Case cases[] = {
        {kUpgradePuppyPen, {kUpgradePuppyPen}, kRed, kGreen, kWhite, {}},  // dirt, feeder, pets, foreground
        {kUpgradeKittyPen, {kUpgradeKittyPen}, kBlue, kGreen, kWhite, {}},  // dirt, pets, feeder, foreground
        // pets, foreground: no gauge, no dirt
        {kUpgradeUltraFishTank, {kUpgradeUltraFishTank}, kRed, kGreen, kGrey, {}},
        {kUpgradeRabbitPen,
         {kUpgradeRabbitPen, kUpgradeRabbitAutoFeeder},
         kBlue,
         kGreen,
         kGrey,
         {-16, -32}},  // the rabbit pen's feeder stands left
        {kUpgradeHedgehogPen,
         {kUpgradeHedgehogPen, kUpgradeHedgehogAutoFeeder},
         kGreen,
         kGreen,
         kWhite,
         {}},  // its bowl stands behind the glass
    };
    for (const Case& c : cases) {
        mWorld->mProgress.Clear();
        Own(c.owned);
        mPetCount = 0;
        FRPetCage cage = Cage(c.kind);
        const TVec2 bowl = cage.GetFeederPoint();
        // Both pets are fish in every kind of cage, since the test is after the order of the
        // layers and swaps in a red picture anyway.
        FRSalePet& onBowl = Pet(PetSpecies::kFish, 1);
        FRSalePet& behindGlass = Pet(PetSpecies::kFish, 1);
        // Pets are drawn while they sit in their cage.
        onBowl.PutInCage(&cage, cage.AddPet(&onBowl));
        behindGlass.PutInCage(&cage, cage.AddPet(&behindGlass));
        onBowl.GetSprite()->SetImage(red);
        onBowl.SetPosition(bowl.x, bowl.y);
        behindGlass.GetSprite()->SetImage(red);
        // Inside the right half of the picture, where the foreground is opaque, so green here
        // means the foreground was drawn after the pets.
        behindGlass.SetPosition(500, 300);
        if (c.kind == kUpgradeUltraFishTank)
            cage.SetCleanliness(0.5f);  // the ultra tank shows no dirt even when it has some
        Frame(cage);
        EXPECT_EQ(Pixel(int(bowl.x), int(bowl.y)), c.atBowl) << Number(c.kind);
        EXPECT_EQ(Pixel(500, 300), c.inFront) << Number(c.kind);
        // On the left half, clear of the foreground: white is the clean floor laid over the cage,
        // grey the bare cage picture.
        EXPECT_EQ(Pixel(270, 250), c.floor) << Number(c.kind);
        if (c.feeder.x != 0) {
            EXPECT_EQ(Pixel(int(bowl.x + c.feeder.x), int(bowl.y + c.feeder.y)), kYellow) << Number(c.kind);
        }
    }
}

// Three icons tell hungry, dirty and both apart. A kept cage shows none, so its icon pixel is the
// grey of the cage itself.
TEST_F(PetCageTest, NeglectedCagesGreyOutAndShowTheirStatusIcon) {
    Own({kUpgradeHedgehogPen});
    Solid("feedclean/hedgehogfeed", 10, 10, kYellow);
    Solid("feedclean/hedgehogclean", 10, 10, kBlue);
    Solid("feedclean/hedgehogboth", 10, 10, kRed);
    struct Case {
        const char* what;
        float food, clean;
        uint32_t icon;  // at the picture's centre moved by (0, 30)
    };
    const Case cases[] = {
        {"hungry", 0, 1, kYellow}, {"dirty", 1, 0, kBlue}, {"both", 0, 0, kRed}, {"kept", 1, 1, kGrey}};
    for (const Case& c : cases) {
        FRPetCage cage = Cage(kUpgradeHedgehogPen);
        cage.SetFood(c.food);
        cage.SetCleanliness(c.clean);
        Frame(cage);
        // The picture's centre is (400, 300), so the 10 x 10 icon stands around (400, 330).
        EXPECT_EQ(Pixel(400, 330), c.icon) << c.what;
        // Ten pixels in from the picture's corner, well away from the icon, so this reads the tint
        // of the cage alone.
        const uint32_t body = Pixel(260, 210);
        EXPECT_EQ(body == kGrey, c.food > 0 && c.clean > 0) << c.what << ": neglect greys the cage";
    }
}

// The fraction, held between 0 and 1, is spread over levels - 1 steps: 0.9 of 4 pictures is 2.7,
// so picture 2 blends into 3 by 0.7. At either end both indices are the same and the blend is 0.
TEST_F(PetCageTest, LevelBlendPicksTheTwoPicturesAroundALevel) {
    struct Case {
        float fraction;
        int levels, lower, upper;
        float blend;
    };
    const Case cases[] = {
        {1.0f, 4, 3, 3, 0},     {1.5f, 4, 3, 3, 0},    {0.5f, 4, 1, 2, 0.5f}, {0.9f, 4, 2, 3, 0.7f},
        {0.1f, 4, 0, 1, 0.3f},  {0.0f, 4, 0, 0, 0},    {-1.0f, 4, 0, 0, 0},
        {0.5f, 1, 0, 0, 0},     {0.5f, 0, 0, 0, 0},    {0.5f, -3, 0, 0, 0},  // too few pictures to blend
    };
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, shows up an output the call fails to write. Note
        // that the call takes upper before lower, the reverse of the table's columns.
        int upper = -1, lower = -1;
        float blend = -1;
        FeederImages::LevelBlend(c.fraction, c.levels, upper, lower, blend);
        EXPECT_EQ(lower, c.lower) << c.fraction << " of " << c.levels;
        EXPECT_EQ(upper, c.upper) << c.fraction << " of " << c.levels;
        EXPECT_NEAR(blend, c.blend, 1e-4f) << c.fraction << " of " << c.levels;
    }
    // The feeder pictures are shared: the three tanks use set 0, both bird cages set 1, and
    // hamster and rabbit pens set 4, which the donation box, no cage at all, gets too.
    const std::pair<UpgradeId, int> sets[] = {
        {kUpgradeFishTank, 0},       {kUpgradeExoticFishTank, 0}, {kUpgradeUltraFishTank, 0}, {kUpgradeBirdCage, 1},
        {kUpgradeExoticBirdCage, 1}, {kUpgradeKittyPen, 2},       {kUpgradePuppyPen, 3},      {kUpgradeHamsterPen, 4},
        {kUpgradeRabbitPen, 4},      {kUpgradeHedgehogPen, 5},    {kUpgradeDonationBox, 4}};
    for (const auto& [kind, set] : sets)
        EXPECT_EQ(FeederImages::FeederSetOf(kind), set) << Number(kind);
}

TEST_F(PetCageTest, SlotLinesSitOnThePicture) {
    // The 300 x 200 picture's top-left corner is (250, 200).
    struct Case {
        const char* what;
        UpgradeId kind;
        int slot;
        PetSpecies species;
        float x0, y0, x1, y1;  // from the picture's corner
    };
    // Fish get a slanting line to swim along; the other pets get a single point, with both ends
    // alike. A slot the cage lacks gives a point on the picture's corner, (250, 200). Hamster and
    // hedgehog slots are a third of the width apart: slot 0 at 49, slot 2 at 49 + 200 = 249.
    const Case cases[] = {
        {"fish tank", kUpgradeFishTank, 0, PetSpecies::kFish, 57, 51, 104, 39},
        {"exotic fish tank", kUpgradeExoticFishTank, 2, PetSpecies::kFish, 45, 102, 92, 90},
        {"ultra tank's fifth", kUpgradeUltraFishTank, 4, PetSpecies::kFish, 156, 87, 233, 56},
        {"a small tank has three lines", kUpgradeFishTank, 3, PetSpecies::kFish, 0, 0, 0, 0},
        {"exotic bird cage's top perch, short of the picture's right edge", kUpgradeExoticBirdCage, 3,
         PetSpecies::kBird, 164, 49, 164, 49},
        {"bird cage", kUpgradeBirdCage, 1, PetSpecies::kBird, 100, 82, 100, 82},
        {"bird cage has two perches", kUpgradeBirdCage, 2, PetSpecies::kBird, 0, 0, 0, 0},
        {"kitten", kUpgradeKittyPen, 1, PetSpecies::kKitten, 109, 154, 109, 154},
        {"puppy", kUpgradePuppyPen, 2, PetSpecies::kPuppy, 240, 57, 240, 57},
        {"rabbit", kUpgradeRabbitPen, 0, PetSpecies::kRabbit, 24, 111, 24, 111},
        {"hamster by thirds", kUpgradeHamsterPen, 2, PetSpecies::kHamster, 249, 100, 249, 100},
        {"hedgehog by thirds", kUpgradeHedgehogPen, 0, PetSpecies::kHedgehog, 49, 100, 49, 100},
    };
    for (const Case& c : cases) {
        FRPetCage cage = Cage(c.kind);
        const PerchLine line = cage.GetSlotLine(c.slot, c.species);
        EXPECT_FLOAT_EQ(line.GetLeft(), 250 + c.x0) << c.what;
        EXPECT_FLOAT_EQ(line.GetRight(), 250 + c.x1) << c.what;
        EXPECT_FLOAT_EQ(line.GetMidpoint().y, 200 + (c.y0 + c.y1) / 2) << c.what;
        // (0, 0) lies left of every line, so clamping it gives the left end and its height.
        // Together with the midpoint that also settles the right end: for the fish tank, 51 on the
        // left and 45 in the middle leave 39.
        EXPECT_NEAR(line.Clamp(TVec2(0, 0)).y, 200 + c.y0, 0.05f) << c.what;
    }
}

TEST_F(PetCageTest, CagesReadTheirWayFilesAndOnlyKittensHop) {
    // Opens with 3, the number of nodes that cages reading the file must report.
    const std::string way = "3  0 0  30 0  60 -40  0 1 2  0 1 2  0 1 2  0 2 0";
    // Written before any cage is built. Three files serve five pens, since the hamster and rabbit
    // pens have none of their own.
    for (const char* name : {"cages/puppypen.way", "cages/kittykage.way", "cages/hedge_cage.way"})
        WriteAsset(name, std::vector<uint8_t>(way.begin(), way.end()));
    struct Case {
        UpgradeId kind;
        int nodes;
        HopKind hop;
    };
    const Case cases[] = {
        {kUpgradeKittyPen, 3, HopKind::kUp},    // the kitty pen keeps its hops
        {kUpgradePuppyPen, 3, HopKind::kNone},  // a puppy's hop is a plain walk
        {kUpgradeHedgehogPen, 3, HopKind::kUp},
        {kUpgradeHamsterPen, 3, HopKind::kUp},  // the hamster pen reads the hedgehog pen's file
        {kUpgradeRabbitPen, 3, HopKind::kUp},   // and so does the rabbit pen
        {kUpgradeFishTank, 0, HopKind::kNone},  // fish swim on lines: no file, no nodes, nothing logged
    };
    for (const Case& c : cases) {
        FRPetCage cage = Cage(c.kind);
        EXPECT_EQ(cage.GetWayMap().GetCount(), c.nodes) << Number(c.kind);
        // The pens read the same text, so the differing result comes from the kind: the puppy pen
        // answers kNone where the other four pens answer kUp. The fish tank's empty map is asked
        // too, and answers kNone for nodes it does not have.
        EXPECT_EQ(cage.GetWayMap().FindHop(0, 2), c.hop) << Number(c.kind);
    }
    EXPECT_FALSE(Logged("fishtank.way"));
}
