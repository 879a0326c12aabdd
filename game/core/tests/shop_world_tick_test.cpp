// One step of the shop: the first ticks of a day, the door, the challenge generators, what the
// tick opens only once a day, and that a seeded run replays exactly whatever the clock does.
#include "engine/core/clock.h"
#include "engine/graphics/animated_texture.h"
#include "game/core/tests/built_world.h"

#include <algorithm>
#include <set>

using TickTest = BuiltWorldTest;

// One tick takes 0.02 s off the shift. The bob step grows by 0.02 a tick and the phase is the
// running sum of the steps, so after tick 3 it stands at 0.02 + 0.04 + 0.06 = 0.12.
TEST_F(TickTest, TheFirstFourTicksOfAStoryDay) {
    ShopWorld& w = StoryWeek(1);
    struct Case {
        unsigned int tick;
        float bobStep, bobPhase, shiftLeft;
    };
    const Case cases[] = {
        {1, 0.02f, 0.02f, 44.98f},
        {2, 0.04f, 0.06f, 44.96f},
        {3, 0.06f, 0.12f, 44.94f},
        {4, 0.08f, 0.20f, 44.92f},
    };
    for (const Case& c : cases) {
        w.Tick();
        EXPECT_EQ(w.mTicks, c.tick);
        EXPECT_NEAR(w.mBobStep, c.bobStep, 1e-6) << c.tick;
        EXPECT_NEAR(w.mBobPhase, c.bobPhase, 1e-5) << c.tick;
        EXPECT_NEAR(w.mShiftTimeLeft, c.shiftLeft, 1e-4) << c.tick;
        EXPECT_EQ(w.mBlink, 0.0f);
        EXPECT_EQ(w.mPlayState, kPlayStory);
        EXPECT_FALSE(w.mMusicTried) << "music waits for tick 5";
        EXPECT_EQ(w.mPasserbyCountdown, 100 - int(c.tick) + 1) << "the first passer-by starts at tick 1";
    }
    EXPECT_TRUE(mScripts.empty());
    w.Tick();
    EXPECT_TRUE(w.mMusicTried);
    // These ten lead from tick 5 to tick 15, the first that blinks, and give the music ten more
    // chances to be tried wrongly a second time.
    Ticks(10);
    EXPECT_EQ(w.mBlink, 1.0f) << "ticks 15..29 of every 30 blink";
    EXPECT_EQ(CountLogged("TSound::Get: OGG file not found: audio/music/summer.ogg"), 1)
        << "week 1 plays the summer music; a missing file is tried once a day";
    w.StartDay();
    Ticks(8);
    EXPECT_EQ(CountLogged("TSound::Get: OGG file not found: audio/music/summer.ogg"), 2);
}

// While a new item is presented, a tick runs only its first part: mTicks counts on, but the shift
// clock and the passer-by countdown stand still.
TEST_F(TickTest, AHaltedWorldStopsAfterTheActors) {
    ShopWorld& w = StoryWeek(2);
    PresentAll();
    ASSERT_EQ(w.mNewItemShowing, kNoNewItem);
    w.mTicks = 0;
    w.mPasserbyCountdown = 0;
    // The carpet, announced: its presentation halts the world until its reveal has run.
    w.mNewItemFlags[kNewItemCarpet] = NewItemFlag::kAnnounced;
    w.AnnounceNewItem(kNewItemCarpet);
    const float left = w.mShiftTimeLeft;
    Ticks(3);
    EXPECT_EQ(w.mNewItemShowing, 35);
    EXPECT_EQ(w.mPlayState, kPlayHalted);
    EXPECT_EQ(w.mTicks, 3u) << "the actors still tick";
    EXPECT_FLOAT_EQ(w.mShiftTimeLeft, left);
    EXPECT_EQ(w.mPasserbyCountdown, 0);

    // Starts at 3 for the ticks already run. The limit of 1000 ends the loop if the presentation
    // does not finish, and the play state check after it then fails.
    int halted = 3;
    while (w.mPlayState == kPlayHalted && halted < 1000) {
        w.Tick();
        ++halted;
    }
    EXPECT_EQ(w.mPlayState, kPlayStory) << "the world moves on once the carpet is shown";
    EXPECT_EQ(w.mNewItemShowing, kNoNewItem);
    EXPECT_EQ(w.mNewItemFlags[kNewItemCarpet], NewItemFlag::kHeld) << "and the carpet is held";
    EXPECT_GT(halted, 30) << "the reveal takes its time";
    EXPECT_LT(w.mShiftTimeLeft, left);
    // The countdown gets 100 on its first running tick, so the tick that ended the halt also ran
    // in full; one more would show 99.
    EXPECT_EQ(w.mPasserbyCountdown, 100);
}

