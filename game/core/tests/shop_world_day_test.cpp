// The shop's calendar: start states of both modes, the week tables, the week set-up, the
// store-pet choice of a challenge, ending a day and telling when it is over.
#include "game/core/tests/built_world.h"

#include <algorithm>
#include <optional>
#include <vector>

using DayTest = BuiltWorldTest;

TEST_F(DayTest, ShiftLengthsAndGoalsByWeek) {
    struct Case {
        int week;
        float shift;
        int goal, expert;
    };
    // The rows sit where a table changes step, and on both sides of the calendar: week -1 gives
    // zeros throughout, while week 53 still has a shift but no goals.
    const Case cases[] = {
        {0, 0, 0, 0},           // a new story game's day is over at once
        {1, 45, 60, 80},        {2, 90, 100, 200},     {3, 90, 160, 250},    {4, 120, 180, 280},
        {7, 150, 300, 500},     {8, 180, 350, 650},    {10, 180, 500, 700},  // expert goal dips
        {20, 180, 1500, 1800},  {21, 210, 1750, 2000}, {22, 220, 1800, 2100}, {26, 220, 2050, 2500},
        {27, 210, 2100, 2600},  {29, 210, 2300, 2800}, {30, 210, 1500, 3000}, // week 30's goal dips
        {31, 240, 2400, 3300},  {40, 240, 4000, 4700}, {41, 270, 4050, 4800}, {42, 270, 3900, 4100},
        {50, 270, 4800, 5900},  {51, 300, 5000, 5900}, {52, 300, 5500, 6000},
        {53, 300, 0, 0},        // the finale's day, no goals
        {-1, 0, 0, 0},
    };
    // Uses the fixture's world as it stands, without a build, since the goals need no more than
    // the week in the progress record.
    ShopWorld& w = *mWorld;
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ShopWorld::ShiftLengthOfWeek(c.week), c.shift) << c.week;
        w.mProgress.At(ProgressRecord::kWeek) = c.week;
        EXPECT_EQ(w.GetDayGoal(), c.goal) << c.week;
        EXPECT_EQ(w.GetExpertGoal(), c.expert) << c.week;
    }
    // The last row left the week at -1, for which the tables give 0, so 123 and 456 can only come
    // from the two challenge fields.
    SetChallengeModeQuery([] { return true; });
    w.mChallengeDayGoal = 123;
    w.mChallengeExpertGoal = 456;
    EXPECT_EQ(w.GetDayGoal(), 123);
    EXPECT_EQ(w.GetExpertGoal(), 456);
}

TEST_F(DayTest, StoryStartsAtWeekZeroWithTheSmallShop) {
    ShopWorld& w = Build(false);
    EXPECT_EQ(ShopWorld::Get(), &w);
    EXPECT_EQ(w.GetWeek(), 0);
    // Runs over every upgrade, so one that slips into the starting shop fails here as surely as
    // one that is missing.
    for (UpgradeId id : kUpgradeIds)
        EXPECT_EQ(w.HasUpgrade(id), id == kUpgradeFishTank || id == kUpgradeCashRegister) << Number(id);
    // The starting supplies are those up to the vacuum pump in the enum's order. A kind inserted
    // before it would count as owned from the start.
    for (int kind = 0; kind < kSupplyCount; ++kind)
        EXPECT_EQ(w.mProgress.Supply(kind), kind <= kSupplyVacuumPump ? 1 : 0) << kind;
    // Seven species in five colours each. The list runs species by species, so a pet's index is
    // species * 5 + colour.
    ASSERT_EQ(w.mSalePets.size(), 35u);
    for (PetColour colour : kPetColours)
        EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, colour)->GetCount(),
                  colour == PetColour::kYellow || colour == PetColour::kRainbow ? 0 : 5)
            << Number(colour);
    EXPECT_EQ(w.mAdoptablePets.size(), 16u);
    EXPECT_EQ(w.mPlayState, kPlayStory);
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 0.0f);
    // Week 0 has a shift of zero and nobody in the shop, so the finish test already holds before
    // the first tick.
    EXPECT_TRUE(w.IsDayFinished()) << "week 0 goes straight to its result";
    EXPECT_EQ(w.mStorePet.GetPetKind(), StorePetKind::kNone);
    EXPECT_EQ(w.mTutorialResult, TutorialResult::kNone);
    EXPECT_EQ(w.mNewItemShowing, kNoNewItem);
    EXPECT_EQ(w.mChallengeDayGoal, 500);
    EXPECT_EQ(w.mChallengeExpertGoal, 1500);
    EXPECT_FLOAT_EQ(w.mSpawnInterval, 12.0f);
    EXPECT_EQ(w.mNextOfferCash, 500);
    // The timer is drawn at random, so only its range is checked here. The seed test further down
    // checks the value itself.
    EXPECT_GE(w.mRandomEventTimer, 15.0f);
    EXPECT_LE(w.mRandomEventTimer, 45.0f);
    EXPECT_EQ(w.mViewOffset, TVec2());
    // The fixed fittings stand where the floor expects them, and the bowls share one record.
    EXPECT_EQ(w.mScenery[kSceneryCounter].GetCell(), (CellPos{3, 2})) << "the keeper's home spot";
    EXPECT_EQ(w.mCages[kCageSlotPuppyPen].GetFootprintCell(), (CellPos{12, 10}));
    EXPECT_EQ(w.mBowls[0].GetCell(), w.mBowls[2].GetCell());
    EXPECT_EQ(w.mDrawList.size(), 11u);
    EXPECT_EQ(w.mCages[kCageSlotHedgehogPen].GetUpgradeId(), kUpgradeHedgehogPen);
    EXPECT_EQ(w.mTools[kToolSlotSmallFood].GetSupplyKind(), kSupplySmallFood);
    EXPECT_EQ(w.mTools[kToolSlotKittyLitter].GetSupplyKind(), kSupplyKittyLitter);
}

