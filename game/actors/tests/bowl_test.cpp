// Bowls and the bowl dispenser: which pets a bowl takes, its tables, where it is used from, and
// the dispenser's hotspots, bowls, bin and lid.
#include "engine/core/path_map.h"
#include "engine/graphics/animated_sprite.h"
#include "engine/graphics/packed_color.h"
#include "engine/graphics/texture.h"
#include "engine/ui/asset_loaders.h"
#include "game/actors/bowl.h"
#include "game/actors/bowl_dispenser.h"
#include "game/actors/sale_pet.h"
#include "game/actors/tests/world_fixture.h"

#include <gtest/gtest.h>

namespace {
const char* const kBowlArt[] = {"fishbowls/bowl_round.png",         "fishbowls/bowl_square.png",
                                "fishbowls/smallcage.png",          "fishbowls/bowl_counter.xml",
                                "fishbowls/bowl_counter_sheet.png", "fishbowls/shine.png"};
}  // namespace

// Gives each test a world with the bowl pictures at hand and a keeper on the floor;
// BowlDispenserTest adds the shelf on top.
class BowlTest : public WorldTest {
protected:
    // The base SetUp comes first because the lines after it work on mWorld. The pictures are
    // copied before loading on demand is switched on, so they are there when a bowl first asks for
    // one.
    void SetUp() override {
        WorldTest::SetUp();
        for (const char* name : kBowlArt)
            CopyAsset(name);
        mWorld->GetAssets().SetAutoLoad(true);
        mWorld->mKeeper = FRShopKeeper(&mWorld->mFloor, mWorld.get(), 9.0f);
    }
    // The substrate goes in before the water, and the order matters: straw keeps water out, so a
    // bowl asked for with straw and water comes back dry.
    FRBowl Bowl(BowlType type, Substrate substrate, bool water) {
        FRBowl bowl(mWorld.get(), type);
        bowl.SetSubstrate(substrate);
        if (water)
            bowl.AddWater();
        return bowl;
    }
};

TEST_F(BowlTest, AddPetBySpeciesTypeSubstrateAndWater) {
    struct Case {
        PetSpecies species;
        BowlType type;
        Substrate substrate;
        bool water, taken;
        const char* what;
    };
    // Kitten and puppy are refused in the very settings that suit others: the square bowl with
    // straw takes the hamster, and the small cage with straw takes the rabbit and the bird. The
    // refusals come from the species there, not from the bowl.
    const Case cases[] = {
        {PetSpecies::kFish, BowlType::kRound, Substrate::kNone, true, true, "a fish in water"},
        {PetSpecies::kFish, BowlType::kSquare, Substrate::kGreen, true, true, "a fish in water with gravel"},
        {PetSpecies::kFish, BowlType::kRound, Substrate::kGreen, false, false, "a fish needs water"},
        {PetSpecies::kFish, BowlType::kSmallCage, Substrate::kStraw, false, false, "a fish in straw"},
        {PetSpecies::kBird, BowlType::kSmallCage, Substrate::kStraw, false, true, "a bird in a small cage with straw"},
        {PetSpecies::kBird, BowlType::kSquare, Substrate::kStraw, false, false, "a bird needs the small cage"},
        {PetSpecies::kBird, BowlType::kSmallCage, Substrate::kNone, false, false, "a bird needs straw"},
        {PetSpecies::kKitten, BowlType::kSquare, Substrate::kStraw, false, false, "never a kitten"},
        {PetSpecies::kPuppy, BowlType::kSmallCage, Substrate::kStraw, false, false, "never a puppy"},
        {PetSpecies::kHamster, BowlType::kSquare, Substrate::kStraw, false, true,
         "a hamster in a square bowl with straw"},
        {PetSpecies::kHamster, BowlType::kRound, Substrate::kStraw, false, false, "no hamster in a round bowl"},
        {PetSpecies::kRabbit, BowlType::kSmallCage, Substrate::kStraw, false, true, "a rabbit in a small cage"},
        {PetSpecies::kHedgehog, BowlType::kSquare, Substrate::kBrown, false, false,
         "a hedgehog needs straw, not gravel"},
        {PetSpecies::kHedgehog, BowlType::kSquare, Substrate::kNone, true, false, "a hedgehog in water"},
    };
    for (const Case& c : cases) {
        // Each row gets a new bowl and pet, so a pet taken in one row cannot cause the refusal in
        // the next.
        FRBowl bowl = Bowl(c.type, c.substrate, c.water);
        FRSalePet pet(c.species, PetColour::kRed, mWorld.get());
        EXPECT_EQ(bowl.AddPet(&pet, true), c.taken) << c.what;
        EXPECT_EQ(bowl.GetPet(), c.taken ? &pet : nullptr) << c.what;
        // The second argument of AddPet ends up as the vet mark, but just when the pet is taken; a
        // refused pet leaves the bowl unmarked and without a pet.
        EXPECT_EQ(bowl.GetVetMark(), c.taken) << c.what;
    }
    FRBowl bowl = Bowl(BowlType::kRound, Substrate::kNone, true);
    FRSalePet fish(PetSpecies::kFish, PetColour::kRed, mWorld.get()),
        other(PetSpecies::kFish, PetColour::kGreen, mWorld.get());
    EXPECT_FALSE(bowl.AddPet(nullptr, false)) << "no pet";
    // The first fish must be in the bowl for the next check to mean anything: the second would be
    // accepted by an empty bowl with water.
    ASSERT_TRUE(bowl.AddPet(&fish, false));
    EXPECT_FALSE(bowl.AddPet(&other, false)) << "one pet a bowl";
    EXPECT_FALSE(bowl.IsEmpty());
    bowl.ClearPet();
    EXPECT_FALSE(bowl.HasPet());
}

