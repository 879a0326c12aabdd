// Judging a day: the result dialog's message numbers and text, the banking of the takings, the
// total score and the medals.
#include "game/core/day_results.h"

#include "game/core/tests/built_world.h"

#include <climits>

namespace {

// Sets up a day's figures directly in the world and checks what the day's end makes of them.
// Challenge, Week and Best choose the mode, the week and the recorded bests; the tests then fill
// in takings, walk-outs or upgrades and call the goal checks, the banking, the result text or the
// medal report. The mode comes from a query installed outside the world, so it has to be removed
// after each test. The message numbers are plain functions and are tested without a world.
class DayResultsTest : public WorldTest {
protected:
    void TearDown() override {
        // Removed before the world goes, so that a later test does not start in the mode this one
        // left behind.
        SetChallengeModeQuery(nullptr);
        WorldTest::TearDown();
    }
    void Challenge(bool on) {
        // Captured by value: the query is called long after this function has returned and its
        // parameter is gone.
        SetChallengeModeQuery([on] { return on; });
    }
    void Week(int week) { mWorld->mProgress.At(ProgressRecord::kWeek) = week; }
    void Best(int week, int amount) { mWorld->mProgress.BestEarnings(week) = amount; }
};

}  // namespace

// One Case type serves three tables, but each function takes only what it needs: the expert
// tables' goal and the fail tables' expert goal are there for the reader and are not passed on.
TEST(DayResultMessages, StepsInSinglePrecision) {
    struct Case {
        int earnings, goal, expert;
        int expected;
        const char* what;
    };
    // 112 against 80 is 40 % above, yet the number is 4 and not 5, because the single-precision
    // quotient falls just short of the step. Reordering the arithmetic can move such an edge. The
    // INT_MAX case needs the clamp to come first, since converting a float outside int's range is
    // undefined.
    const Case expertCases[] = {
        {80, 60, 80, 1, "exactly at the expert goal"},
        {88, 60, 80, 2, "10 % above"},
        {112, 60, 80, 4, "40 % above: the single-precision step lies just below 0.4"},
        {120, 60, 80, 5, "50 % above"},
        {800, 60, 80, 5, "far above"},
        {100, 60, 0, 1, "no expert goal (week 0 or 53)"},
        {INT_MAX, 60, 1, 5, "a huge quotient is clamped before it is converted"},
    };
    for (const Case& c : expertCases)
        EXPECT_EQ(ExpertMessageNumber(c.earnings, c.expert), c.expected) << c.what;

    // The way from goal to expert goal is cut into seven parts: 78 is 18/20 = 0.9 of it, 0.9 × 7 =
    // 6.3, so message 7; 70 is 0.5, 3.5, so message 4. A gap of zero or less gives message 1.
    const Case winCases[] = {
        {60, 60, 80, 1, "exactly at the goal"},
        {78, 60, 80, 7, "the last seventh of the way to the expert goal"},
        {70, 60, 80, 4, "half way"},
        {500, 500, 500, 1, "equal challenge goals: no gap to divide by"},
        {600, 500, 400, 1, "an expert goal below the goal"},
    };
    for (const Case& c : winCases)
        EXPECT_EQ(WinMessageNumber(c.earnings, c.goal, c.expert), c.expected) << c.what;

    // Here the seven parts lie between half the goal and the goal: 45 is half way from 30 to 60,
    // 0.5 × 7 = 3.5, so message 4. Anything at or below half, and a goal of 0 or less, gives
    // message 1.
    const Case failCases[] = {
        {29, 60, 80, 1, "below half the goal"}, {30, 60, 80, 1, "exactly half"},
        {59, 60, 80, 7, "just below the goal"}, {45, 60, 80, 4, "three quarters"},
        {-50, 60, 80, 1, "negative takings"},   {10, 0, 80, 1, "no goal"},
        {10, -5, 80, 1, "a negative goal"},
    };
    for (const Case& c : failCases)
        EXPECT_EQ(FailMessageNumber(c.earnings, c.goal), c.expected) << c.what;
}

// In challenge mode both goals hang on the same limit, at most four walk-outs, so the expert
// column equals the goal column there. The loop reuses one world, which is why each case sets all
// five inputs.
TEST_F(DayResultsTest, GoalsAreMetByTakingsInStoryAndByWalkOutsInChallenge) {
    struct Case {
        bool challenge, cheat;
        int week, earnings, walkOuts;
        bool goal, expert;
        const char* what;
    };
    const Case cases[] = {
        {false, false, 1, 59, 0, false, false, "story, below the goal"},
        {false, false, 1, 60, 0, true, false, "story, at the goal"},
        {false, false, 1, 80, 9, true, true, "story, at the expert goal; walk-outs do not count"},
        {false, true, 1, 0, 0, true, true, "the cheat meets every goal"},
        {true, false, 1, 0, 4, true, true, "challenge, four walk-outs"},
        {true, false, 1, 99999, 5, false, false, "challenge, five walk-outs whatever the takings"},
    };
    for (const Case& c : cases) {
        Challenge(c.challenge);
        Week(c.week);
        mWorld->mCheat = c.cheat;
        mWorld->mDayEarnings = c.earnings;
        mWorld->mWalkOuts = c.walkOuts;
        EXPECT_EQ(mWorld->IsGoalMet(), c.goal) << c.what;
        EXPECT_EQ(mWorld->IsExpertGoalMet(), c.expert) << c.what;
    }
}