// The sound is due on the tick that takes the time left to zero or below. From 0.03 the first tick
// leaves 0.01 and the second about -0.01.
TEST_F(TickTest, TheEndOfShiftSoundPlaysOncePerDay) {
    ShopWorld& w = StoryWeek(1);
    w.mShiftTimeLeft = 0.03f;
    w.Tick();
    EXPECT_FALSE(w.mEndOfShiftPlayed);
    w.Tick();
    EXPECT_TRUE(w.mEndOfShiftPlayed);
    EXPECT_LE(w.mShiftTimeLeft, 0.0f);
    Ticks(5);
    EXPECT_TRUE(w.IsShiftOver());
    EXPECT_TRUE(w.IsDayFinished());
}

// The door counter climbs while the door cell is taken and falls when it is free, held between 0
// and 60. From 30 up the door counts as open.
TEST_F(TickTest, TheDoorOpensForSomeoneAtTheDoor) {
    CopyAsset("doors/door.anm");
    CopyAsset("doors/door_sheet.png");
    CopyAsset("doors/glass_door.anm");
    CopyAsset("doors/glass_door_sheet.png");
    ShopWorld& w = StoryWeek(2);
    ASSERT_TRUE(w.mDoorAnim);
    const int frames = w.mDoorAnim->GetFrameCount();
    ASSERT_GT(frames, 1);
    w.mDoorCounter = 0;
    w.mFloor.CellAt(1, 7).mFixedA = true;
    struct Case {
        int ticks;
        bool sliding;
        int counter;
    };
    // The cases run on from one another: 10, then 10 + 29 = 39, then 39 + 40 = 79 held at 60. The
    // last switches to the sliding door at the limit, where its larger step must not carry the
    // counter past 60.
    const Case cases[] = {{10, false, 10}, {29, false, 39}, {40, false, 60}, {5, true, 60}};
    for (const Case& c : cases) {
        w.SetUpgradeFlag(kUpgradeSlidingDoor, c.sliding, false);
        Ticks(c.ticks);
        EXPECT_EQ(w.mDoorCounter, c.counter);
        EXPECT_EQ(w.IsDoorOpen(), c.counter >= 30);
        // At 60 the division gives the frame count itself, one past the last frame, hence the
        // std::min. With 10 frames, a counter of 39 gives 390 / 60 = 6, and 60 gives 10, cut to 9.
        EXPECT_EQ(w.mDoorAnimFrame, std::min(frames * c.counter / 60, frames - 1)) << c.counter;
    }
    w.mFloor.CellAt(1, 7).mFixedA = false;
    w.Tick();
    EXPECT_EQ(w.mDoorCounter, 58) << "the sliding door moves two a tick";
    w.SetUpgradeFlag(kUpgradeSlidingDoor, false, false);
    // At one a tick the door needs 58 ticks to close; the other twelve check that the counter
    // stops at 0.
    Ticks(70);
    EXPECT_EQ(w.mDoorCounter, 0);
    EXPECT_EQ(w.mDoorAnimFrame, 0);

    // A door animation with no frames stays at frame 0.
    w.mDoorAnim.reset();
    w.mFloor.CellAt(1, 7).mFixedA = true;
    // Forty ticks take the counter past the opening mark, so the frame of 0 comes from the absent
    // animation and not from a shut door.
    Ticks(40);
    EXPECT_EQ(w.mDoorAnimFrame, 0);
}

