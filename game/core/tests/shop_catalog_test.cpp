// The catalogue: its first offer, the unlock rules, refresh and commit, the challenge stock,
// out-of-table entries and its text form.
#include "engine/core/file.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"
#include "game/core/word_list.h"

#include <algorithm>
#include <set>

namespace {

// Leaving colour at its default of -1 drops the dotted part, so Name('s', 3) gives "s3" and
// Name('p', 6, 1) gives "p6.1". The test is >= 0 because colour 0 is a real colour and has to
// print, as in "p0.0".
std::string Name(char table, int index, int colour = -1) {
    char text[16];
    if (colour >= 0)
        snprintf(text, sizeof text, "%c%d.%d", table, index, colour);
    else
        snprintf(text, sizeof text, "%c%d", table, index);
    return text;
}

// Run positions of the offered entries, as "p<species>.<colour>", "s<kind>", "u<id>".
std::set<std::string> Offered(ShopCatalog& catalog) {
    // A set makes the comparison independent of the order in which the tables are walked, and a
    // failed match prints the names in sorted order.
    std::set<std::string> names;
    // The first 40 entries hold the pets in runs of six colours per species, so entry 37 becomes
    // "p6.1" (37 / 6 = 6, 37 % 6 = 1). The last species has just four entries, 36 to 39, which is
    // why the bound is 40 and not 42.
    for (int i = 0; i < 40; ++i)
        if (catalog.EntryAt(i).mOffered)
            names.insert(Name('p', i / 6, i % 6));
    for (int k = 0; k < 16; ++k)
        if (catalog.SupplyEntry(k).mOffered)
            names.insert(Name('s', k));
    for (UpgradeId u : kUpgradeIds)
        if (catalog.UpgradeEntry(u).mOffered)
            names.insert(Name('u', Number(u)));
    return names;
}

}  // namespace

class ShopCatalogTest : public WorldTest {
protected:
    // The query is set through a free function and would outlive the fixture. Resetting it here
    // also covers a test that stops early on a failed ASSERT, so challenge mode cannot leak into
    // the next test.
    void TearDown() override {
        SetChallengeModeQuery(nullptr);
        WorldTest::TearDown();
    }
    // Replaces the world's catalogue with a newly built one, then grants the starting fittings and
    // supplies. The unlock rules look at what the world holds, so these grants decide what a later
    // Refresh offers.
    void StoryStart() {
        mWorld->mCatalog = ShopCatalog(mWorld.get());
        mWorld->SetUpgradeFlag(kUpgradeFishTank, true, false);
        mWorld->SetUpgradeFlag(kUpgradeCashRegister, true, false);
        mWorld->SetSupplyCount(kSupplyFishFood, 1, false);
        mWorld->SetSupplyCount(kSupplyVacuumPump, 1, false);
    }
};

TEST_F(ShopCatalogTest, AFreshStoryShopOffersOnlyWeekZeroEntriesWhoseConditionsHold) {
    StoryStart();
    ShopCatalog& catalog = mWorld->mCatalog;
    catalog.Refresh();
    // The whole set is compared, so an entry offered by mistake fails the test just as a missing
    // one does.
    const std::set<std::string> expected = {
        "p0.0", "p0.2", "p0.3", "p0.5",  // fish in the owned tank, and "any colour"
        "p2.1", "p2.4", "p3.1", "p3.4", "p4.1", "p4.4", "p5.1", "p5.4", "p6.1", "s0", "s1", "u0", "u10",
    };
    EXPECT_EQ(Offered(catalog), expected);
    EXPECT_TRUE(catalog.SupplyEntry(kSupplyBone).mUnlimited && !catalog.SupplyEntry(kSupplyBone).mOffered)
        << "accessories are unlimited but wait for the pegboard";
    EXPECT_TRUE(catalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mUnlimited);
    EXPECT_EQ(catalog.AdoptableEntry(3).mUnlockWeek, 11);
}

