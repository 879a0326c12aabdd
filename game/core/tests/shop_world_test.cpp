// The world's queries, name tables, progress record and its text form, and the layout of the
// movable fittings.
#include "engine/core/file.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "game/actors/tests/world_fixture.h"
#include "game/core/game_mode.h"
#include "game/core/word_list.h"

#include <cmath>
#include <filesystem>
#include <sstream>

// Pins down what a shop world answers when asked about seasons, shift end, upgrades, names, saved
// progress and layout. Tests often set world fields directly, call a query and compare; the
// progress and layout tests go through text files that WordList cuts into words. Upgrades and
// supplies share one flat progress record with cash, donations and week, so several expectations
// are really about slot numbers. Expected log lines are counted, which makes their wording part of
// the tested behaviour. The challenge mode query and the seed setting outlive a world, so the
// fixture clears both after each test.
class ShopWorldTest : public WorldTest {
protected:
    void TearDown() override {
        SetChallengeModeQuery(nullptr);
        SetGlobalSetting(kSettingWorldSeed, TString());
        WorldTest::TearDown();
    }
    void SetWeek(int week) { mWorld->mProgress.At(ProgressRecord::kWeek) = week; }
};

TEST_F(ShopWorldTest, OneWorldAtATimeBehindTheGlobalPointer) {
    EXPECT_EQ(ShopWorld::Get(), mWorld.get());
    mWorld.reset();
    EXPECT_EQ(ShopWorld::Get(), nullptr);
}

TEST_F(ShopWorldTest, TheWorldSeedSettingReplaysARun) {
    SetGlobalSetting(kSettingWorldSeed, "1234");
    std::vector<int> first, second;
    {
        // Drops the fixture's world, and the braces end the first local world before the second is
        // built, so the two runs share nothing but the setting.
        mWorld.reset();
        ShopWorld world{BareWorld{}};
        for (int i = 0; i < 5; ++i)
            first.push_back(world.Rand());
    }
    {
        ShopWorld world{BareWorld{}};
        for (int i = 0; i < 5; ++i)
            second.push_back(world.Rand());
    }
    EXPECT_EQ(first, second);
    tw::platform::RandGenerator reference(1234);
    // The first number equals the first draw of a plain generator, so building a bare world uses
    // up no random number.
    EXPECT_EQ(first[0], reference.Next());
}

TEST_F(ShopWorldTest, SeasonsAndWeekTests) {
    using enum Season;
    struct Case {
        int week;
        Season season;
        bool afterNine;
    };
    // Pairs on both sides of each change: 9 and 10, 13 and 14, 26 and 27, 39 and 40. Each season
    // is thirteen weeks long; 0 and 53 lie outside the year and fall to the nearest season.
    const Case cases[] = {{0, kSpring, false}, {9, kSpring, false}, {10, kSpring, true}, {13, kSpring, true},
                          {14, kSummer, true}, {26, kSummer, true}, {27, kFall, true},   {39, kFall, true},
                          {40, kWinter, true}, {52, kWinter, true}, {53, kWinter, true}};
    for (const Case& c : cases) {
        SetWeek(c.week);
        EXPECT_EQ(mWorld->SeasonOf(), c.season) << c.week;
        EXPECT_EQ(mWorld->IsAfterWeekNine(), c.afterNine) << c.week;
    }
    SetChallengeModeQuery([] { return true; });
    // Week 2 alone would give spring and not after week nine, so both answers below come from
    // challenge mode.
    SetWeek(2);
    mWorld->mChallengeSeason = kWinter;
    EXPECT_EQ(mWorld->SeasonOf(), kWinter) << "challenge mode rotates its own season";
    EXPECT_TRUE(mWorld->IsAfterWeekNine());
}