// A challenge asks from its first day, a story from week 10 through the day of week 52. Left
// unanswered, the question comes back once with the next day; a chosen pet ends it.
TEST_F(TickTest, TheStorePetQuestionOpensOncePerDay) {
    ShopWorld& w = Build(true);
    Ticks(20);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 1);
    w.StartDay();
    Ticks(20);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 2);
    w.ChooseStorePet(StorePetKind::kPuppy);
    Ticks(20);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 2);

    // Story mode asks from week 10 on.
    ShopWorld& early = StoryWeek(9);
    Ticks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 0);
    early.AdvanceWeek();
    Ticks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 1);

    // Through the last week's day; not for a story opened at the end of its last week, which goes
    // on to the year's board, nor after the last week, which has no day.
    ShopWorld& last = StoryWeek(52);
    Ticks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 1) << "week 52's day";
    last.StartDay();
    last.AdvanceWeek();
    Ticks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 1) << "after week 52";
    ShopWorld& opened = Build(false);
    opened.mProgress.At(ProgressRecord::kWeek) = 52;
    ASSERT_TRUE(opened.IsDayFinished());
    Ticks(10);
    EXPECT_EQ(CountScripts("DoModal('scripts/choosepet.lua')"), 0) << "opened at the end of week 52";
}

// A challenge has no end of shift: when the time runs out the season moves on, the clock goes back
// to 180 seconds and the music restarts. Summer comes first in the table because a challenge opens
// in spring.
TEST_F(TickTest, ChallengeSeasonsRotateEveryThreeMinutes) {
    ShopWorld& w = Build(true);
    // Answers the pet question beforehand; left open, it would add a script of its own to the list
    // compared exactly below.
    w.ChooseStorePet(StorePetKind::kKitten);
    struct Case {
        Season season;
        bool leaves;
    };
    const Case cases[] = {
        {Season::kSummer, false}, {Season::kFall, true}, {Season::kWinter, false}, {Season::kSpring, false}};
    for (const Case& c : cases) {
        w.mShiftTimeLeft = 0.01f;
        mScripts.clear();
        w.Tick();
        EXPECT_EQ(w.mChallengeSeason, c.season);
        EXPECT_EQ(w.SeasonOf(), c.season);
        EXPECT_EQ(w.mLeavesOn, c.leaves);
        EXPECT_FLOAT_EQ(w.mShiftTimeLeft, 180.0f);
        EXPECT_EQ(mScripts, (std::vector<std::string>{"StopMusic();", "PlayGameMusic();"}));
    }
    EXPECT_FALSE(w.mEndOfShiftPlayed);
}

// When the spawn timer runs out it is loaded with the current interval, and then the interval is
// cut by one percent, to 0.7 s at the least. Once the floor holds it, each spawn makes customers
// one percent faster instead.
TEST_F(TickTest, TheSpawnIntervalShrinksToItsFloorThenCustomersSpeedUp) {
    ShopWorld& w = Build(true);
    w.ChooseStorePet(StorePetKind::kKitten);
    // Puts the next random event far beyond the ticks run here, so that no event disturbs the
    // spawn figures.
    w.mRandomEventTimer = 1e6f;
    w.Tick();
    EXPECT_FLOAT_EQ(w.mSpawnTimer, 12.0f) << "the first interval starts at once";
    EXPECT_NEAR(w.mSpawnInterval, 11.88f, 1e-4);
    EXPECT_EQ(w.mSpawnCount, 0);

    struct Case {
        float interval;
        float nextInterval;
        float speedFactor;
    };
    // 0.8 * 0.99 = 0.792 is above the floor, so the speed stays. 0.7 * 0.99 = 0.693 is lifted back
    // to 0.7 and the speed rises.
    const Case cases[] = {
        {0.8f, 0.792f, 1.0f},
        {0.707f, 0.7f, 1.01f},  // 0.69993 falls below the floor
        {0.7f, 0.7f, 1.01f},
    };
    for (const Case& c : cases) {
        w.mSpawnInterval = c.interval;
        w.mSpawnTimer = 0.01f;
        const float speed = w.mCustomerSpeed;
        const int count = w.mSpawnCount;
        w.Tick();
        EXPECT_EQ(w.mSpawnCount, count + 1);
        EXPECT_FLOAT_EQ(w.mSpawnTimer, c.interval);
        EXPECT_NEAR(w.mSpawnInterval, c.nextInterval, 1e-5) << c.interval;
        EXPECT_NEAR(w.mCustomerSpeed, speed * c.speedFactor, 1e-5) << c.interval;
    }
    // The first spawn takes 84 to 85, and the two after it must leave it there.
    w.mSpawnCount = 84;
    for (int i = 0; i < 3; ++i) {
        w.mSpawnTimer = 0.01f;
        w.Tick();
    }
    EXPECT_EQ(w.mSpawnCount, 85) << "the counter stops at 85";
}

