// The gravel and water stations: their hotspots, which fills they refuse with the keeper's
// negative line, the 240-tick fill with its levels, sound and effect, a bowl taken away mid-fill,
// the resets, and what an update allocates.
#include "engine/sound/sound.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/actors/actor_sparkles.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animated_sprite.h"
#include "game/actors/bowl.h"
#include "game/actors/bowl_dispenser.h"
#include "game/actors/gravel_dispenser.h"
#include "game/actors/sale_pet.h"
#include "testing/new_counter.h"
#include "game/actors/tests/world_fixture.h"
#include "game/actors/water_dispenser.h"

#include <gtest/gtest.h>

// Clicks the two stations at pixel offsets from their drawn corners and watches the bowl, timer,
// colour, sound and sparkles. The set-up gives the world both upgrades, freshly placed stations
// and a single known negative line, so a refusal can be heard through that one sound. Each test
// then follows the same path: place a bowl, use a hotspot, update tick by tick, and take the bowl
// away or reset. Bowls are locals of the tests while the stations hold pointers to them, which is
// why looped cases reset the stations before a bowl goes out of scope.
class FillStationTest : public WorldTest {
protected:
    void SetUp() override {
        // Has to run first, since everything below works on the fixture's asset folder and world.
        WorldTest::SetUp();
        for (const char* name : {"fishbowls/gravel_station.png", "fishbowls/water_station.png",
                                 "fishbowls/gravelwater_stationaura.png", "particles/ptcl_water.lua",
                                 "particles/ptcl_gravel_green.lua", "particles/drop.png", "particles/sphere.png"})
            CopyAsset(name);
        // The fill sound and the keeper's negative line, short tones a rig without a device plays.
        WriteFile("assets/audio/sfx/shavings_fill.ogg", EncodeTone(0.5, 22050, 1, 3));
        // The scan follows the copying and writing so that the new files are part of what it
        // finds.
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        // This sound gets its data straight from an encoded tone in memory, so it needs no file in
        // the asset folder.
        mNegative = TSound::Create(TString("negative.ogg;1;0"));
        ASSERT_TRUE(mNegative->GetData()->LoadOggImage(EncodeTone(0.3, 22050, 1, 4)));
        // With one entry in the list, whichever line the keeper picks is the one SaidNo listens
        // for.
        mWorld->mVoices.mKeeperNegative = {mNegative};
        mWorld->GetAssets().SetAutoLoad(true);
        // Without its upgrade the water station cannot be interacted with, as the reset test
        // checks at its end.
        mWorld->mProgress.Upgrade(kUpgradeWaterStation) = 1;
        mWorld->mProgress.Upgrade(kUpgradeGravelStation) = 1;
        // A new station replaces the world's own. It is placed before its hotspots are laid out,
        // because the tests look for them relative to the placed corner.
        mWorld->mGravelDispenser = FRGravelDispenser(mWorld.get());
        mWorld->mGravelDispenser.SetFootprintPlacement(410.1f, 447, 10, 6);
        mWorld->mGravelDispenser.LayoutHotspots();
        mWorld->mWaterDispenser = FRWaterDispenser(mWorld.get());
        mWorld->mWaterDispenser.SetFootprintPlacement(462.1f, 429, 9, 6);
        mWorld->mWaterDispenser.LayoutHotspots();
    }
    // Cuts the anchor to whole pixels, so 312.7, 95.2 would become 312, 95. Use takes whole
    // numbers, and the tables' offsets are then exact pixel distances from this corner.
    static TVec2 Corner(FRActor& station) {
        TVec2 corner;
        station.ComputeAnchor(corner, 0, 0);
        return TVec2(float(int(corner.x)), float(int(corner.y)));
    }
    // Turns an offset from the corner into the position that Use expects.
    void UseAt(FRGravelDispenser& s, int dx, int dy) { s.Use(int(Corner(s).x) + dx, int(Corner(s).y) + dy); }
    void UseAt(FRWaterDispenser& s, int dx, int dy) { s.Use(int(Corner(s).x) + dx, int(Corner(s).y) + dy); }
    // True once: the keeper's negative line was playing.
    bool SaidNo() { return mNegative->StopAll(); }

    SoundRig mRig;
    std::shared_ptr<TSound> mNegative;
};