TEST_F(DayTest, TheStartingPetsSitInTheirCagesSlotBySlot) {
    struct Case {
        int cage;
        PetSpecies species;
        std::vector<PetColour> colours;  // slot by slot; the slots after them are free
    };
    using enum PetColour;
    // Pets fill the slots from the first without gaps, in the order given. The same colour may sit
    // in several cages, such as the red fish in the first tank and in the ultra tank.
    const Case cases[] = {
        {kCageSlotFishTank, PetSpecies::kFish, {kRed, kGreen, kBlue}},
        {kCageSlotExoticFishTank, PetSpecies::kFish, {kRainbow, kYellow}},
        {kCageSlotUltraFishTank, PetSpecies::kFish, {kRed, kYellow, kGreen, kBlue, kRainbow}},
        {kCageSlotBirdCage, PetSpecies::kBird, {kRed, kBlue}},
        {kCageSlotExoticBirdCage, PetSpecies::kBird, {kRed, kYellow, kBlue, kRainbow}},
        {kCageSlotPuppyPen, PetSpecies::kPuppy, {}},
        {kCageSlotKittyPen, PetSpecies::kKitten, {}},
        {kCageSlotHedgehogPen, PetSpecies::kHedgehog, {kRed, kGreen, kBlue}},
        {kCageSlotHamsterPen, PetSpecies::kHamster, {kRed, kGreen, kBlue}},
        {kCageSlotRabbitPen, PetSpecies::kRabbit, {kRed, kGreen, kBlue}},
    };
    ShopWorld& w = Build(false);
    for (const Case& c : cases) {
        FRPetCage& cage = w.mCages[c.cage];
        for (int slot = 0; slot < FRPetCage::kSlots; ++slot) {
            // Slots past the listed colours must be empty. The comparison is by address: a cage
            // points at the world's own sale pet and holds no copy, so a count changed in one
            // place is seen in both.
            FRSalePet* expected = size_t(slot) < c.colours.size()
                                      ? w.GetSalePet(c.species, c.colours[size_t(slot)])
                                      : nullptr;
            EXPECT_EQ(cage.GetPet(slot), expected) << "cage " << c.cage << " slot " << slot;
        }
    }
}