TEST_F(TickTest, FreeUpgradeThresholdsMoveOn) {
    ShopWorld& w = Build(true);
    w.ChooseStorePet(StorePetKind::kKitten);
    w.mRandomEventTimer = 1e6f;
    w.mDayEarnings = 1000000;
    // Each threshold passed gives the next free upgrade: the season's decals (all four), the
    // carpet, the sliding door, the cleanbot, the speed upgrade, the paw carpet, then nothing.
    // Each award's presentation halts the world: the next comes on the tick that finds it shown.
    struct Case {
        int shownBefore;  // the new item presented before this award
        int nextOffer;
        std::vector<UpgradeId> owned;
    };
    const Case cases[] = {
        {kNoNewItem, 1000, {kUpgradeSpringDecals, kUpgradeSummerDecals, kUpgradeFallDecals, kUpgradeWinterDecals}},
        {kNewItemSpringDecals, 2000, {kUpgradeCarpet}} /* in spring */,
        {kNewItemCarpet, 3000, {kUpgradeSlidingDoor}},
        {kNewItemSlidingDoor, 5000, {kUpgradeCleanBot}},
        {kNewItemCleanBot, 10000, {kUpgradeSpeed}},
        {kNewItemSpeed, 15000, {kUpgradePawCarpet}} /* the keeper's shoes */,
        {kNewItemPawCarpet, 20000, {}}};
    std::vector<UpgradeId> owned;
    for (const Case& c : cases) {
        const int offer = w.mNextOfferCash;
        int halted = 0, shown = kNoNewItem;
        // From the second case on, the first tick already presents the previous award, and the
        // tick that ends the loop finds it shown and gives the next. The first case has nothing to
        // show, so the body is not entered and shown stays kNoNewItem.
        for (w.Tick(); w.mPlayState == kPlayHalted && halted < 1000; w.Tick()) {
            ++halted;
            if (shown == kNoNewItem)
                shown = w.mNewItemShowing;
            EXPECT_EQ(w.mNewItemShowing, shown) << "one item at a time";
            EXPECT_EQ(w.mNextOfferCash, offer) << "nothing is awarded while an award shows";
        }
        EXPECT_EQ(shown, c.shownBefore) << "before " << c.nextOffer;
        if (c.shownBefore != kNoNewItem) {
            EXPECT_EQ(w.mNewItemFlags[c.shownBefore], NewItemFlag::kHeld) << "held once shown";
        }
        EXPECT_EQ(w.mNextOfferCash, c.nextOffer);
        owned.insert(owned.end(), c.owned.begin(), c.owned.end());
        // Upgrades not yet due are checked too, so an award given early would show.
        for (UpgradeId id :
             {kUpgradeSpeed, kUpgradeCleanBot, kUpgradeSpringDecals, kUpgradeSummerDecals, kUpgradeFallDecals,
              kUpgradeWinterDecals, kUpgradeSlidingDoor, kUpgradeCarpet, kUpgradePawCarpet})
            EXPECT_EQ(w.HasUpgrade(id), std::count(owned.begin(), owned.end(), id) > 0)
                << "upgrade " << Number(id) << " before " << c.nextOffer;
    }
    EXPECT_EQ(w.mNewItemFlags[kNewItemSummerDecals], NewItemFlag::kHeld)
        << "the other seasons' decals are held unshown";
    EXPECT_EQ(w.mNewItemFlags[kNewItemWinterDecals], NewItemFlag::kHeld);
    EXPECT_EQ(w.mCatalog.UpgradeEntry(kUpgradeCarpet).mCount, 0);
    w.mDayEarnings = 19999;
    w.Tick();
    EXPECT_EQ(w.mNextOfferCash, 20000);
}