TEST_F(BowlTest, TablesGiveTheirOtherEntry) {
    EXPECT_EQ(BowlImageName(BowlType::kSmallCage), TString("fishbowls/smallcage"));
    // -1 and 3 are the numbers just outside the three bowl types, so an off-by-one in the range
    // test would show here.
    for (int type : {-1, 3, 1000})
        EXPECT_EQ(BowlImageName(static_cast<BowlType>(type)), TString("fishbowls/NONE")) << type;
    struct Case {
        Substrate substrate;
        TVec4 colour;
    };
    // The last two rows are numbers outside the enum; they get the same white as kNone.
    const Case cases[] = {{Substrate::kRed, {1, 0, 0, 1}},
                          {Substrate::kGreen, {0, 1, 0, 1}},
                          {Substrate::kPurple, {1, 0, 1, 1}},
                          {Substrate::kBrown, {1, 0.5f, 0, 1}},
                          {Substrate::kStraw, {1, 1, 0, 1}},
                          {Substrate::kNone, {1, 1, 1, 1}},
                          {static_cast<Substrate>(-3), {1, 1, 1, 1}},
                          {static_cast<Substrate>(77), {1, 1, 1, 1}}};
    for (const Case& c : cases)
        EXPECT_FALSE(BowlSubstrateColor(c.substrate).NotEquals(c.colour)) << int(c.substrate);
    // 9 stands outside the species and gets the neutral scale of 1.
    EXPECT_FLOAT_EQ(BowlPetScale(PetSpecies::kFish), 0.4f);
    EXPECT_FLOAT_EQ(BowlPetScale(static_cast<PetSpecies>(9)), 1.0f);

    // Straw keeps water out; gravel does not.
    FRBowl straw = Bowl(BowlType::kSquare, Substrate::kStraw, true),
           gravel = Bowl(BowlType::kSquare, Substrate::kPurple, true);
    EXPECT_FALSE(straw.HasWater());
    EXPECT_TRUE(gravel.HasWater());
    // A bowl counts as empty without substrate, water and pet. The dispenser relies on this when
    // it decides whether a bowl may be put back.
    EXPECT_TRUE(Bowl(BowlType::kRound, Substrate::kNone, false).IsEmpty());
    EXPECT_FALSE(gravel.IsEmpty());
}