TEST_F(DayTest, ChallengeStartsAtWeekOnePlayingTheRichShop) {
    ShopWorld& w = Build(true);
    EXPECT_EQ(w.GetWeek(), 1);
    // The week played is 1 but the highest week reached stays 0, so a challenge does not count as
    // progress in the story.
    EXPECT_EQ(w.mWeekReached, 0);
    EXPECT_EQ(w.mPlayState, kPlayChallenge);
    // A challenge has a shift of its own: 180 seconds, where week 1 of the story has 45.
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 180.0f);
    EXPECT_EQ(w.mStorePet.GetPetKind(), StorePetKind::kNone) << "the difficulty is asked by the tick";
    for (UpgradeId id :
         {kUpgradeFishTank, kUpgradeCashRegister, kUpgradeWaterStation, kUpgradeGravelStation, kUpgradeExoticFishTank,
          kUpgradeBirdCage, kUpgradeExoticBirdCage, kUpgradeHamsterPen, kUpgradePuppyPen, kUpgradeKittyPen,
          kUpgradeHedgehogPen, kUpgradeRabbitPen, kUpgradePegboard, kUpgradeVetStation})
        EXPECT_TRUE(w.HasUpgrade(id)) << Number(id);
    // The rich shop is not a complete one. These stay unowned, and a rule that simply granted
    // everything would fail here.
    for (UpgradeId id : {kUpgradeSpeed, kUpgradeCleanBot, kUpgradeUltraFishTank, kUpgradeSpringDecals,
                         kUpgradeSummerDecals, kUpgradeSlidingDoor, kUpgradeCarpet, kUpgradePawCarpet})
        EXPECT_FALSE(w.HasUpgrade(id)) << Number(id);
    for (PetColour colour : kPetColours)
        EXPECT_EQ(w.GetSalePet(PetSpecies::kFish, colour)->GetCount(), 3) << Number(colour);
    EXPECT_EQ(w.GetSalePet(PetSpecies::kBird, PetColour::kGreen)->GetCount(), 0) << "no green birds";
    EXPECT_EQ(w.mAccessories[Index(AccessoryType::kRedCollar)].GetStock(), 5);
}

TEST_F(DayTest, TheWorldIsSeededBeforeItsFirstDraw) {
    // The challenge timer and the store pet's cell are the first draws: a seed replays them.
    ShopWorld& first = Build(false, "99");
    // The three values are copied out before the second build, so the comparison does not read the
    // first world again. Rand comes last because it moves the generator on.
    const float timer = first.mRandomEventTimer;
    const CellPos cell = first.mStorePet.GetPositionCell();
    const int next = first.Rand();
    ShopWorld& second = Build(false, "99");
    EXPECT_EQ(second.mRandomEventTimer, timer);
    EXPECT_EQ(second.mStorePet.GetPositionCell(), cell);
    EXPECT_EQ(second.Rand(), next);
    // A separate generator with the same seed must give the timer as its first number, scaled from
    // 0..32767 to 15..45 seconds. Any draw added before the timer would break this line.
    tw::platform::RandGenerator reference(99);
    EXPECT_FLOAT_EQ(timer, 15.0f + 30.0f * float(reference.Next()) / 32767.0f);
}

TEST_F(DayTest, PrepareWeekGivesTheSpecialWeeksTheirGifts) {
    struct Case {
        int week;
        std::vector<UpgradeId> owned;  // upgrades owned beyond the start
        std::vector<int> announced; // new-item slots flagged new
        int cash;
        bool leaves;
    };
    // The rows include both sides of the gift weeks. Week 9 gives a donation box but announces
    // nothing, since that upgrade has no slot, and the leaves are on in weeks 27 and 39 but off
    // again in 40.
    const Case cases[] = {
        {1, {}, {}, 0, false},
        {2, {}, {}, 250, false},
        {3, {kUpgradeRabbitPen}, {kNewItemRabbitPen, kNewItemSmallFood, kNewItemShavings}, 0, false},
        {4, {}, {}, 0, false},
        {5, {kUpgradeWaterStation}, {kNewItemWaterStation}, 0, false},
        {9, {kUpgradeDonationBox}, {}, 0, false},
        {20, {kUpgradeGravelStation}, {kNewItemGravelStation}, 0, false},
        {27, {kUpgradeUltraFishTank}, {kNewItemUltraFishTank}, 0, true},
        {39, {}, {}, 0, true},
        {40, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        // Every row jumps straight to its week, so gifts do not add up: week 20 owns the gravel
        // station but not week 5's water station.
        ShopWorld& w = StoryWeek(c.week);
        EXPECT_EQ(w.GetWeek(), c.week);
        EXPECT_FLOAT_EQ(w.mShiftTimeLeft, ShopWorld::ShiftLengthOfWeek(c.week)) << "the new week's shift " << c.week;
        for (UpgradeId id : kUpgradeIds) {
            // The expected set is the two starting upgrades and the row's own, compared for every
            // id, so a gift too many fails like a gift too few.
            const bool expected =
                id == kUpgradeFishTank || id == kUpgradeCashRegister || std::count(c.owned.begin(), c.owned.end(), id);
            EXPECT_EQ(w.HasUpgrade(id), expected) << "week " << c.week << " upgrade " << Number(id);
        }
        for (int slot = 0; slot < kNewItemSlots; ++slot) {
            const bool expected = std::count(c.announced.begin(), c.announced.end(), slot) > 0;
            // Compares with kAnnounced alone: a slot that is held already, or not held, must not
            // be flagged as new.
            EXPECT_EQ(w.mNewItemFlags[slot] == NewItemFlag::kAnnounced, expected)
                << "week " << c.week << " slot " << slot;
        }
        EXPECT_EQ(w.mProgress.At(ProgressRecord::kCash), c.cash) << c.week;
        EXPECT_EQ(w.mLeavesOn, c.leaves) << c.week;
    }
    // A gift also has to leave the catalogue. With the pen and shavings handed over, their counts
    // drop to 0, or the player could buy them again.
    ShopWorld& w = StoryWeek(3);
    EXPECT_EQ(w.mProgress.Supply(kSupplySmallFood), 1);
    EXPECT_EQ(w.mProgress.Supply(kSupplyShavings), 1);
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeRabbitPen).mCount, 0);
    EXPECT_EQ(w.mCatalog.SupplyEntry(kSupplyShavings).mCount, 0);
}