// A timer of 0.01 is less than a tick, so each pass fires one event and checks the delay drawn for
// the next.
TEST_F(TickTest, RandomEventsComeEveryFifteenToFortyFiveSeconds) {
    ShopWorld& w = Build(true);
    w.ChooseStorePet(StorePetKind::kKitten);
    for (int i = 0; i < 20; ++i) {
        w.mRandomEventTimer = 0.01f;
        w.Tick();
        EXPECT_GE(w.mRandomEventTimer, 15.0f);
        EXPECT_LE(w.mRandomEventTimer, 45.0f);
    }
    EXPECT_TRUE(w.IsAntagonistPresent() || w.mCelebrityPresent) << "twenty events bring a visitor";
}

// The delay drawn lies between mEscapeDelayMin and that plus mEscapeDelayRange. A negative range
// switches escapes off, and the week's set-up then puts the timer to 0.
TEST_F(TickTest, EscapeTimerRunsOnlyWhenEventsSwitchItOn) {
    ShopWorld& w = StoryWeek(12);
    Ticks(3);
    EXPECT_FLOAT_EQ(w.mEscapeTimer, 0.0f);
    // The week's set-up starts the timer within the delays its events gave.
    w.mEscapeDelayMin = 20;
    w.mEscapeDelayRange = 10;
    w.PrepareWeek();
    EXPECT_GE(w.mEscapeTimer, 20.0f);
    EXPECT_LE(w.mEscapeTimer, 30.0f);
    w.mEscapeDelayRange = -1;
    w.PrepareWeek();
    EXPECT_FLOAT_EQ(w.mEscapeTimer, 0.0f);
    w.mEscapeDelayMin = 10;
    w.mEscapeDelayRange = 5;
    // Two ticks take off 0.1, so this timer loses 0.05 a tick against the shift clock's 0.02.
    w.mEscapeTimer = 1.0f;
    Ticks(2);
    EXPECT_NEAR(w.mEscapeTimer, 0.9f, 1e-5);
    // One tick uses up 0.04 and draws the next delay at once, so the timer does not rest at 0.
    w.mEscapeTimer = 0.04f;
    w.Tick();
    EXPECT_GE(w.mEscapeTimer, 10.0f);
    EXPECT_LE(w.mEscapeTimer, 15.0f);
}

// Event times are shift time left, so the largest sorts first and an event is due once the time
// left has fallen to its own. At 90 left, 95 is due and 85 is not. A call hands out one command,
// or an empty string.
TEST_F(TickTest, EventsComeDueAsTheShiftRunsDown) {
    ShopWorld& w = StoryWeek(3);
    PresentAll();  // the week's new items would halt the world
    w.mEvents = {{10.0f, "b"}, {85.0f, "a"}, {10.0f, "c"}, {95.0f, "first"}};
    w.SortEvents();
    ASSERT_EQ(w.mEvents.size(), 4u);
    EXPECT_EQ(w.mEvents[0].mCommand, TString("first"));
    EXPECT_EQ(w.mEvents[2].mCommand, TString("b")) << "equal times keep their order";
    w.mShiftTimeLeft = 90.0f;
    EXPECT_EQ(w.PopDueEvent(), TString("first"));
    EXPECT_EQ(w.PopDueEvent(), TString());
    w.mShiftTimeLeft = 10.0f;
    EXPECT_EQ(w.PopDueEvent(), TString("a"));
    EXPECT_EQ(w.PopDueEvent(), TString("b"));

    // After the shift an event that comes due is dropped, one a tick, from tick 5.
    w.mTicks = 0;
    w.mShiftTimeLeft = 0;
    // Only c is left, and it is due. The first four ticks leave the list alone and the fifth takes
    // it off.
    Ticks(4);
    EXPECT_EQ(w.mEvents.size(), 1u);
    w.Tick();
    EXPECT_TRUE(w.mEvents.empty());
    EXPECT_EQ(w.PopDueEvent(), TString());
}