TEST_F(BowlTest, PlaceGivesTheUseCellOfItsStation) {
    // The stations get cells of their own before any bowl is placed, so the expected cells below
    // can be told apart.
    mWorld->mGravelDispenser.SetCell(9, 4);
    mWorld->mWaterDispenser.SetCell(8, 4);
    FRBowl bowl(mWorld.get());
    EXPECT_EQ(bowl.GetCell(), (CellPos{8, 5})) << "a new bowl";
    struct Case {
        BowlPlace place;
        CellPos cell;
        bool enabled;
        const char* what;
    };
    const Case cases[] = {{BowlPlace::kGravelStation, {9, 4}, true, "on the gravel station"},
                          {BowlPlace::kWaterStation, {8, 4}, true, "on the water station"},
                          {BowlPlace::kCarried, {9, 6}, false, "carried"},
                          {BowlPlace::kLoose, {9, 6}, false, "loose"}};
    for (const Case& c : cases) {
        // One bowl goes through all the places, so each call must replace what the last one set:
        // after the water station, being carried has to change the cell to (9, 6) and switch the
        // use off.
        bowl.SetPlace(c.place);
        EXPECT_EQ(bowl.GetCell(), c.cell) << c.what;
        EXPECT_EQ(bowl.CanInteract(), c.enabled) << c.what;
    }
}

// Sets up a dispenser at a fixed place on the floor. Tests give points relative to its top left
// corner, and UseAt and Held stand for a click and for what the keeper has in hand afterwards.
class BowlDispenserTest : public BowlTest {
protected:
    // The shelf's bowls are drawn and clicked as the game loads them.
    void SetUp() override {
        // The loaders are registered before the base SetUp, so they are in place when the world
        // first loads a picture by its extension.
        RegisterEngineAssetLoaders();
        BowlTest::SetUp();
        // Without this upgrade the dispenser cannot be used, as the end of the last test shows.
        mWorld->mProgress.Upgrade(kUpgradeWaterStation) = 1;
        FRBowlDispenser& dispenser = mWorld->mBowlDispenser;
        dispenser = FRBowlDispenser(mWorld.get());
        // The order counts: the hotspots are laid out from the placement, and the corner is read
        // once the dispenser stands where it belongs.
        dispenser.SetFootprintPlacement(336.1f, 405, 11, 3);
        dispenser.LayoutHotspots();
        dispenser.ComputeAnchor(mCorner, 0, 0);
        // Use takes whole pixels, so the corner is cut to whole numbers and a click lands on the
        // same point as the offsets in the tables.
        mCorner = TVec2(float(int(mCorner.x)), float(int(mCorner.y)));
        for (FRBowl& bowl : mWorld->mBowls)
            bowl = FRBowl(mWorld.get());
    }
    // The loaders are registered globally and would reach into other tests, so each is replaced
    // with null. The extension list ends with a null pointer, which stops the loop.
    void TearDown() override {
        BowlTest::TearDown();
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
    }
    void UseAt(int dx, int dy) { mWorld->mBowlDispenser.Use(int(mCorner.x) + dx, int(mCorner.y) + dy); }
    // Null when the keeper's hands are empty, so tests check it before reading through it.
    FRBowl* Held() { return static_cast<FRBowl*>(mWorld->mKeeper.GetHeldBowl()); }
    TVec2 mCorner;
};