TEST_F(DayTest, ChallengeGoalsComeFromTheSavedScores) {
    struct Case {
        std::vector<int> scores;
        int day, expert;
    };
    // The scores come highest first. The last is the day goal and the first the expert goal, so
    // 3000, 2000, 900 gives 900 and 3000. A single score of 1800 gets an expert goal 1000 above
    // it, 2800, and no scores give 500 and 1500.
    const Case cases[] = {
        {{}, 500, 1500},
        {{1800}, 1800, 2800},
        {{3000, 2000, 900}, 900, 3000},
        {{700, 650}, 650, 700},
    };
    for (const Case& c : cases) {
        SetLocalScoresQuery([&c] { return c.scores; });
        ShopWorld& w = Build(true);
        EXPECT_EQ(w.mChallengeDayGoal, c.day) << "at construction, " << c.scores.size() << " scores";
        EXPECT_EQ(w.mChallengeExpertGoal, c.expert);
        // Both goals are spoilt on purpose, so the second pair of checks passes only if the choice
        // works them out anew.
        w.mChallengeDayGoal = w.mChallengeExpertGoal = -1;
        w.ChooseStorePet(StorePetKind::kKitten);
        EXPECT_EQ(w.mChallengeDayGoal, c.day) << "after the choice, " << c.scores.size() << " scores";
        EXPECT_EQ(w.mChallengeExpertGoal, c.expert);
    }
}