// Probes the first and last pixel of the hotspots and the pixel just beyond. Both ends are
// inclusive: brown covers x 76 to 93 and y 109 to 128, so 94 and 129 miss it.
TEST_F(FillStationTest, HotspotEdgesInTheirOrder) {
    struct Case {
        bool gravel;
        int dx, dy;
        const char* name;
    };
    // The water station's two areas share an edge: x 75 is still water and x 76 is already straw.
    // Straw stops at y 128, while water goes on to 133.
    const Case cases[] = {
        {true, 76, 109, "brown"},  {true, 93, 128, "brown"},  {true, 94, 120, ""},       {true, 80, 129, ""},
        {true, 57, 114, "purple"}, {true, 75, 133, "purple"}, {true, 76, 115, "brown"},  // the purple's right edge
        {true, 70, 132, "purple"},                                                       // purple before green
        {true, 70, 134, "green"},  {true, 84, 148, "green"},  {true, 85, 140, ""},       {true, 70, 149, ""},
        {false, 57, 114, "water"}, {false, 75, 133, "water"}, {false, 76, 114, "straw"}, {false, 94, 128, "straw"},
        {false, 95, 120, ""},      {false, 60, 134, ""},      {false, 56, 120, ""},
    };
    for (const Case& c : cases) {
        // Both branches are cast to the base because the two station types have no common type for
        // the conditional to yield.
        FRActor& station =
            c.gravel ? static_cast<FRActor&>(mWorld->mGravelDispenser) : static_cast<FRActor&>(mWorld->mWaterDispenser);
        EXPECT_EQ(station.GetHotspotAt(Corner(station) + TVec2(float(c.dx), float(c.dy))), TString(c.name))
            << (c.gravel ? "gravel " : "water ") << c.dx << "," << c.dy;
    }
    // Exact comparison works because the corner and the offsets are whole numbers.
    EXPECT_EQ(mWorld->mGravelDispenser.GetFillPoint(), Corner(mWorld->mGravelDispenser) + TVec2(65, 100));
    EXPECT_EQ(mWorld->mWaterDispenser.GetFillPoint(), Corner(mWorld->mWaterDispenser) + TVec2(64, 104));
    EXPECT_EQ(mWorld->mWaterDispenser.GetParticlePoint(), Corner(mWorld->mWaterDispenser) + TVec2(64, 39));
}

// Each row gives one reason for a refusal, and the bowl must come out with the substrate and water
// it went in with.
TEST_F(FillStationTest, RefusedFillsSayNoAndChangeNothing) {
    struct Case {
        bool gravel;
        BowlType type;
        Substrate substrate;
        bool water;
        int dx, dy;
        const char* what;
    };
    // One point well inside each hotspot, so these refusals come from the bowl's state and not
    // from a missed click. The row with 10, 10 is the one that misses on purpose.
    const int kGreen[2] = {70, 140}, kWater[2] = {60, 120}, kStraw[2] = {80, 115};
    const Case cases[] = {
        {true, BowlType::kRound, Substrate::kBrown, false, kGreen[0], kGreen[1], "gravel on gravel"},
        {true, BowlType::kSquare, Substrate::kStraw, false, kGreen[0], kGreen[1], "gravel on straw"},
        {true, BowlType::kSmallCage, Substrate::kNone, false, kGreen[0], kGreen[1], "gravel into a small cage"},
        {true, BowlType::kRound, Substrate::kNone, false, 10, 10, "beside the colours"},
        {false, BowlType::kSmallCage, Substrate::kNone, false, kWater[0], kWater[1], "water into a small cage"},
        {false, BowlType::kSquare, Substrate::kStraw, false, kWater[0], kWater[1], "water onto straw"},
        {false, BowlType::kRound, Substrate::kNone, true, kWater[0], kWater[1], "water twice"},
        {false, BowlType::kRound, Substrate::kNone, false, kStraw[0], kStraw[1], "straw into a round bowl"},
        {false, BowlType::kSquare, Substrate::kNone, true, kStraw[0], kStraw[1], "straw onto water"},
        {false, BowlType::kSquare, Substrate::kGreen, false, kStraw[0], kStraw[1], "straw onto gravel"},
    };
    for (const Case& c : cases) {
        FRBowl bowl(mWorld.get(), c.type);
        // The starting state is written into the bowl directly, without a station, so no earlier
        // fill or sound can disturb the case.
        bowl.SetSubstrate(c.substrate);
        if (c.water)
            bowl.AddWater();
        if (c.gravel) {
            mWorld->mGravelDispenser.PlaceItem(&bowl);
            UseAt(mWorld->mGravelDispenser, c.dx, c.dy);
            EXPECT_FALSE(mWorld->mGravelDispenser.IsFilling()) << c.what;
            // The colour must still be unset: a refused click may not leave its choice behind for
            // a later fill.
            EXPECT_EQ(mWorld->mGravelDispenser.GetColour(), Substrate::kNone) << c.what;
        } else {
            mWorld->mWaterDispenser.PlaceItem(&bowl);
            UseAt(mWorld->mWaterDispenser, c.dx, c.dy);
            EXPECT_FALSE(mWorld->mWaterDispenser.IsFilling()) << c.what;
        }
        // Asking also silences the line, so the next case cannot pass on the sound of this one.
        EXPECT_TRUE(SaidNo()) << c.what;
        EXPECT_EQ(bowl.GetSubstrate(), c.substrate) << c.what;
        EXPECT_EQ(bowl.HasWater(), c.water) << c.what;
        // The bowl dies at the end of this round, so both stations must forget it now or keep a
        // pointer to a dead object.
        mWorld->mGravelDispenser.Reset();
        mWorld->mWaterDispenser.Reset();
    }

    // Nothing at all, not even the line, without a bowl or with a pet in it.
    FRWaterDispenser& water = mWorld->mWaterDispenser;
    // First silent case: the station holds no bowl.
    UseAt(water, kWater[0], kWater[1]);
    FRBowl bowl(mWorld.get(), BowlType::kRound);
    bowl.AddWater();
    FRSalePet fish(PetSpecies::kFish, PetColour::kRed, mWorld.get());
    ASSERT_TRUE(bowl.AddPet(&fish, false));
    water.PlaceItem(&bowl);
    // Straw into a round bowl would normally bring the negative line. Silence here shows that the
    // pet in the bowl is considered before the kind of bowl.
    UseAt(water, kStraw[0], kStraw[1]);
    // One check covers both clicks, since nothing stopped the sound between them.
    EXPECT_FALSE(SaidNo());
}