TEST_F(DayResultsTest, BankingKeepsTheBestAndMovesTheTakingsIntoCash) {
    Week(3);
    mWorld->mProgress.At(ProgressRecord::kCash) = 100;
    Best(3, 200);
    mWorld->mDayEarnings = 150;
    // Banking adds to cash (100 + 150 = 250) whether or not the best changes, and sets the day's
    // takings to 0 so the same money cannot be banked twice.
    mWorld->BankDayEarnings();
    EXPECT_EQ(mWorld->mProgress.BestEarnings(3), 200) << "a worse day keeps the best";
    EXPECT_EQ(mWorld->mProgress.At(ProgressRecord::kCash), 250);
    EXPECT_EQ(mWorld->GetDayEarnings(), 0);

    mWorld->mDayEarnings = 300;
    mWorld->BankDayEarnings();
    EXPECT_EQ(mWorld->mProgress.BestEarnings(3), 300);

    mWorld->mCheat = true;
    mWorld->mDayEarnings = 10;
    mWorld->BankDayEarnings();
    EXPECT_EQ(mWorld->mProgress.BestEarnings(3), 10) << "a cheated day replaces the best";

    // Week 0 and 53 have no best of their own: the neighbouring records stay untouched.
    mWorld->mCheat = false;
    Week(0);
    // Read after Week(0) has been set, so that only the banking could change it. This is the
    // record just before the first best.
    const int weekBefore = mWorld->mProgress.At(ProgressRecord::kFirstBestEarnings - 1);
    mWorld->mDayEarnings = 77;
    mWorld->BankDayEarnings();
    EXPECT_EQ(mWorld->mProgress.At(ProgressRecord::kFirstBestEarnings - 1), weekBefore);
    Week(53);
    mWorld->mDayEarnings = 77;
    mWorld->BankDayEarnings();
    EXPECT_EQ(mWorld->mProgress.At(ProgressRecord::kValueCount - 1), 0);
    // Every banked day reaches the cash, the cheated one and the two weeks without a best
    // included.
    EXPECT_EQ(mWorld->mProgress.At(ProgressRecord::kCash), 250 + 300 + 10 + 77 + 77);
}

TEST_F(DayResultsTest, TotalScoreSumsTheBestsWithoutOverflow) {
    for (int week = 1; week <= 52; ++week)
        Best(week, week);
    // 52 × 53 / 2 = 1378. The second round would come to about 5.2 times INT_MAX, so the sum has
    // to stop at INT_MAX and not wrap to a wrong or negative score.
    EXPECT_EQ(mWorld->GetTotalScore(), 52 * 53 / 2);
    for (int week = 1; week <= 52; ++week)
        Best(week, INT_MAX / 10);
    EXPECT_EQ(mWorld->GetTotalScore(), INT_MAX);
}

TEST_F(DayResultsTest, StoryDayResultTextByteForByte) {
    Challenge(false);
    Week(1);
    mWorld->mDayEarnings = 22;
    mWorld->mProgress.At(ProgressRecord::kCash) = 310;
    mWorld->mCustomersServed = 1;
    mWorld->mProfitToday = 17;
    mWorld->mWalkOuts = 2;
    mWorld->mMessesCleanedToday = 3;
    mWorld->mBiggestSaleToday = 22;
    // The dialog call is Lua source, so quotes, commas and field names are all part of the
    // contract. Takings of 22 lie below half of the goal of 60, which gives fail1. Without the
    // donation box the last field is 0.
    EXPECT_STREQ(WeekResultScript(*mWorld, true).CStr(),
                 "DisplayDialog { 'scripts/progress.lua', pass='no', msg='fail1', title='day01title', "
                 "retrylabel='retry', normal='$60', expert='$80', score='$22', dongoal='$2000', dontotal='$0', "
                 "cash='$310', sales='1', profit='$17', walkouts='2', messes='3', bestsale='$22', dontoday='$0', "
                 "skipend='yes', showdonations=0 };");

    Week(12);
    mWorld->mProgress.Upgrade(kUpgradeDonationBox) = 1;  // the donation box
    mWorld->mProgress.At(ProgressRecord::kDonations) = 40;
    mWorld->mDonationsToday = 5;
    mWorld->mDayEarnings = 1100;
    // Copied into a std::string at once, because the returned string is a temporary that ends with
    // this statement.
    const std::string text = WeekResultScript(*mWorld, false).CStr();
    EXPECT_NE(text.find("pass='yes', msg='win6', title='day12title'"), std::string::npos) << text;
    EXPECT_NE(text.find("dontotal='$40'"), std::string::npos) << text;
    EXPECT_NE(text.find("dontoday='$5', skipend='no', showdonations=1 };"), std::string::npos) << text;
}