// The search begins at the given slot, that one included, and goes up through slots 0 to 3: from 2
// it passes the idle slot and finds 3. A start outside the range is not clamped, so -1 finds
// nothing although slot 1 is active.
TEST_F(TickTest, EscapedPetSlotsAreSearchedInRange) {
    ShopWorld& w = *mWorld;
    w.mEscapedPets[1].SetActive(true);
    w.mEscapedPets[3].SetActive(true);
    struct Case {
        int start, slot;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {-1, -1}, {4, -1}, {99, -1}};
    for (const Case& c : cases) {
        FREscapedPet* pet = w.FindEscapedPet(c.start);
        EXPECT_EQ(pet, c.slot < 0 ? nullptr : &w.mEscapedPets[c.slot]) << c.start;
    }
    w.mEscapedPets[1].SetActive(false);
    EXPECT_EQ(w.FindEscapedPet(0), &w.mEscapedPets[3]);
    w.mEscapedPets[3].SetActive(false);
    EXPECT_EQ(w.FindEscapedPet(3), nullptr);

    // Slot 2 has no active pet and is accepted all the same, as only the range counts. A refused
    // number leaves the earlier choice standing.
    EXPECT_TRUE(w.SetCurrentEscapedPet(2));
    EXPECT_EQ(w.mCurrentEscapee, 2);
    EXPECT_FALSE(w.SetCurrentEscapedPet(4));
    EXPECT_FALSE(w.SetCurrentEscapedPet(-1));
    EXPECT_EQ(w.mCurrentEscapee, 2);
    EXPECT_EQ(CountLogged("ShopWorld::SetCurrentEscapedPet: no slot 4"), 1);
}

// The types are drawn at random, so each week's set is gathered from 400 draws, which gives
// allowed types ample chance to appear and a forbidden one ample chance to betray itself.
TEST_F(TickTest, PassersByComeOfTypesTheWeekAllows) {
    ShopWorld& w = *mWorld;
    using enum CustomerType;
    struct Case {
        bool challenge;
        int week;
        std::set<CustomerType> allowed;
    };
    // In a challenge, 10 is taken off the week before the limits apply: 21 counts as 11, which
    // lets in the businessman but not the granny or the dude.
    const Case cases[] = {
        {false, 0, {kDad, kWoman}},
        {false, 10, {kDad, kWoman, kGirl}},
        {false, 40, {kDad, kWoman, kBusinessman, kGirl, kGranny, kDude}},
        // A challenge week less 10 is below 0: every type passes.
        {true, 1, {kDad, kWoman, kBusinessman, kGirl, kGranny, kDude}},
        {true, 21, {kDad, kWoman, kBusinessman, kGirl}},
    };
    for (const Case& c : cases) {
        SetChallengeModeQuery([&c] { return c.challenge; });
        w.mProgress.At(ProgressRecord::kWeek) = c.week;
        std::set<CustomerType> seen;
        for (int i = 0; i < 400; ++i)
            seen.insert(w.PickPasserbyType());
        EXPECT_EQ(seen, c.allowed) << c.week;
    }
}

namespace {
// Kept at namespace scope so that a plain function, handed over by address, can read it while the
// test moves it.
uint32_t gFakeNow = 0;
uint32_t FakeNow() { return gFakeNow; }
}  // namespace

// One seed must give one digest whether the clock runs unevenly, stands still or makes large
// jumps. The other seed must give a different one, or the equal digests would prove nothing.
TEST_F(TickTest, ASeededChallengeReplaysWhateverTheClockDoes) {
    auto run = [&](const char* seed, uint32_t clockStep) {
        gFakeNow = 1000;
        SetApplicationTimeSource(&FakeNow);
        ShopWorld& w = Build(true, seed);
        w.ChooseStorePet(StorePetKind::kHedgehog);
        for (int i = 0; i < 3000; ++i) {
            // The steps vary from one to seven times clockStep: with 20 the clock moves 20 to 140
            // between ticks, and with 0 it stands still.
            gFakeNow += clockStep * uint32_t(1 + i % 7);
            w.Tick();
        }
        SetApplicationTimeSource(nullptr);
        EXPECT_EQ(w.mTicks, 3000u);
        EXPECT_GT(w.mSpawnCount, 0);
        return w.StateDigest();
    };
    const uint64_t first = run("4242", 20);
    EXPECT_EQ(run("4242", 0), first);
    EXPECT_EQ(run("4242", 997), first);
    EXPECT_NE(run("4243", 20), first) << "the digest sees the seed's draws";
}