// Follows one gravel fill from the click to the idle station, then starts water in the same bowl.
TEST_F(FillStationTest, AFillRuns240TicksToExactlyFull) {
    FRGravelDispenser& gravel = mWorld->mGravelDispenser;
    FRBowl bowl(mWorld.get(), BowlType::kRound);
    gravel.PlaceItem(&bowl);
    // A reference to the sprite's own parameters; the third matrix row holds the translation. It
    // is read right after PlaceItem, so no update or draw is needed to move the bowl.
    const DrawParams& at = bowl.GetSprite()->mParams;
    EXPECT_EQ(TVec2(at.mTransform.m[2][0], at.mTransform.m[2][1]), gravel.GetFillPoint())
        << "set down at the fill point, where it is drawn and clicked";
    UseAt(gravel, 70, 140);
    EXPECT_EQ(bowl.GetSubstrate(), Substrate::kGreen);
    EXPECT_EQ(gravel.GetColour(), Substrate::kGreen);
    EXPECT_TRUE(gravel.IsFilling());
    EXPECT_FALSE(gravel.CanInteract()) << "the bowl stays until the fill is done";
    EXPECT_TRUE(gravel.IsSoundPlaying());
    EXPECT_TRUE(gravel.GetSparkles()->IsActive());
    EXPECT_EQ(gravel.GetSparkles()->GetScriptName(), TString("particles/ptcl_gravel_green.lua"));

    // The comparison is exact, so the level has to match a division by 240 at every tick; a
    // running sum of 1/240 could drift. Tick 60 gives 0.25, and tick 240 gives 1.0 and ends the
    // fill in that same update.
    for (int tick = 1; tick <= kFillTicks; ++tick) {
        gravel.Update();
        ASSERT_EQ(bowl.GetSubstrateLevel(), float(tick) / 240.0f) << "tick " << tick;
        ASSERT_EQ(gravel.IsFilling(), tick < kFillTicks) << "tick " << tick;
    }
    EXPECT_EQ(bowl.GetSubstrateLevel(), 1.0f);
    EXPECT_EQ(gravel.GetColour(), Substrate::kNone);
    EXPECT_FALSE(gravel.IsSoundPlaying());
    EXPECT_TRUE(gravel.CanInteract());
    // One update past the end, to catch a timer that runs on.
    gravel.Update();
    EXPECT_EQ(bowl.GetSubstrateLevel(), 1.0f) << "an idle station writes nothing";

    // Then water into the same bowl at the other station: the water level rises, not the gravel's.
    FRWaterDispenser& water = mWorld->mWaterDispenser;
    gravel.PlaceItem(nullptr);
    water.PlaceItem(&bowl);
    // Water is accepted on top of gravel, unlike the straw case in the refusal table.
    UseAt(water, 60, 120);
    EXPECT_TRUE(water.IsFillingWater());
    water.Update();
    EXPECT_EQ(bowl.GetWaterLevel(), 1.0f / 240.0f);
    EXPECT_EQ(bowl.GetSubstrateLevel(), 1.0f);
}

