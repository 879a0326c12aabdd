// The world's cages over whole ticks and days: their upkeep replays under a seed, the day's
// start refills them quietly, and award effects run down on every cage.
#include "engine/core/path_map.h"
#include "engine/graphics/sprite.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/tests/ogg_fixture.h"
#include "game/core/tests/built_world.h"

#include <filesystem>
#include <vector>

namespace {

// Everything of the ten cages that the tick changes.
std::vector<float> CageState(ShopWorld& w) {
    // Flattens the state into one list of floats so that two runs compare with a single ==. The
    // order is fixed by the cage loop, three levels, three snails and the aura for each cage.
    std::vector<float> state;
    for (FRPetCage& cage : w.mCages) {
        state.insert(state.end(), {cage.GetFood(), cage.GetReserve(), cage.GetCleanliness()});
        for (int i = 0; i < 3; ++i)
            state.insert(state.end(), {float(cage.GetSnail(i).x), float(cage.GetSnail(i).y)});
        state.push_back(cage.GetAura()->IsVisible() ? 1.0f : 0.0f);
    }
    // The next random number goes in last: it matches only if both worlds stand at the same point
    // of their generators. Reading it advances the generator, so taking the state twice gives two
    // different lists.
    state.push_back(float(w.Rand()));
    return state;
}

}  // namespace

class CagesInTheWorldTest : public BuiltWorldTest {};

TEST_F(CagesInTheWorldTest, TwoWorldsOfOneSeedKeepTheirCagesAlike) {
    std::vector<float> runs[2];
    for (std::vector<float>& run : runs) {
        ShopWorld& w = Build(true, "5");
        w.SetUpgradeFlag(kUpgradeSnails, true, false);  // snails, which draw from the world's generator
        // Twenty of each pet make the food and cleanliness fall within the run.
        for (FRSalePet& pet : w.mSalePets)
            pet.SetCount(20);
        Ticks(3000);
        // These two checks keep the comparison from being empty: two worlds in which nothing
        // happened would be equal as well.
        EXPECT_LT(w.mCages[kCageSlotFishTank].GetFood(), 1000.0f) << "the fish ate";
        EXPECT_LT(w.mCages[kCageSlotHamsterPen].GetCleanliness(), 1000.0f) << "the hamsters made a mess";
        run = CageState(w);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(CagesInTheWorldTest, TheDayStartRefillsEveryCageQuietly) {
    ShopWorld& w = Build(true);
    for (FRPetCage& cage : w.mCages) {
        // Both levels are emptied first, so the full 1000 seen afterwards must come from the day's
        // start.
        cage.SetFood(0);
        cage.SetCleanliness(0);
    }
    w.StartDay();
    for (int index : {0, 1, 3, 4, 5, 6, 7, 8, 9}) {
        const FRPetCage& cage = w.mCages[index];
        EXPECT_EQ(cage.GetFood(), 1000.0f) << index;
        EXPECT_EQ(cage.GetCleanliness(), 1000.0f) << index;
        EXPECT_TRUE(cage.IsFedAndClean()) << index;
        EXPECT_FALSE(cage.IsSparkling()) << index << ": no sparkles for the morning's refill";
    }
}

TEST_F(CagesInTheWorldTest, AwardEffectsRunDownOnCagesNotKept) {
    ShopWorld& w = Build(false);
    ASSERT_FALSE(w.HasUpgrade(kUpgradeBirdCage));
    w.mCages[kCageSlotBirdCage].StartFedEffect();  // the bird cage, not owned: its upkeep does not run
    w.mCages[kCageSlotPuppyPen].StartCleanEffect();
    // Both effects last 60 ticks and must count down in the world's tick whether or not the cage
    // is owned: running after 59, done after one more.
    Ticks(59);
    EXPECT_FALSE(w.mCages[kCageSlotBirdCage].IsFedEffectDone());
    Ticks(1);
    EXPECT_TRUE(w.mCages[kCageSlotBirdCage].IsFedEffectDone());
    EXPECT_TRUE(w.mCages[kCageSlotPuppyPen].IsCleanEffectDone());
    EXPECT_TRUE(w.mFeederImages.IsLoaded()) << "the world keeps the gauge pictures in its member";
}

TEST_F(CagesInTheWorldTest, FeedingAndCleaningByHandPlayTheirSoundsTheMorningsRefillDoesNot) {
    SoundRig rig;
    for (const char* name : {"audio/sfx/cage_is_fed.ogg", "audio/sfx/cage_is_cleaned.ogg"}) {
        const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / name;
        std::filesystem::create_directories(target.parent_path());
        // One click sound is copied under both names. The test counts streams and does not tell
        // which sound was played.
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets/audio/sfx/click1.ogg", target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    ShopWorld& w = Build(false);
    FRPetCage& tank = w.mCages[kCageSlotFishTank];
    // Streams may be open already, so the checks count from this number, not from zero.
    const size_t quiet = rig.Manager().GetStreamCount();
    // The argument asks for quiet: true fills or cleans without a sound, as the morning does, and
    // false is the player's own action and opens one stream.
    tank.Feed(true);
    tank.Clean(true);
    EXPECT_EQ(rig.Manager().GetStreamCount(), quiet);
    tank.Feed(false);
    EXPECT_EQ(rig.Manager().GetStreamCount(), quiet + 1);
    tank.Clean(false);
    EXPECT_EQ(rig.Manager().GetStreamCount(), quiet + 2);
}