TEST_F(ShopWorldTest, TheShiftEndsByTimeOrInChallengeModeByWalkOuts) {
    mWorld->mShiftTimeLeft = 0.01f;
    EXPECT_FALSE(mWorld->IsShiftOver());
    mWorld->mShiftTimeLeft = 0;
    EXPECT_TRUE(mWorld->IsShiftOver());
    SetChallengeModeQuery([] { return true; });
    // The shift time is still 0 from above, so an open shift here shows that the walk-outs alone
    // decide; the limit is five.
    mWorld->mWalkOuts = 4;
    EXPECT_FALSE(mWorld->IsShiftOver()) << "time does not count in challenge mode";
    mWorld->mWalkOuts = 5;
    EXPECT_TRUE(mWorld->IsShiftOver());
    mWorld->mCheat = true;
    EXPECT_FALSE(mWorld->IsShiftOver());

    mWorld->mDoorCounter = 29;
    EXPECT_FALSE(mWorld->IsDoorOpen());
    mWorld->mDoorCounter = 30;
    EXPECT_TRUE(mWorld->IsDoorOpen());
}

TEST_F(ShopWorldTest, UpgradesAndSuppliesLiveInTheProgressRecord) {
    mWorld->SetUpgradeFlag(kUpgradePegboard, true, false);
    mWorld->SetSupplyCount(kSupplyHamsterWheel, 3, false);
    EXPECT_TRUE(mWorld->HasUpgrade(kUpgradePegboard));
    // The record holds cash, donations and week in slots 0 to 2, then 40 upgrades from slot 3 and
    // the supplies from slot 43. The pegboard is upgrade 23 and lands in slot 26; the wheel is
    // supply 15 and lands in slot 58.
    EXPECT_EQ(mWorld->mProgress.At(3 + 23), 1);
    EXPECT_EQ(mWorld->mProgress.At(43 + 15), 3);
    EXPECT_TRUE(mWorld->HasSupply(kSupplyHamsterWheel));
    EXPECT_FALSE(mWorld->HasSupply(kSupplyBlueCollar));
    // One past the last upgrade. Unchecked, its slot would be 3 + 40 = 43, the first supply, so a
    // stray id would hand out a supply.
    EXPECT_FALSE(mWorld->HasUpgrade(static_cast<UpgradeId>(kUpgradeCount)));
    mWorld->SetUpgradeFlag(static_cast<UpgradeId>(kUpgradeCount), true, false);
    EXPECT_EQ(mWorld->mProgress.At(ProgressRecord::kFirstSupply), 0) << "id 40 is not supply 0";
    EXPECT_EQ(CountLogged("ShopWorld::SetUpgradeFlag: no upgrade 40"), 1);

    int x = 0, y = 0;
    // The whole-number offset drops the fraction towards zero, -12.7 to -12 and not -13, while the
    // draw transform keeps it.
    mWorld->mViewOffset = TVec2(-12.7f, 3.9f);
    mWorld->GetViewOffsetInt(x, y);
    EXPECT_EQ(x, -12);
    EXPECT_EQ(y, 3);
    EXPECT_FLOAT_EQ(mWorld->GetViewDrawParams().mTransform.m[2][0], -12.7f);
}