// Taking the bowl away must clear the timer and colour as well as the sound; otherwise the next
// bowl would inherit the rest of the fill.
TEST_F(FillStationTest, ABowlTakenMidFillEndsTheFill) {
    FRGravelDispenser& gravel = mWorld->mGravelDispenser;
    FRBowl bowl(mWorld.get(), BowlType::kSquare), next(mWorld.get(), BowlType::kSquare);
    gravel.PlaceItem(&bowl);
    UseAt(gravel, 70, 140);
    for (int tick = 0; tick < 100; ++tick)
        gravel.Update();
    // Taken after 100 of 240 ticks, so about 0.417: far enough from both ends to show any further
    // write.
    const float level = bowl.GetSubstrateLevel();
    gravel.PlaceItem(nullptr);
    EXPECT_EQ(gravel.GetFillTimer(), 0);
    EXPECT_EQ(gravel.GetColour(), Substrate::kNone);
    EXPECT_FALSE(gravel.IsSoundPlaying());
    EXPECT_FALSE(gravel.IsSparkling());
    gravel.PlaceItem(&next);
    for (int tick = 0; tick < 10; ++tick)
        gravel.Update();
    EXPECT_EQ(bowl.GetSubstrateLevel(), level) << "nothing more is written into the bowl taken";
    // A bowl never filled reads a level of 1.0, so a leftover fill would show as a drop, for
    // example to 101/240.
    EXPECT_EQ(next.GetSubstrateLevel(), 1.0f) << "nor into the next one";
    EXPECT_FALSE(gravel.IsFilling());
}

// Covers a reset after the bowl has gone and one while it is still in place; both must leave the
// station without an item.
TEST_F(FillStationTest, ResetMidFillStopsEverything) {
    FRWaterDispenser& water = mWorld->mWaterDispenser;
    FRBowl bowl(mWorld.get(), BowlType::kSquare);
    water.PlaceItem(&bowl);
    // This point is the straw hotspot, which needs a square bowl.
    UseAt(water, 80, 115);
    ASSERT_TRUE(water.IsFilling());
    EXPECT_EQ(bowl.GetSubstrate(), Substrate::kStraw);
    for (int tick = 0; tick < 50; ++tick)
        water.Update();
    // The day start takes the bowl first, then resets the station.
    water.PlaceItem(nullptr);
    // Runs with no item on the station, so Reset must cope with a null bowl.
    water.Reset();
    EXPECT_EQ(water.GetItem(), nullptr);
    EXPECT_EQ(water.GetFillTimer(), 0);
    EXPECT_FALSE(water.IsFillingWater());
    EXPECT_FALSE(water.IsSoundPlaying());
    EXPECT_FALSE(water.GetSparkles()->IsActive());
    // A reset while the bowl is still there forgets it as well.
    water.PlaceItem(&bowl);
    water.Reset();
    EXPECT_EQ(water.GetItem(), nullptr);

    // The upgrade is changed after the station was built, so CanInteract has to look at the
    // current progress.
    mWorld->mProgress.Upgrade(kUpgradeWaterStation) = 0;
    EXPECT_FALSE(water.CanInteract()) << "without its upgrade";
    EXPECT_TRUE(mWorld->mGravelDispenser.CanInteract()) << "which the gravel station does not need";
}

// Counts calls to new during updates alone, with both stations busy at once.
TEST_F(FillStationTest, StationUpdatesAllocateNothing) {
    FRGravelDispenser& gravel = mWorld->mGravelDispenser;
    FRWaterDispenser& water = mWorld->mWaterDispenser;
    FRBowlDispenser& dispenser = mWorld->mBowlDispenser;
    dispenser = FRBowlDispenser(mWorld.get());
    // Gives the gravel station the focus, so the counted updates run with one station focused and
    // the other not.
    mWorld->mFocusActor = &gravel;
    // Both stations fill side by side; the second fill is counted. The particle effects run in
    // the base update, whose Lua scripts are the particle system's own: not counted here.
    auto fill = [&](FRBowl& a, FRBowl& b) {
        gravel.PlaceItem(&a);
        water.PlaceItem(&b);
        // Brown gravel at one station and water at the other, so both kinds of fill are running.
        UseAt(gravel, 80, 115);
        UseAt(water, 60, 120);
        EXPECT_TRUE(gravel.IsFilling() && water.IsFilling());
        // The count starts after placing and clicking, so what those steps allocate is left out.
        const long long before = NewCallCount();
        // 300 ticks are 60 more than a fill takes, so the end of the fill and the idle updates are
        // counted too.
        for (int tick = 0; tick < 300; ++tick) {
            gravel.Update();
            water.Update();
            dispenser.Update();
        }
        EXPECT_FALSE(gravel.IsFilling() || water.IsFilling());
        return NewCallCount() - before;
    };
    // The second round needs fresh bowls, because a bowl that already has gravel or water is
    // refused.
    FRBowl a(mWorld.get(), BowlType::kRound), b(mWorld.get(), BowlType::kSquare), c(mWorld.get(), BowlType::kRound),
        d(mWorld.get(), BowlType::kSquare);
    // A warm-up whose count is dropped: whatever is allocated once on first use is done before the
    // round that must give 0.
    fill(a, b);
    EXPECT_EQ(fill(c, d), 0);
}