TEST_F(BowlDispenserTest, HotspotEdges) {
    struct Case {
        int dx, dy;
        const char* name;
    };
    // The bowls' areas only place their pictures: a click takes the bowl drawn in front at the
    // point (the small cage behind, the round bowl, the square bowl in front), wherever its picture
    // reaches; the bin takes its own area where no bowl is drawn; elsewhere nothing.
    const Case cases[] = {
        {63, -2, "square"},  // the round bowl's area, under the square bowl's picture
        {100, 10, "circle"}, {89, -20, "circle"},  // the small cage's area, under the round bowl's side and opening
        {130, 0, "cage"},   {135, 23, "cage"},  {136, 0, "cage"},   {99, 30, "circle"}, {100, 24, "circle"},
        {63, 31, "square"}, {12, 0, "square"},  {11, 0, "square"},  {66, 43, "square"}, {67, 43, "square"},
        {10, 38, "square"},  // in front of the bin
        {10, 60, "junk"},   {46, 96, "junk"},   {47, 60, ""},       {20, 97, ""},       {140, 60, ""},
        {2, 0, ""},
    };
    FRBowlDispenser& dispenser = mWorld->mBowlDispenser;
    for (const Case& c : cases) {
        const TVec2 point = mCorner + TVec2(float(c.dx), float(c.dy));
        EXPECT_EQ(dispenser.GetHotspotAt(point), TString(c.name)) << c.dx << "," << c.dy;
        // Where no hotspot is expected nothing is said about HitTest, which may still find the
        // dispenser itself there.
        if (*c.name) {
            EXPECT_TRUE(dispenser.HitTest(point, DrawParams(), 1)) << c.name;
        }
    }
    // The tutorial's arrow points at a hotspot's edges at its vertical centre.
    TVec2 left, right, centre;
    // The second argument picks the left edge, centre or right edge. The bin runs from x = 10 up
    // to but not including 47, which matches the clicks at 46 and 47 above, and its centre is (10
    // + 47) / 2 = 28.5. All three points share the height 67.5.
    dispenser.GetAnchorPoint(left, 0, TString("junk"));
    dispenser.GetAnchorPoint(right, 2, TString("junk"));
    dispenser.GetAnchorPoint(centre, 1, TString("junk"));
    EXPECT_EQ(left, mCorner + TVec2(10, 67.5f));
    EXPECT_EQ(right, mCorner + TVec2(47, 67.5f));
    EXPECT_EQ(centre, mCorner + TVec2(28.5f, 67.5f));
}

// The bowls on the shelf stand out past their hotspots: a click anywhere on a bowl as drawn takes
// it, down to the lowest inked row of its picture (the rim the tutorials point at), and a click
// a little below that rim does not.
TEST_F(BowlDispenserTest, EachShelfBowlTakesAClickOnItsDrawnRim) {
    const struct {
        const char* picture;
        const char* name;
    } kinds[] = {{"fishbowls/bowl_round.png", "circle"},
                 {"fishbowls/bowl_square.png", "square"},
                 {"fishbowls/smallcage.png", "cage"}};
    FRBowlDispenser& dispenser = mWorld->mBowlDispenser;
    for (const auto& kind : kinds) {
        const std::shared_ptr<TTexture> image = mWorld->GetAssets().GetTexture(TString(kind.picture));
        ASSERT_NE(image, nullptr) << kind.picture;
        uint32_t* pixels = nullptr;
        int pitch = 0;
        ASSERT_TRUE(image->Lock(&pixels, &pitch));
        int row = -1, left = 0, right = 0;
        // Searches from the bottom row upwards and stops after the first row with a visible pixel.
        // The inner loop still runs to the end of that row, so right becomes its last visible
        // pixel.
        for (int y = image->GetHeight() - 1; y >= 0 && row < 0; --y)
            for (int x = 0; x < image->GetWidth(); ++x)
                if (TPackedColor(pixels[size_t(y * pitch + x)]).GetAlpha() > 0) {
                    // row is still negative at the first visible pixel, so left is set once. With
                    // pixels 20 to 60 visible, left is 20 and right 60; setting row before this
                    // test would leave left at 0.
                    if (row < 0)
                        left = x;
                    row = y;
                    right = x;
                }
        // Unlocked before the check below, which may leave the test early and would otherwise keep
        // the texture locked.
        image->Unlock();
        ASSERT_GE(row, 0) << kind.picture;
        // The shelf draws the picture centred on its hotspot's centre.
        TVec2 centre;
        dispenser.GetAnchorPoint(centre, 1, TString(kind.name));
        // Turns the middle of that lowest row into an offset from the picture's centre; the half
        // added to the row aims at the middle of the pixel. In a picture 80 high, row 71 lies 71.5
        // - 40 = 31.5 below the centre.
        const TVec2 rim = centre + TVec2(float(left + right) * 0.5f - float(image->GetWidth()) * 0.5f,
                                         float(row) + 0.5f - float(image->GetHeight()) * 0.5f);
        EXPECT_EQ(dispenser.GetHotspotAt(rim), TString(kind.name))
            << kind.name << "'s rim at " << rim.x << "," << rim.y;
        EXPECT_TRUE(dispenser.HitTest(rim, DrawParams(), 1)) << kind.name;
        // Six pixels lower the click must miss this bowl, but it may well meet the bin or another
        // bowl, so the name is compared instead of expecting an empty one.
        const TVec2 below = rim + TVec2(0, 6);
        EXPECT_NE(dispenser.GetHotspotAt(below), TString(kind.name)) << "below the " << kind.name;
    }
    // Taken from its rim, the round bowl is what the keeper fetches.
    TVec2 centre;
    dispenser.GetAnchorPoint(centre, 1, TString("circle"));
    // UseAt adds the corner back, so it is taken off here; 36 below the centre is near the round
    // bowl's rim.
    UseAt(int(centre.x - mCorner.x), int(centre.y - mCorner.y) + 36);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->GetType(), BowlType::kRound);
}