TEST_F(ShopWorldTest, SwitchingFittingsBringsSuppliesAndAnnouncesOrHoldsTheirNewItems) {
    ShopWorld& w = *mWorld;
    // The kitty pen (6) brings cat food (6) and kitty litter (8); the litter is already held.
    w.SetSupplyCount(kSupplyKittyLitter, 1, false);
    // The last argument asks for an announcement. The flags then tell apart what is new, here the
    // pen and its cat food, from the litter that was held before.
    w.SetUpgradeFlag(kUpgradeKittyPen, true, true);
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeKittyPen).mCount, 0) << "owned: no longer on offer";
    EXPECT_EQ(w.mProgress.Supply(kSupplyCatFood), 1);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplyCatFood).mCount, 0);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeKittyPen)], NewItemFlag::kAnnounced) << "announced";
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplyCatFood)], NewItemFlag::kAnnounced)
        << "its food with it";
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplyKittyLitter)], NewItemFlag::kHeld)
        << "the held litter is not announced again";

    // Taken away, the pen leaves the supplies it brought as they are.
    w.SetUpgradeFlag(kUpgradeKittyPen, false, false);
    // mCount is what the catalog still offers, so it runs opposite to ownership: 0 when owned, 1
    // when given back.
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeKittyPen).mCount, 1);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeKittyPen)], NewItemFlag::kNotHeld);
    EXPECT_TRUE(w.HasSupply(kSupplyCatFood) && w.HasSupply(kSupplyKittyLitter));

    // Without an announcement an owned fitting is held at once; a supply set to 0 is offered again.
    w.SetUpgradeFlag(kUpgradeGravelStation, true, false);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::UpgradeNewItemSlot(kUpgradeGravelStation)], NewItemFlag::kHeld);
    w.SetSupplyCount(kSupplyCatFood, 0, true);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplyCatFood).mCount, 1);
    EXPECT_EQ(w.mNewItemFlags[ShopWorld::SupplyNewItemSlot(kSupplyCatFood)], NewItemFlag::kNotHeld);
}