TEST_F(DayTest, TheStorePetChoiceSetsTheChallengeLevel) {
    struct Case {
        StorePetKind choice;
        ChallengeLevel level;
        GameMode mode;
        int stock, bonus;
        float speed, floor, interval;
        bool kitty, hedgehog;
    };
    // From easy to hard the stock, spawn bonus and customer speed rise, while the spawn interval
    // and its floor fall. Kitten adds the kitty pen and pegboard, hedgehog also the hedgehog pen
    // and gravel station.
    const Case cases[] = {
        {StorePetKind::kPuppy, ChallengeLevel::kEasy, GameMode::kChallengeEasy, 2, -15, 0.5f, 0.8f, 14.0f, false,
         false},
        {StorePetKind::kKitten, ChallengeLevel::kMedium, GameMode::kChallengeMedium, 3, 0, 1.0f, 0.7f, 12.0f, true,
         false},
        {StorePetKind::kHedgehog, ChallengeLevel::kHard, GameMode::kChallengeHard, 4, 15, 1.5f, 0.6f, 10.0f, true,
         true},
    };
    for (const Case& c : cases) {
        // An optional tells a setter that was never called from one called with a wrong mode.
        std::optional<GameMode> modeSet;
        SetGameModeSetter([&modeSet](GameMode mode) { modeSet = mode; });
        ShopWorld& w = Build(true);
        // A nonzero timer, so that the 0 checked below shows that the choice reset it.
        w.mSpawnTimer = 3;
        w.ChooseStorePet(c.choice);
        EXPECT_EQ(w.mStorePet.GetPetKind(), c.choice);
        EXPECT_EQ(w.mChallengeLevel, c.level);
        EXPECT_EQ(modeSet, c.mode);
        EXPECT_EQ(ShopWorld::StorePetOfLevel(c.level), c.choice) << "the panel that sets the level up";
        EXPECT_EQ(w.mSpawnBonus, c.bonus);
        EXPECT_FLOAT_EQ(w.mCustomerSpeed, c.speed);
        EXPECT_FLOAT_EQ(w.mSpawnIntervalFloor, c.floor);
        EXPECT_FLOAT_EQ(w.mSpawnInterval, c.interval);
        EXPECT_FLOAT_EQ(w.mSpawnTimer, 0.0f);
        EXPECT_TRUE(w.HasUpgrade(kUpgradeRabbitPen) && w.HasUpgrade(kUpgradePuppyPen) &&
                    w.HasUpgrade(kUpgradeBirdCage) && w.HasUpgrade(kUpgradeWaterStation) &&
                    w.HasUpgrade(kUpgradeVetStation));
        EXPECT_EQ(w.HasUpgrade(kUpgradeKittyPen), c.kitty) << Number(c.choice);
        EXPECT_EQ(w.HasUpgrade(kUpgradePegboard), c.kitty) << Number(c.choice);
        EXPECT_EQ(w.HasUpgrade(kUpgradeHedgehogPen), c.hedgehog) << Number(c.choice);
        EXPECT_EQ(w.HasUpgrade(kUpgradeGravelStation), c.hedgehog) << Number(c.choice);
        // These upgrades are in the rich shop the world was built with, apart from the speed
        // shoes, so the choice has to take them away again.
        EXPECT_FALSE(w.HasUpgrade(kUpgradeHamsterPen) || w.HasUpgrade(kUpgradeExoticBirdCage) ||
                     w.HasUpgrade(kUpgradeExoticFishTank) || w.HasUpgrade(kUpgradeSpeed));
        EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeHamsterPen).mCount, 1) << "the hamster pen is for sale";
        // Held, not announced: the choice gives its upgrades without a presentation, which would
        // halt the shop at the start of the challenge.
        EXPECT_EQ(w.mNewItemFlags[kNewItemRabbitPen], NewItemFlag::kHeld) << "the rabbit pen is held";
        EXPECT_EQ(w.mNewItemFlags[kNewItemHamsterPen], NewItemFlag::kNotHeld);
        EXPECT_EQ(w.mProgress.Supply(kSupplyKittyLitter), c.kitty ? 1 : 0) << "kitty litter";
        EXPECT_EQ(w.mProgress.Supply(kSupplyBirdSeed), 1) << "the bird cage brings its seed";
        // Stock follows the cages owned. Index 0 is a fish of the first tank, 1 * 5 + 3 = 8 is a
        // blue bird, and 6 * 5 + 2 = 32 is a hedgehog, stocked on the hard level alone.
        EXPECT_EQ(w.mSalePets[0].GetCount(), c.stock);
        EXPECT_EQ(w.mSalePets[1].GetCount(), 0) << "no exotic fish tank";
        EXPECT_EQ(w.mSalePets[size_t(1 * 5 + 3)].GetCount(), c.stock) << "blue birds in the bird cage";
        EXPECT_EQ(w.mSalePets[size_t(4 * 5 + 0)].GetCount(), 0) << "no hamster pen";
        EXPECT_EQ(w.mSalePets[size_t(6 * 5 + 2)].GetCount(), c.hedgehog ? c.stock : 0);
        // The accessory stock is the same on all three levels, unlike the pets' stock.
        const int accessories[kAccessoryTypeCount] = {0, 5, 5, 0, 5, 0};
        for (int slot = 0; slot < kAccessoryTypeCount; ++slot)
            EXPECT_EQ(w.mAccessories[slot].GetStock(), accessories[slot]) << slot;
    }
    // No choice changes nothing, not even the species; the story mode only takes the species.
    ShopWorld& w = Build(true);
    // The digest stands for the state as a whole, so a change made by kNone can be caught without
    // naming the field.
    const uint64_t before = w.StateDigest();
    w.ChooseStorePet(StorePetKind::kNone);
    EXPECT_EQ(w.StateDigest(), before);
    ShopWorld& story = Build(false);
    story.ChooseStorePet(StorePetKind::kHedgehog);
    EXPECT_EQ(story.mStorePet.GetPetKind(), StorePetKind::kHedgehog);
    EXPECT_EQ(story.mChallengeLevel, ChallengeLevel::kNone);
    EXPECT_EQ(ShopWorld::StorePetOfLevel(ChallengeLevel::kNone), StorePetKind::kNone);
    EXPECT_FALSE(story.HasUpgrade(kUpgradeHedgehogPen));
}