// Asks the Is...Unlocked rules directly and does not call Refresh, so offers that stick from an
// earlier case cannot hide a rule that has stopped holding.
TEST_F(ShopCatalogTest, UnlockRulesNeedTheWeekAndTheirFittings) {
    StoryStart();
    ShopCatalog& catalog = mWorld->mCatalog;
    struct Case {
        const char* what;
        int week;
        std::vector<UpgradeId> upgrades;
        std::vector<int> supplies;
        UpgradeId id;
        bool unlocked;
    };
    // Where a threshold matters, cases come in pairs that differ in one condition: the bird cage
    // is unlocked in week 19 and locked in week 18, and the bird autofeeder changes with the seed
    // alone.
    const Case cases[] = {
        {"bird cage needs the fish tank", 19, {kUpgradeFishTank}, {}, kUpgradeBirdCage, true},
        {"bird cage too early", 18, {kUpgradeFishTank}, {}, kUpgradeBirdCage, false},
        {"bird autofeeder needs the seed", 32, {kUpgradeBirdCage}, {}, kUpgradeBirdAutoFeeder, false},
        {"bird autofeeder", 32, {kUpgradeBirdCage}, {kSupplyBirdSeed}, kUpgradeBirdAutoFeeder, true},
        {"rabbit autofeeder eats small food",
         36,
         {kUpgradeRabbitPen},
         {kSupplySmallFood},
         kUpgradeRabbitAutoFeeder,
         true},
        {"ultra tank needs three things",
         30,
         {kUpgradeExoticFishTank, kUpgradeSnails},
         {},
         kUpgradeUltraFishTank,
         false},
        {"ultra tank",
         30,
         {kUpgradeExoticFishTank, kUpgradeSnails},
         {kSupplySuperFishFood},
         kUpgradeUltraFishTank,
         true},
        {"cleanbot after week nine", 22, {}, {}, kUpgradeCleanBot, true},
        {"paw carpet needs the carpet", 40, {}, {}, kUpgradePawCarpet, false},
        {"hedgehog ultrafeeder needs its autofeeder",
         50,
         {kUpgradeHedgehogAutoFeeder},
         {},
         kUpgradeHedgehogUltraFeeder,
         true},
        {"spring decals in spring", 4, {}, {}, kUpgradeSpringDecals, true},
        {"summer decals not in spring", 4, {}, {}, kUpgradeSummerDecals, false},
        {"winter decals in winter", 45, {}, {}, kUpgradeWinterDecals, true},
    };
    for (const Case& c : cases) {
        // The cases share one world, so each starts by dropping the upgrades the previous one
        // granted.
        for (UpgradeId u : kUpgradeIds)
            mWorld->SetUpgradeFlag(u, false, false);
        for (UpgradeId u : c.upgrades)
            mWorld->SetUpgradeFlag(u, true, false);
        // Cages bring their supplies: only the case's own supplies are held.
        for (int s = 0; s < kSupplyCount; ++s)
            mWorld->SetSupplyCount(s, 0, false);
        // Must follow the wipe above, which in turn must follow the upgrades. Otherwise the bird
        // cage's own seed would unlock the autofeeder in the case that expects it locked.
        for (int s : c.supplies)
            mWorld->SetSupplyCount(s, 1, false);
        mWorld->mProgress.At(ProgressRecord::kWeek) = c.week;
        EXPECT_EQ(catalog.IsUpgradeUnlocked(c.id), c.unlocked) << c.what;
    }
    // The last case left no upgrades and no supplies, so fish food is at zero here and granting it
    // is the one change between the two checks.
    mWorld->mProgress.At(ProgressRecord::kWeek) = 30;
    EXPECT_FALSE(catalog.IsSupplyUnlocked(kSupplySuperFishFood)) << "super fish food needs fish food";
    mWorld->SetSupplyCount(kSupplyFishFood, 2, false);
    EXPECT_TRUE(catalog.IsSupplyUnlocked(kSupplySuperFishFood));
    // Accessories (10..15), past their weeks, wait for the pegboard; other supplies do not.
    mWorld->mProgress.At(ProgressRecord::kWeek) = 40;
    // The loop ends with the pegboard owned. The week 39 check below relies on that: with the
    // fitting in place, the week alone keeps the hamster wheel locked.
    for (bool pegboard : {false, true}) {
        mWorld->SetUpgradeFlag(kUpgradePegboard, pegboard, false);
        for (int kind : {kSupplyBone, kSupplyRedCollar, kSupplyHamsterWheel})
            EXPECT_EQ(catalog.IsSupplyUnlocked(kind), pegboard) << "accessory " << kind << " pegboard " << pegboard;
        EXPECT_TRUE(catalog.IsSupplyUnlocked(kSupplyKittyLitter)) << "pegboard " << pegboard;
    }
    mWorld->mProgress.At(ProgressRecord::kWeek) = 39;
    EXPECT_FALSE(catalog.IsSupplyUnlocked(kSupplyHamsterWheel)) << "the pegboard does not bring week 40 forward";
    mWorld->SetUpgradeFlag(kUpgradePegboard, false, false);
    mWorld->mProgress.At(ProgressRecord::kWeek) = 30;
    EXPECT_FALSE(catalog.IsPetUnlocked(PetSpecies::kBird, PetColour::kRainbow)) << "rainbow birds need the exotic cage";
    mWorld->SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
    EXPECT_FALSE(catalog.IsPetUnlocked(PetSpecies::kBird, PetColour::kRainbow)) << "and week 34";
    mWorld->mProgress.At(ProgressRecord::kWeek) = 34;
    EXPECT_TRUE(catalog.IsPetUnlocked(PetSpecies::kBird, PetColour::kRainbow));
}

