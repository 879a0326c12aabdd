// The bowl line and the passers-by in a built challenge shop, driven by the world's tick: a round
// bowl from the dispenser gets green gravel and then water, takes a green fish, and the day's
// start clears a fill half done; figures cross the window and leave.
#include "game/core/tests/built_world.h"

#include <gtest/gtest.h>

class BowlLineTest : public BuiltWorldTest {
protected:
    // A station's hotspot as the keeper's click passes it: floor pixels.
    template <typename Station>
    static void UseSpot(Station& station, const char* spot) {
        const StationHotspots& spots = station.GetHotspots();
        const TVec2 centre = spots.GetCentre(spots.IndexOf(TString(spot)));
        station.Use(int(centre.x), int(centre.y));
    }
};

TEST_F(BowlLineTest, ARoundBowlGetsGravelThenWaterThenAFish) {
    ShopWorld& w = Build(true);
    PresentAll();
    ASSERT_TRUE(w.HasUpgrade(kUpgradeWaterStation) && w.HasUpgrade(kUpgradeGravelStation));
    FRShopKeeper& keeper = w.GetShopKeeper();

    UseSpot(w.mBowlDispenser, "circle");
    auto* bowl = static_cast<FRBowl*>(keeper.GetHeldBowl());
    ASSERT_NE(bowl, nullptr);
    EXPECT_EQ(bowl->GetType(), BowlType::kRound);

    w.KeeperTakeFromStation(FillStation::kGravel);
    ASSERT_EQ(w.mGravelDispenser.GetItem(), bowl);
    EXPECT_EQ(bowl->GetPlace(), BowlPlace::kGravelStation);
    EXPECT_EQ(bowl->GetCell(), w.mGravelDispenser.GetCell());
    UseSpot(w.mGravelDispenser, "green");
    Ticks(120);
    EXPECT_FALSE(w.mGravelDispenser.CanInteract()) << "half way";
    w.KeeperTakeFromStation(FillStation::kGravel);
    EXPECT_EQ(keeper.GetHeldBowl(), nullptr) << "a filling station keeps its bowl";
    Ticks(120);
    EXPECT_EQ(bowl->GetSubstrateLevel(), 1.0f);
    EXPECT_EQ(bowl->GetSubstrate(), Substrate::kGreen);

    w.KeeperTakeFromStation(FillStation::kGravel);
    ASSERT_EQ(keeper.GetHeldBowl(), bowl);
    w.KeeperTakeFromStation(FillStation::kWater);
    ASSERT_EQ(w.mWaterDispenser.GetItem(), bowl);
    UseSpot(w.mWaterDispenser, "water");
    Ticks(240);
    EXPECT_EQ(bowl->GetWaterLevel(), 1.0f);
    EXPECT_FALSE(w.mWaterDispenser.IsFilling());
    w.KeeperTakeFromStation(FillStation::kWater);
    ASSERT_EQ(keeper.GetHeldBowl(), bowl);
    EXPECT_EQ(bowl->GetPlace(), BowlPlace::kCarried);

    FRSalePet* fish = w.GetSalePet(PetSpecies::kFish, PetColour::kGreen);
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(bowl->AddPet(fish, false));
    EXPECT_TRUE(bowl->HasWater() && bowl->GetSubstrate() == Substrate::kGreen);

    // A fill under way when the day starts again stops with it.
    UseSpot(w.mBowlDispenser, "junk");
    EXPECT_EQ(bowl->GetPlace(), BowlPlace::kLoose);
    UseSpot(w.mBowlDispenser, "square");
    w.KeeperTakeFromStation(FillStation::kWater);
    UseSpot(w.mWaterDispenser, "straw");
    Ticks(30);
    ASSERT_TRUE(w.mWaterDispenser.IsFilling());
    w.StartDay();
    EXPECT_EQ(w.mWaterDispenser.GetItem(), nullptr);
    EXPECT_FALSE(w.mWaterDispenser.IsFilling());
    EXPECT_FALSE(w.mWaterDispenser.IsSoundPlaying());
    for (const FRBowl& b : w.mBowls)
        EXPECT_EQ(b.GetPlace(), BowlPlace::kLoose);
}

TEST_F(BowlLineTest, PassersByCrossTheWindowAndLeave) {
    ShopWorld& w = Build(true);
    PresentAll();
    w.mPassersby.clear();
    w.mPasserbyCountdown = 1;
    Ticks(1);
    ASSERT_EQ(w.mPassersby.size(), 1u);
    EXPECT_GT(w.mPassersby[0].GetTotalSteps(), 300.0f);
    EXPECT_EQ(w.mPasserbyCountdown, 100);
    // Each lives its walk's steps; one starts every 100 ticks, so a handful are ever out at once.
    size_t most = 0;
    for (int tick = 0; tick < 1000; ++tick) {
        w.Tick();
        most = std::max(most, w.mPassersby.size());
        for (const Passerby& p : w.mPassersby)
            ASSERT_FALSE(p.IsDone()) << "a finished figure is dropped in its tick";
    }
    EXPECT_GE(most, 3u);
    EXPECT_LE(most, 6u);
    w.Draw();
    w.StartDay();
    EXPECT_TRUE(w.mPassersby.empty());
}