TEST_F(BowlDispenserTest, HandsOutEachShapeAndTakesBowlsBack) {
    // The clicks here land on the pictures checked in HotspotEdges: (90, 20) on the round bowl,
    // (20, 10) and (30, 10) on the square one, (130, 0) on the small cage and (20, 60) on the bin.
    UseAt(90, 20);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->GetType(), BowlType::kRound);
    EXPECT_EQ(Held()->GetPlace(), BowlPlace::kCarried);
    UseAt(20, 10);
    EXPECT_EQ(Held()->GetType(), BowlType::kRound) << "one bowl in hand at a time";

    // An empty bowl clicked back off the hotspots is put down; a filled one is kept.
    UseAt(140, 100);
    EXPECT_EQ(Held(), nullptr);
    UseAt(130, 0);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->GetType(), BowlType::kSmallCage);
    // Straw alone is enough to make the bowl count as filled, so the same click that put the last
    // one down now leaves it in hand.
    Held()->SetSubstrate(Substrate::kStraw);
    UseAt(140, 100);
    ASSERT_NE(Held(), nullptr);

    // The bin takes it, with its pet going back to stock, and the lid swings shut in ten ticks.
    FRSalePet hamster(PetSpecies::kHamster, PetColour::kRed, mWorld.get());
    hamster.SetCount(2);
    // Kept in a variable because Held returns null once the bin has taken the bowl, while the
    // checks after that still look at the bowl itself.
    FRBowl* bowl = Held();
    ASSERT_TRUE(bowl->AddPet(&hamster, false));
    UseAt(20, 60);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(bowl->GetPlace(), BowlPlace::kLoose);
    EXPECT_FALSE(bowl->HasPet());
    // The stock was set to 2, and the pet from the bowl is added back to it, giving 3.
    EXPECT_EQ(hamster.GetCount(), 3);
    // Exactly one use is counted by now, although bowls were also taken and put down before: the
    // bin's is the one that counts.
    EXPECT_EQ(mWorld->mKeeperItemUses, 1);
    FRBowlDispenser& dispenser = mWorld->mBowlDispenser;
    // Use opens the lid and sets the counter to 10; each Update takes one off, and at 0 the sprite
    // is back on frame 0.
    EXPECT_EQ(dispenser.GetCounter(), 10);
    EXPECT_EQ(dispenser.GetSprite()->GetFrame(), 5) << "the lid open";
    for (int tick = 0; tick < 10; ++tick)
        dispenser.Update();
    EXPECT_EQ(dispenser.GetCounter(), 0);
    EXPECT_EQ(dispenser.GetSprite()->GetFrame(), 0) << "and shut";

    // With the bin having emptied the keeper's hands, a new bowl can be taken, which also covers
    // the third shape.
    UseAt(30, 10);
    ASSERT_NE(Held(), nullptr);
    EXPECT_EQ(Held()->GetType(), BowlType::kSquare);

    mWorld->mProgress.Upgrade(kUpgradeWaterStation) = 0;
    EXPECT_FALSE(dispenser.CanInteract()) << "without its upgrade";
}