TEST_F(ShopWorldTest, NameTables) {
    struct Named {
        const char* name;
        FRActor* object;
    };
    ShopWorld& w = *mWorld;
    // Lookups are exact and mind the case: cassie is the keeper, Cassie is nobody. Two names may
    // lead to one object, and a name without an object, or an empty one, gives null.
    const Named objects[] = {
        {"fish tank", &w.mCages[kCageSlotFishTank]},
        {"ultra fish tank", &w.mCages[kCageSlotUltraFishTank]},
        {"bird cage", &w.mCages[kCageSlotBirdCage]},
        {"rabbit cage", &w.mCages[kCageSlotRabbitPen]},
        {"hamster pen", &w.mCages[kCageSlotHamsterPen]},
        {"kitty pen", &w.mCages[kCageSlotKittyPen]},
        {"cat food", &w.mTools[kToolSlotCatFood]},
        {"small food", &w.mTools[kToolSlotSmallFood]},
        {"shavings", &w.mTools[kToolSlotShavings]},
        {"kitty litter", &w.mTools[kToolSlotKittyLitter]},
        {"dog food", &w.mTools[kToolSlotDogFood]},
        {"diver", &w.mAccessories[Index(AccessoryType::kDiver)]},
        {"hamster wheel", &w.mAccessories[Index(AccessoryType::kHamsterWheel)]},
        {"blue collar", &w.mAccessories[Index(AccessoryType::kBlueCollar)]},
        {"fill station", &w.mGravelDispenser},
        {"water station", &w.mWaterDispenser},
        {"bowl station", &w.mBowlDispenser},
        {"shopkeeper", &w.mKeeper},
        {"cassie", &w.mKeeper},
        {"Cassie", nullptr},
        {"antagonist", &w.mAntagonist},
        {"store pet", &w.mStorePet},
        {"super fish food", nullptr},
        {"", nullptr},
    };
    for (const Named& n : objects)
        EXPECT_EQ(w.FindObjectByName(n.name), n.object) << n.name;

    struct Kind {
        UpgradeId id;
        FRActor* cage;
    };
    // Upgrades that are no object in the shop, such as the carpet, give null. The water station
    // upgrade leads to the bowl dispenser, although the name water station finds the water
    // dispenser.
    const Kind kinds[] = {{kUpgradeFishTank, &w.mCages[kCageSlotFishTank]},
                          {kUpgradeBirdCage, &w.mCages[kCageSlotBirdCage]},
                          {kUpgradeHamsterPen, &w.mCages[kCageSlotHamsterPen]},
                          {kUpgradeDonationBox, nullptr},
                          {kUpgradeCleanBot, &w.mCleanBot},
                          {kUpgradeWaterStation, &w.mBowlDispenser},
                          {kUpgradeGravelStation, &w.mGravelDispenser},
                          {kUpgradeCarpet, nullptr}};
    for (const Kind& k : kinds)
        EXPECT_EQ(w.GetCageByKind(k.id), k.cage) << Number(k.id);
    EXPECT_NE(w.GetCageByKind(kUpgradeWaterStation), w.FindObjectByName("water station"));
    EXPECT_EQ(w.GetSupplyByKind(kSupplySuperFishFood), nullptr);
    EXPECT_EQ(w.GetSupplyByKind(16), nullptr);
    for (int kind : {kSupplyFishFood, kSupplyNewspaper, kSupplySmallFood, kSupplyKittyLitter, kSupplyBone,
                     kSupplyRedCollar, kSupplyHamsterWheel})
        EXPECT_EQ(w.GetSupplyByKind(kind), w.FindObjectByName(ShopWorld::SupplyName(kind))) << kind;

    // The word exotic stands for the rainbow colour; the word rainbow itself is not recognised and
    // falls to kAny.
    EXPECT_EQ(ShopWorld::ColourFromName("exotic"), PetColour::kRainbow);
    EXPECT_EQ(ShopWorld::ColourFromName("rainbow"), PetColour::kAny);
    EXPECT_EQ(ShopWorld::SpeciesFromName("hedgehog"), PetSpecies::kHedgehog);
    EXPECT_EQ(ShopWorld::SpeciesFromName("Fish"), PetSpecies::kAny);
    EXPECT_EQ(ShopWorld::SpeciesName(PetSpecies::kKitten), TString("kitten"));
    EXPECT_TRUE(ShopWorld::SpeciesName(PetSpecies::kAny).IsEmpty());
    EXPECT_EQ(ShopWorld::UpgradeName(kUpgradeSelfCleaningLitter), TString("self cleaning litter"));
    EXPECT_TRUE(ShopWorld::UpgradeName(static_cast<UpgradeId>(40)).IsEmpty());
    EXPECT_EQ(ShopWorld::CustomerTypeFromName("dude"), CustomerType::kDude);
    EXPECT_EQ(ShopWorld::CustomerTypeFromName("man"), CustomerType::kDad);
    // An unknown type falls back to kDad, the answer man gives too, so a caller cannot tell a
    // misspelled type from a real one.
    EXPECT_EQ(ShopWorld::CustomerTypeFromName("alien"), CustomerType::kDad);
    // Supply names and species names must not overlap, or text naming a supply would be taken for
    // a pet.
    for (int kind = 0; kind < kSupplyCount; ++kind)
        EXPECT_EQ(ShopWorld::SpeciesFromName(ShopWorld::SupplyName(kind)), PetSpecies::kAny);
    constexpr AccessoryType kBone = AccessoryType::kBone;
    // Indexed by supply kind: 0 to 10 share kBone, so that answer does not prove that a supply is
    // the bone, and 11 to 15 have a type of their own.
    const AccessoryType accessoryTypes[16] = {kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              kBone,
                                              AccessoryType::kRedCollar,
                                              AccessoryType::kBlackCollar,
                                              AccessoryType::kDiver,
                                              AccessoryType::kBlueCollar,
                                              AccessoryType::kHamsterWheel};
    for (int kind = 0; kind < kSupplyCount; ++kind)
        EXPECT_EQ(AccessoryTypeOfSupply(kind), accessoryTypes[kind]) << kind;
}