TEST_F(ShopCatalogTest, RefreshNeverTakesAnOfferAwayAndCommitNeverClearsAFlag) {
    StoryStart();
    ShopCatalog& catalog = mWorld->mCatalog;
    mWorld->mProgress.At(ProgressRecord::kWeek) = 5;
    catalog.Refresh();
    // An ASSERT, since the checks on seen flags and lasting offers below mean nothing unless the
    // decals were offered first.
    ASSERT_TRUE(catalog.UpgradeEntry(kUpgradeSpringDecals).mOffered);
    catalog.CommitFlags();
    EXPECT_TRUE(catalog.UpgradeEntry(kUpgradeSpringDecals).mSeen);
    EXPECT_FALSE(catalog.AdoptableEntry(0).mSeen) << "adoptable slots are not committed";
    // Forces the offer on, so the slot staying unseen after the next commit cannot be put down to
    // its not being offered.
    catalog.AdoptableEntry(0).mOffered = true;
    catalog.CommitFlags();
    EXPECT_FALSE(catalog.AdoptableEntry(0).mSeen);

    mWorld->SetUpgradeFlag(kUpgradeFishTank, false, false);  // the fish tank sold off
    mWorld->mProgress.At(ProgressRecord::kWeek) = 20;  // summer
    catalog.Refresh();
    EXPECT_TRUE(catalog.PetEntry(PetSpecies::kFish, PetColour::kRed).mOffered) << "offers stay";
    EXPECT_TRUE(catalog.UpgradeEntry(kUpgradeSpringDecals).mOffered);
    EXPECT_FALSE(catalog.UpgradeEntry(kUpgradeSpringDecals).mSeen) << "spring decals out of season lose the seen flag";
    EXPECT_TRUE(catalog.UpgradeEntry(kUpgradeSummerDecals).mOffered);
    // The spring decals kept their offer while Refresh cleared their seen flag, so this commit
    // marks them seen again: the flag goes true, false, true across the test.
    catalog.CommitFlags();
    EXPECT_TRUE(catalog.UpgradeEntry(kUpgradeSpringDecals).mSeen);
}

TEST_F(ShopCatalogTest, ChallengeStockIsCountedAndDrawnFromTheWorldsGenerator) {
    SetChallengeModeQuery([] { return true; });
    // Seeding has to come before the catalogue is built, because construction draws the stock
    // counts.
    mWorld->SeedRandom(77);
    ShopCatalog catalog(mWorld.get());
    // A second generator with the same seed replays the draws. It must be consumed in the
    // catalogue's order, forty pets and then the accessories from bone to blue collar, or every
    // later count would mismatch.
    tw::platform::RandGenerator reference(77);
    for (int i = 0; i < 40; ++i) {
        EXPECT_FALSE(catalog.EntryAt(i).mUnlimited);
        // The + 1 keeps a stocked entry from starting empty: a remainder of 0 gives 1 and a
        // remainder of 9 gives 10.
        EXPECT_EQ(catalog.EntryAt(i).mCount, reference.Next() % 10 + 1) << i;
    }
    for (int kind = kSupplyBone; kind <= kSupplyBlueCollar; ++kind)
        EXPECT_EQ(catalog.SupplyEntry(kind).mCount, reference.Next() % 5 + 1) << kind;
    EXPECT_EQ(catalog.SupplyEntry(kSupplyHamsterWheel).mCount, 1) << "the hamster wheel is left alone";
    EXPECT_FALSE(catalog.SupplyEntry(kSupplyBlackCollar).mUnlimited);
    EXPECT_TRUE(catalog.IsUpgradeUnlocked(kUpgradeCleanBot)) << "challenge mode skips the week test";
}