TEST_F(DayTest, StartDayResetsTheDay) {
    ShopWorld& w = StoryWeek(12);
    // From here down to the call, the world is given the leftovers of a busy day, each with a
    // value the reset must change, so that a field left alone shows up.
    w.mTicks = 900;
    w.mRetry = true;
    w.mDayEarnings = 700;
    w.mWalkOuts = 3;
    // One slot is new and one is already held. The start of the day must move the first to held
    // and leave the second as it is.
    w.mNewItemFlags[kNewItemPuppyPen] = NewItemFlag::kAnnounced;
    w.mNewItemFlags[kNewItemKittyPen] = NewItemFlag::kHeld;
    w.mNewItemShowing = kNewItemPuppyPen;
    w.mEvents.push_back({10.0f, "spawncustomer man"});
    w.mEscapeDelayMin = w.mEscapeDelayRange = 5;
    w.mEscapedPets[2].SetActive(true);
    w.mCurrentEscapee = 2;
    w.SpawnAntagonist();
    w.mShiftTimeLeft = 0;
    FRMess* dirty = w.AddMess(std::make_unique<FRMess>(&w.mFloor, &w, 1.0f, 4, 4));
    // A clean mess is counted as it is removed, and StartDay removes this one. The counter must
    // therefore end at zero after the sweep, not just be cleared before it.
    FRMess* clean = w.AddMess(std::make_unique<FRMess>(&w.mFloor, &w, 1.0f, 5, 5));
    clean->SetClean(true);
    (void)dirty;
    w.AddCustomer(std::make_unique<FRCustomer>(&w.mFloor, &w, 1.0f));
    w.StartDay();
    EXPECT_EQ(w.mTicks, 0u);
    EXPECT_FALSE(w.mRetry);
    EXPECT_EQ(w.mDayEarnings, 0);
    EXPECT_EQ(w.mWalkOuts, 0);
    EXPECT_EQ(w.mNewItemFlags[kNewItemPuppyPen], NewItemFlag::kHeld) << "yesterday's new item is now held";
    EXPECT_EQ(w.mNewItemFlags[kNewItemKittyPen], NewItemFlag::kHeld);
    EXPECT_EQ(w.mNewItemShowing, kNoNewItem);
    EXPECT_TRUE(w.mEvents.empty());
    EXPECT_FLOAT_EQ(w.mEscapeDelayMin, -1.0f);
    EXPECT_FALSE(w.mEscapedPets[2].IsActive());
    EXPECT_EQ(w.mCurrentEscapee, -1);
    EXPECT_FALSE(w.IsAntagonistPresent());
    EXPECT_EQ(w.mAntagonist.GetState(), VisitorState::kGone);
    // The clock was set to 0 above. Week 12 gives a shift of 180 seconds, so the time comes from
    // the week table again.
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 180.0f);
    EXPECT_TRUE(w.mCustomers.empty());
    EXPECT_TRUE(w.mMesses.empty());
    EXPECT_EQ(w.mMessesCleanedToday, 0) << "yesterday's messes do not count today";
}

TEST_F(DayTest, OnlyCleanMessesCountAsCleaned) {
    ShopWorld& w = *mWorld;
    // Three messes in a row on cells 2 to 4, of which only the first is clean.
    for (int i = 0; i < 3; ++i)
        w.AddMess(std::make_unique<FRMess>(&w.mFloor, &w, 1.0f, 2 + i, 2))->SetClean(i == 0);
    // With false only clean messes go, and each one counts. With true the rest go too, but the
    // count is for cleaned ones and stays at 1.
    w.RemoveMesses(false);
    EXPECT_EQ(w.mMesses.size(), 2u);
    EXPECT_EQ(w.mMessesCleanedToday, 1);
    w.RemoveMesses(true);
    EXPECT_TRUE(w.mMesses.empty());
    // Messes are listed among the floor's actors as well, and that list must be emptied with them,
    // or it would still hold actors that are gone.
    EXPECT_TRUE(w.mFloorActors.empty());
    EXPECT_EQ(w.mMessesCleanedToday, 1) << "dirty messes were swept away, not cleaned";
}