TEST_F(DayResultsTest, ResultTextOfWeekZeroAndOfAChallengeDay) {
    // Week 0 has goals of 0: the expert verdict with message 1, nothing divided by 0.
    Challenge(false);
    Week(0);
    // The takings are still 0, which equals both goals of 0 and so counts as expert.
    std::string text = WeekResultScript(*mWorld, true).CStr();
    EXPECT_NE(text.find("pass='expert', msg='expert1', title='day00title'"), std::string::npos) << text;

    Challenge(true);
    // Verdict and message come from different figures: five walk-outs fail the day, while takings
    // of 900 against 500 push the fail message to its highest number, 7. The donation box is
    // owned, yet a challenge day hides donations, and skipend is 'no' although true is passed.
    mWorld->mChallengeDayGoal = mWorld->mChallengeExpertGoal = 500;
    mWorld->mWalkOuts = 5;
    mWorld->mDayEarnings = 900;
    mWorld->mProgress.Upgrade(kUpgradeDonationBox) = 1;
    text = WeekResultScript(*mWorld, true).CStr();
    EXPECT_NE(text.find("pass='no', msg='fail7', title='gamemode2', retrylabel='done', normal='$500', "
                        "expert='$500', score='$900'"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("skipend='no', showdonations=0 };"), std::string::npos) << text;
}

TEST_F(DayResultsTest, ScoreAndMedals) {
    // Compared as one string, so the order of the medals matters as well as their presence.
    const std::string all =
        "<medal name='furrowdale_storepet' per='type'/>"
        "<medal name='furrowdale_allupgrades' per='type'/>"
        "<medal name='furrowdale_totalscore' per='type'/>"
        "<medal name='furrowdale_expertalllevels' per='type'/>"
        "<medal name='furrowdale_completedgame' per='type'/>";
    Challenge(false);
    Week(53);
    for (int week = 1; week <= 52; ++week)
        Best(week, ShopWorld::ExpertGoalOfWeek(week));
    // The donation box and the cash register stay at 0 and the upgrades medal is still expected,
    // so those two must not count towards it.
    for (UpgradeId id : kUpgradeIds)
        mWorld->mProgress.Upgrade(id) = id == kUpgradeDonationBox || id == kUpgradeCashRegister ? 0 : 1;
    mWorld->mProgress.Supply(kSupplySuperFishFood) = 1;
    // Puts the whole difference, 155000 - 148780 = 6220, on week 52, so the total lands exactly on
    // the score medal's threshold while every week stays at or above its expert goal.
    Best(52, ShopWorld::ExpertGoalOfWeek(52) + 155000 - 148780);  // the expert goals sum to 148780
    ASSERT_EQ(mWorld->GetTotalScore(), 155000);
    ScoreReport report = ScoreAndMedals(*mWorld);
    EXPECT_TRUE(report.log);
    EXPECT_EQ(report.score, 155000);
    EXPECT_EQ(std::string(report.medals.CStr()), all);

    // A total of 154999 is one short of the score medal; the others stay.
    Best(52, ShopWorld::ExpertGoalOfWeek(52) + 154999 - 148780);
    ASSERT_EQ(mWorld->GetTotalScore(), 154999);
    // sizeof counts the literal's closing zero, hence the - 1 to cut exactly this medal's text.
    const std::string allButScore = std::string(all).replace(all.find("<medal name='furrowdale_totalscore'"),
                                                             sizeof("<medal name='furrowdale_totalscore' per='type'/>") - 1,
                                                             "");
    EXPECT_EQ(std::string(ScoreAndMedals(*mWorld).medals.CStr()), allButScore);

    // One short of every threshold.
    Best(52, ShopWorld::ExpertGoalOfWeek(52) - 1);
    Best(51, ShopWorld::DayGoalOfWeek(51) - 1);
    mWorld->mProgress.Upgrade(kUpgradeHedgehogUltraFeeder) = 0;
    Week(9);
    report = ScoreAndMedals(*mWorld);
    EXPECT_LE(report.score, 154999);
    EXPECT_STREQ(report.medals.CStr(), "");

    // The store-pet medal comes with any story score after week 9, alone.
    Week(10);
    EXPECT_STREQ(ScoreAndMedals(*mWorld).medals.CStr(), "<medal name='furrowdale_storepet' per='type'/>");

    // The cheat logs nothing; a score of 0 is not logged.
    mWorld->mCheat = true;
    EXPECT_FALSE(ScoreAndMedals(*mWorld).log);
    mWorld->mCheat = false;
    for (int week = 1; week <= 52; ++week)
        Best(week, 0);
    EXPECT_FALSE(ScoreAndMedals(*mWorld).log);

    // Challenge mode scores the day's takings and gives no medals.
    Challenge(true);
    // The bests were all set to 0 above, so a score of 2500 can only come from the day's takings.
    // The week is still 10, which in story mode was enough for the store-pet medal.
    mWorld->mDayEarnings = 2500;
    report = ScoreAndMedals(*mWorld);
    EXPECT_TRUE(report.log);
    EXPECT_EQ(report.score, 2500);
    EXPECT_STREQ(report.medals.CStr(), "");
}