TEST_F(ShopCatalogTest, EntriesOutsideTheTablesAreAScratchEntry) {
    ShopCatalog& catalog = mWorld->mCatalog;
    struct Case {
        PetSpecies species;
        PetColour colour;
    };
    // Plain run arithmetic would land these on other entries. Hedgehog with rainbow is 6 * 6 + 4 =
    // 40, which is supply 0, and colour 6 spills into the next species.
    const Case cases[] = {{PetSpecies::kHedgehog, PetColour::kRainbow},
                          {PetSpecies::kHedgehog, PetColour::kAny},
                          {PetSpecies::kAny, PetColour::kRed},
                          {static_cast<PetSpecies>(-1), PetColour::kGreen},
                          {PetSpecies::kKitten, static_cast<PetColour>(6)}};
    for (const Case& c : cases) {
        CatalogEntry& entry = catalog.PetEntry(c.species, c.colour);
        // Holds on every pass although the previous pass wrote 99, so the scratch entry has to be
        // blank again each time it is handed out.
        EXPECT_EQ(entry.mCount, 0);
        EXPECT_FALSE(entry.mUnlimited || entry.mSeen || entry.mOffered);
        entry.mCount = 99;  // what a caller writes there goes nowhere
    }
    EXPECT_EQ(catalog.SupplyEntry(16).mCount, 0);
    EXPECT_EQ(catalog.UpgradeEntry(static_cast<UpgradeId>(-1)).mCount, 0);
    EXPECT_EQ(catalog.EntryAt(40).mCount, 1) << "supply 0 is untouched";
    // Slots 17 and 1 are 16 apart and share an entry, so an adoptable index wraps where the other
    // tables fall back to the scratch entry.
    EXPECT_EQ(&catalog.AdoptableEntry(17), &catalog.AdoptableEntry(1)) << "slots are masked";
    EXPECT_EQ(&catalog.PetEntry(PetSpecies::kHedgehog, PetColour::kBlue), &catalog.EntryAt(39));
    EXPECT_EQ(CountLogged("ShopCatalog::PetEntry: no entry for 6, 4"), 1);
}

TEST_F(ShopCatalogTest, TheTextFormRoundTrips) {
    StoryStart();
    ShopCatalog& catalog = mWorld->mCatalog;
    mWorld->mProgress.At(ProgressRecord::kWeek) = 27;
    catalog.Refresh();
    catalog.CommitFlags();
    // Set after the commit so that the file carries values Refresh did not produce: a count of 7,
    // and a slot that is offered but not seen.
    catalog.PetEntry(PetSpecies::kBird, PetColour::kBlue).mCount = 7;
    catalog.AdoptableEntry(5).mOffered = true;

    TFile* file = FileOpen("user:catalog.txt", kFileWriteText);
    ASSERT_NE(file, nullptr);
    catalog.Save(file);
    // Closed before reading back, so that buffered text has reached the file.
    FileClose(file);
    const std::string text = ReadFile("user/catalog.txt");
    // Ten one-digit words with their spaces make 20 characters, which is two entries. The first is
    // unlimited, seen and offered from week 0; the second is unlimited, neither seen nor offered,
    // with unlock week 8.
    EXPECT_EQ(text.substr(0, 20), "0 1 1 1 0 0 1 0 0 8 ") << "count, unlimited, seen, offered, week";

    WordList words;
    ASSERT_TRUE(words.ReadFile("user:catalog.txt"));
    EXPECT_EQ(words.Count(), 112u * 5u);
    // Built without a world, so the copy has to get its matching values from Load.
    ShopCatalog copy;
    ASSERT_TRUE(copy.Load(words));
    for (int i = 0; i < ShopCatalog::kEntryCount; ++i) {
        const CatalogEntry& a = catalog.EntryAt(i);
        const CatalogEntry& b = copy.EntryAt(i);
        EXPECT_TRUE(a.mCount == b.mCount && a.mUnlimited == b.mUnlimited && a.mSeen == b.mSeen &&
                    a.mOffered == b.mOffered && a.mUnlockWeek == b.mUnlockWeek)
            << i;
    }
    WordList shortList;
    // Four words where an entry takes five: the unlock week of the first entry is missing.
    shortList.AddText("1 0 0 1");
    EXPECT_FALSE(copy.Load(shortList)) << "a short list stops at the missing word";
}