TEST_F(DayTest, EndingADay) {
    struct Case {
        int earnings;
        bool forced;
        int expected;
    };
    // A forced end lifts the earnings to the goal if they are below it: 100 becomes 500 in week
    // 10, while 900 stays. An unforced end leaves them alone.
    const Case cases[] = {
        {100, true, 500},   // lifted to week 10's goal
        {900, true, 900},   // never lowered
        {100, false, 100},
    };
    for (const Case& c : cases) {
        ShopWorld& w = StoryWeek(10);
        w.mDayEarnings = c.earnings;
        // A customer still inside would keep the day from being finished, so the last check of the
        // loop depends on EndDay clearing the shop.
        w.AddCustomer(std::make_unique<FRCustomer>(&w.mFloor, &w, 1.0f));
        w.EndDay(c.forced);
        EXPECT_EQ(w.mDayEarnings, c.expected) << c.earnings << " forced " << c.forced;
        EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 0.0f);
        EXPECT_TRUE(w.mCustomers.empty());
        EXPECT_TRUE(w.IsDayFinished());
    }

    ShopWorld& w = Build(true);
    w.ChooseStorePet(StorePetKind::kKitten);
    w.mDayEarnings = 50;
    // A few ticks make mTicks nonzero, so the 0 below shows a restart.
    Ticks(3);
    w.EndDay(false);
    EXPECT_EQ(w.mTicks, 0u) << "a challenge day restarts";
    EXPECT_EQ(w.mDayEarnings, 0);
    // The store pet is cleared with the restart, so the difficulty has to be chosen again.
    EXPECT_EQ(w.mStorePet.GetPetKind(), StorePetKind::kNone);
    EXPECT_FALSE(w.IsDayFinished());
    // Forced, a challenge does not restart. It ends through its own rule: the walk-outs are set to
    // 5, and that many finish it whatever the clock says.
    w.EndDay(true);
    EXPECT_EQ(w.mWalkOuts, 5);
    EXPECT_TRUE(w.IsDayFinished());
    w.mCheat = true;
    EXPECT_FALSE(w.IsDayFinished()) << "the cheat keeps a challenge going";
}

TEST_F(DayTest, AStoryDayEndsOnceEveryoneIsOutside) {
    ShopWorld& w = StoryWeek(4);
    EXPECT_FALSE(w.IsDayFinished());
    w.mShiftTimeLeft = 0;
    EXPECT_TRUE(w.IsDayFinished());
    FRCustomer* customer = w.AddCustomer(std::make_unique<FRCustomer>(&w.mFloor, &w, 1.0f, 5, 5));
    EXPECT_FALSE(w.IsDayFinished());
    // Row -1 lies outside the floor, so a customer there has left the shop and no longer holds the
    // day open, though still in the list.
    customer->PlaceOnCell(3, -1);
    EXPECT_TRUE(w.IsDayFinished());
    // The celebrity is kept apart from the customers, so the finish test has to look at this
    // visitor separately.
    w.SpawnCelebrity();
    w.mCelebrity.PlaceOnCell(4, 4);
    EXPECT_FALSE(w.IsDayFinished());
    w.RemoveCelebrity();
    EXPECT_TRUE(w.IsDayFinished());
}

// The last seconds of the shift still belong to the day: it is over on the tick the clock runs out.
TEST_F(DayTest, AStoryDayRunsToTheLastTickOfItsShift) {
    ShopWorld& w = StoryWeek(4);
    w.mTutorial.SetDone(kTutorialBase, true);
    w.mShiftTimeLeft = 3.0f;
    int ticks = 0;
    // The cap turns a day that never ends into a failed bound below instead of an endless loop.
    while (!w.IsDayFinished() && ticks < 1000) {
        w.Tick();
        ++ticks;
    }
    EXPECT_GE(ticks, 149) << "3 s of 20 ms ticks, give or take the float's leftover";
    EXPECT_LE(ticks, 151);
    EXPECT_LE(w.mShiftTimeLeft, 0.0f);
    EXPECT_TRUE(w.mCustomers.empty()) << "nobody came in to hold the day open";
}