TEST_F(ShopWorldTest, TheProgressRecordRoundTripsThroughTheWorld) {
    ProgressRecord& progress = mWorld->mProgress;
    progress.At(ProgressRecord::kCash) = 1234;
    progress.At(ProgressRecord::kDonations) = -5;
    progress.At(ProgressRecord::kWeek) = 17;
    mWorld->SetUpgradeFlag(kUpgradeExoticBirdCage, true, false);
    mWorld->SetUpgradeFlag(kUpgradeHedgehogUltraFeeder, true, false);
    mWorld->SetSupplyCount(kSupplyBirdSeed, 4, false);
    progress.BestEarnings(52) = 900;
    TFile* file = FileOpen("user:progress.txt", kFileWriteText);
    ASSERT_NE(file, nullptr);
    progress.Save(file);
    FileClose(file);
    const std::string text = ReadFile("user/progress.txt");
    // Cash, donations and week take a line each; the upgrade flags then begin a line of their own,
    // parted by spaces.
    EXPECT_EQ(text.substr(0, 15), "1234\n-5\n17\n0 0 ");

    WordList words;
    ASSERT_TRUE(words.ReadFile("user:progress.txt"));
    // 3 leading numbers + 40 upgrades + 16 supplies = 59.
    EXPECT_EQ(words.Count(), 59u);
    progress.Clear();
    ASSERT_TRUE(progress.Load(words));
    EXPECT_EQ(progress.At(ProgressRecord::kCash), 1234);
    EXPECT_EQ(progress.At(ProgressRecord::kDonations), -5);
    EXPECT_EQ(mWorld->GetWeek(), 17);
    EXPECT_TRUE(mWorld->HasUpgrade(kUpgradeExoticBirdCage) && mWorld->HasUpgrade(kUpgradeHedgehogUltraFeeder) &&
                !mWorld->HasUpgrade(kUpgradeHamsterPen));
    EXPECT_EQ(progress.At(ProgressRecord::kFirstSupply + 2), 4);
    EXPECT_EQ(progress.BestEarnings(52), 0) << "best earnings live in the player file";
    EXPECT_EQ(progress.At(150), 0);

    WordList shortList;
    // Cash 10, donations 2, week 3 and the first two upgrades set; the words then run out and the
    // load answers false without undoing them.
    shortList.AddText("10 2 3 1 1");
    progress.Clear();
    EXPECT_FALSE(progress.Load(shortList));
    EXPECT_EQ(progress.At(ProgressRecord::kCash), 10) << "what was read stays applied";
    EXPECT_TRUE(mWorld->HasUpgrade(kUpgradeExoticFishTank));
    EXPECT_FALSE(mWorld->HasUpgrade(kUpgradeBirdCage));
}

TEST_F(ShopWorldTest, WordsAreCutAtWhiteSpaceAndHighBytes) {
    WordList words;
    // Blanks, tabs and newlines part words, and so does the byte 0xe9, which splits na and me.
    words.AddText("ver030 12\n\t-3 na\xe9me x");
    TString word;
    int number = 0;
    ASSERT_TRUE(words.Next(word));
    EXPECT_EQ(word, TString("ver030"));
    ASSERT_TRUE(words.NextInt(number));
    EXPECT_EQ(number, 12);
    ASSERT_TRUE(words.NextInt(number));
    EXPECT_EQ(number, -3);
    ASSERT_TRUE(words.Next(word));
    EXPECT_EQ(word, TString("na"));
    ASSERT_TRUE(words.Next(word));
    EXPECT_EQ(word, TString("me"));
    EXPECT_EQ(words.Count(), 1u);
    EXPECT_FALSE(WordList().ReadFile("layouts/none.lay"));
}

TEST_F(ShopWorldTest, TheShopLayoutPlacesTheMovableFittings) {
    ShopWorld& w = *mWorld;
    w.mMop = FRMop(&w);
    w.mScenery[kSceneryDoghouse] = FRActor(&w, TString(), false);
    for (int i : {kCageSlotFishTank, kCageSlotExoticFishTank, kCageSlotUltraFishTank, kCageSlotRabbitPen})
        w.mCages[i] = FRPetCage(&w);
    for (FRTool& tool : w.mTools)
        tool = FRTool(&w);
    for (FRBowl& bowl : w.mBowls)
        bowl = FRBowl(&w);
    w.LoadShopLayout("assets/layouts/shop01.lay");
    WordList words;
    ASSERT_TRUE(words.ReadFile("layouts/shop01.lay"));
    // 18 records of 4 words: x, y and the two numbers of the cell.
    ASSERT_EQ(words.Count(), 72u);
    std::vector<float> v;
    for (float f = 0; words.NextFloat(f);)
        v.push_back(f);
    auto record = [&](int r, int i) { return v[size_t(r * 4 + i)]; };
    struct Placed {
        int record;
        FRActor* actor;
    };
    // A record belongs to its fitting by position in the file alone. Record 16 appears twice
    // because one record places more than one bowl.
    const Placed placed[] = {{0, &w.mMop},
                             {3, &w.mScenery[kSceneryDoghouse]},
                             {4, &w.mCages[kCageSlotFishTank]},
                             {5, &w.mCages[kCageSlotExoticFishTank]},
                             {6, &w.mTools[kToolSlotFishFood]},
                             {12, &w.mTools[kToolSlotDogFood]},
                             {13, &w.mTools[kToolSlotShavings]},
                             {14, &w.mTools[kToolSlotSmallFood]},
                             {15, &w.mCages[kCageSlotUltraFishTank]},
                             {16, &w.mBowls[0]},
                             {16, &w.mBowls[2]},
                             {17, &w.mCages[kCageSlotRabbitPen]}};
    for (const Placed& p : placed) {
        EXPECT_FLOAT_EQ(p.actor->GetX(), record(p.record, 0)) << p.record;
        EXPECT_FLOAT_EQ(p.actor->GetY(), record(p.record, 1)) << p.record;
        EXPECT_EQ(p.actor->GetCell(), (CellPos{int(record(p.record, 2)), int(record(p.record, 3))})) << p.record;
    }

    // A short file places the complete records only.
    WriteFile("assets/layouts/short.lay", {'1', ' ', '2', ' ', '3', ' ', '4', ' ', '9', ' ', '9'});
    // The file holds six words: record 0 is complete with x 1, y 2 and cell (3, 4), record 1 stops
    // after two words, and the doghouse's record 3 is absent.
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    ShopWorld fresh{BareWorld{}};
    fresh.LoadShopLayout("layouts/short.lay");
    EXPECT_FLOAT_EQ(fresh.mMop.GetX(), 0.0f) << "default actors have no sprite to place";
    fresh.mMop = FRMop(&fresh);
    fresh.mScenery[kSceneryDoghouse] = FRActor(&fresh, TString(), false);
    fresh.LoadShopLayout("layouts/short.lay");
    EXPECT_EQ(fresh.mMop.GetCell(), (CellPos{3, 4}));
    EXPECT_FLOAT_EQ(fresh.mMop.GetY(), 2.0f);
    EXPECT_EQ(fresh.mScenery[kSceneryDoghouse].GetCell(), (CellPos{0, 0}));
}