TEST_F(DayTest, AdvancingTheWeekKeepsTheHighestWeekReached) {
    ShopWorld& w = *mWorld;
    // Leaving week 52 for 53 records 52: the highest week reached is the one just completed, not
    // the one that begins.
    w.mProgress.At(ProgressRecord::kWeek) = 52;
    w.AdvanceWeek();
    EXPECT_EQ(w.GetWeek(), 53);
    EXPECT_EQ(w.mWeekReached, 52);
    // Going from week 3 to 4 must not lower the record, as when an earlier week is played again.
    w.mProgress.At(ProgressRecord::kWeek) = 3;
    w.AdvanceWeek();
    EXPECT_EQ(w.mWeekReached, 52);
}

TEST_F(DayTest, TheEndOfDayCountdownIsSetOnceTheDayIsOver) {
    struct Case {
        const char* what;
        bool challenge;
        int week;
        float countdown;
        bool pending;
    };
    // The countdown of 2.5 seconds belongs to days that end with a sound. Week 0 and week 53 get
    // neither and go straight on.
    const Case cases[] = {
        {"story week 1", false, 1, 2.5f, true},
        {"story week 52", false, 52, 2.5f, true},
        {"story week 0: the result without a sound", false, 0, 0.0f, false},
        {"past the story's end: the finale, no sound", false, 53, 0.0f, false},
        {"challenge", true, 1, 2.5f, true},
    };
    for (const Case& c : cases) {
        ShopWorld& w = c.challenge ? Build(true) : StoryWeek(c.week);
        if (c.week != 0) {  // week 0's day is over from the start
            Ticks(1);
            ASSERT_FALSE(w.IsDayFinished()) << c.what;
            EXPECT_FALSE(w.IsEndPhaseActive()) << c.what;
            w.EndDay(true);
        }
        // EndDay does not set the countdown itself. The first tick that finds the day over does,
        // and takes nothing off it yet, so the full 2.5 is read here.
        Ticks(1);
        EXPECT_FLOAT_EQ(w.mEndCountdown, c.countdown) << c.what;
        EXPECT_EQ(w.mEndSoundPending, c.pending) << c.what;
        if (!c.pending)
            continue;
        EXPECT_FLOAT_EQ(w.mEndSoundThreshold, 2.0f);
        // The end phase is active while the sound is pending and the countdown, at 2.5, has not
        // passed the threshold of 2.0. Waiting begins once the sound has been dealt with.
        EXPECT_TRUE(w.IsEndPhaseActive()) << "the sound is due at once: " << c.what;
        EXPECT_FALSE(w.IsEndPhaseWaiting()) << c.what;
        // The test plays the play window's part: it clears the flag as if the sound had been
        // started.
        w.SetEndSoundPending(false);
        Ticks(1);
        // One tick takes off 0.02 seconds. The day is still over on this tick, so a countdown set
        // again each time would read 2.5 forever and the result would never open.
        EXPECT_FLOAT_EQ(w.mEndCountdown, 2.48f) << "runs down, never set again: " << c.what;
        EXPECT_TRUE(w.IsEndPhaseWaiting()) << c.what;
        // With the tick before, this makes 125 ticks of 0.02 seconds, the full 2.5.
        Ticks(124);
        EXPECT_FALSE(w.IsEndPhaseActive()) << "over after 2.5 s: " << c.what;
        EXPECT_FLOAT_EQ(w.mEndCountdown, 0.0f) << c.what;
    }

    // Past the threshold before the play window saw it: no sound, straight to the result.
    ShopWorld& w = StoryWeek(3);
    w.EndDay(true);
    // The first tick sets 2.5 and the other 29 take off 0.58, leaving 1.92, below the threshold of
    // 2.0. The sound is still pending, yet the phase is no longer active.
    Ticks(30);
    EXPECT_TRUE(w.mEndSoundPending);
    EXPECT_FALSE(w.IsEndPhaseActive());
}

TEST_F(DayTest, TheResultOpensOnceADay) {
    ShopWorld& w = StoryWeek(2);
    // Asking takes the turn: the first call gets true and uses it up, so a caller must open the
    // result when it does.
    EXPECT_TRUE(w.TakeResultTurn());
    EXPECT_FALSE(w.TakeResultTurn()) << "a dialog closed without a new day does not reopen";
    // A countdown left half run must not carry over, or the new day would begin inside yesterday's
    // end phase.
    w.mEndCountdown = 1.0f;
    w.StartDay();
    EXPECT_TRUE(w.TakeResultTurn()) << "the next day arms it again";
    EXPECT_FLOAT_EQ(w.mEndCountdown, 0.0f);
}