// A layout that is empty, random, or holds a value that is no number, not finite or off the shop
// is named with the first fault; a refused record leaves its actor where it was and the records
// after it are still placed.
TEST_F(ShopWorldTest, ADamagedShopLayoutIsNamedAndItsBadRecordsRefused) {
    // Read before the loop below overwrites this very file with damaged text.
    const std::string good = ReadFile("assets/layouts/shop01.lay");
    std::vector<std::string> words;
    {
        std::istringstream in(good);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    ASSERT_EQ(words.size(), 72u);
    // The committed layout with word `index` (record * 4 + field) replaced.
    auto with = [&](size_t index, const std::string& word) {
        std::vector<std::string> changed = words;
        changed[index] = word;
        std::string text;
        for (const std::string& w : changed)
            text += w + " ";
        return text;
    };
    // Repeatable, not truly random: 7919 % 91 = 2, so the characters climb in steps of two from 32
    // and stay within 32 to 122. The first word starts with a quotation mark, so record 1 word 1
    // is already no number.
    std::string random(300, ' ');
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = char(32 + (i * 7919) % 91);  // a blank every 91 bytes
    struct Case {
        const char* what;
        std::string text;
        const char* logged;
        // The value -1 means that no record is placed at all.
        int unplacedRecord;  // 1-based, 0 when every record is placed
    };
    // 1e39 reads as infinite because a float ends near 3.4e38. Positions are refused when far off,
    // cells when they leave the floor or are no whole number.
    const Case cases[] = {
        {"empty", "", "shop01.lay is empty; the fittings keep their places", -1},
        {"random", random, "shop01.lay record 1 word 1 ", -1},
        {"nan", with(4 * 4 + 0, "nan"), "shop01.lay record 5 word 1 \"nan\" is not a finite number; 1 of 18", 5},
        {"infinite", with(4 * 4 + 1, "1e39"), "record 5 word 2 \"1e39\" is not a finite number", 5},
        {"far off", with(15 * 4 + 0, "-90000"), "record 16 word 1 \"-90000\" is out of range", 16},
        {"off the floor", with(17 * 4 + 2, "19"), "record 18 cell (19, 5) is off the floor", 18},
        {"below the grid", with(17 * 4 + 3, "-2"), "record 18 word 4 \"-2\" is out of range", 18},
        {"a word", with(0 * 4 + 3, "one"), "record 1 word 4 \"one\" is not a whole number", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAsset("layouts/shop01.lay", std::vector<uint8_t>(c.text.begin(), c.text.end()));
        ShopWorld& w = *mWorld;
        // Fresh actors for each case, so a place set by the case before cannot pass for a result
        // of this one.
        w.mMop = FRMop(&w);
        w.mCages[kCageSlotFishTank] = FRPetCage(&w);
        w.mCages[kCageSlotUltraFishTank] = FRPetCage(&w);
        w.mCages[kCageSlotRabbitPen] = FRPetCage(&w);
        // Runs in step with records below: the mop is record 1, the fish tank 5, the ultra fish
        // tank 16 and the rabbit pen 18, counted from 1 as in the log.
        const std::vector<FRActor*> byRecord = {&w.mMop, &w.mCages[kCageSlotFishTank],
                                                &w.mCages[kCageSlotUltraFishTank], &w.mCages[kCageSlotRabbitPen]};
        const int records[] = {1, 5, 16, 18};
        // -7 marks an actor that was not placed; an x other than -7 after the load means its
        // record was accepted.
        for (FRActor* actor : byRecord)
            actor->SetPosition(-7.0f, -7.0f);
        w.LoadShopLayout("assets/layouts/shop01.lay");
        EXPECT_EQ(CountLogged(c.logged), 1) << c.logged;
        for (size_t i = 0; i < byRecord.size(); ++i) {
            // In the nan case the bad record is 5: the fish tank must stay at -7 while the mop,
            // ultra fish tank and rabbit pen move. With -1 all four must stay.
            const bool placed = c.unplacedRecord >= 0 && c.unplacedRecord != records[i];
            EXPECT_EQ(byRecord[i]->GetX() != -7.0f, placed) << "record " << records[i];
            EXPECT_TRUE(std::isfinite(byRecord[i]->GetX()) && std::isfinite(byRecord[i]->GetY()));
        }
    }
    // The file has to go first, as a folder cannot be created under a name that a file holds.
    std::filesystem::remove(mRoot + "/assets/layouts/shop01.lay");
    std::filesystem::create_directories(mRoot + "/assets/layouts/shop01.lay");
    mWorld->LoadShopLayout("assets/layouts/shop01.lay");
    EXPECT_EQ(CountLogged("assets/layouts/shop01.lay is a folder; the fittings keep their places"), 1);
}
