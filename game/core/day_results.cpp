// The day's verdict, its banking, the total score and the medals.
#include "game/core/day_results.h"

#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kDonationGoal = 2000;
constexpr int kTotalScoreMedal = 154999;  // the medal needs more than this

// 1 + trunc(value), clamped to 1..last. The value is clamped first: a NaN or a huge quotient
// must not reach the int conversion.
int MessageOf(double value, int last) {
    if (!(value >= 0.0))
        return 1;
    if (value > double(last))
        return last;
    return std::clamp(1 + int(value), 1, last);
}

}  // namespace

int ExpertMessageNumber(int earnings, int expertGoal) {
    if (expertGoal <= 0)
        return 1;
    const float quotient = float(double(earnings) / double(expertGoal));
    const float over = quotient - 1.0f;
    const float doubled = over * 2.0f;
    return MessageOf(double(doubled) * 5.0, 5);
}

int WinMessageNumber(int earnings, int goal, int expertGoal) {
    const double gap = double(expertGoal) - double(goal);
    if (gap <= 0.0)
        return 1;
    const float quotient = float((double(earnings) - double(goal)) / gap);
    return MessageOf(double(quotient) * 7.0, 7);
}

int FailMessageNumber(int earnings, int goal) {
    if (goal <= 0)
        return 1;
    const float quotient = float(double(earnings) / double(goal));
    const float over = std::max(quotient - 0.5f, 0.0f);
    const float doubled = over * 2.0f;
    return MessageOf(double(doubled) * 7.0, 7);
}

bool ShopWorld::IsGoalMet() const {
    if (mCheat)
        return true;
    if (IsChallengeModeActive())
        return !AreWalkOutsUsedUp();
    return mDayEarnings >= GetDayGoal();
}

bool ShopWorld::IsExpertGoalMet() const {
    if (mCheat)
        return true;
    if (IsChallengeModeActive())
        return !AreWalkOutsUsedUp();
    return mDayEarnings >= GetExpertGoal();
}

void ShopWorld::BankDayEarnings() {
    const int week = GetWeek();
    // Week 0 and the week after the story have no best to keep.
    if (week >= 1 && week <= kWeekCount) {
        int32_t& best = mProgress.BestEarnings(week);
        if (mCheat)
            best = 0;
        // A week whose result was not known has one once a day of it earns something; a day
        // banked without takings (the board passed on continuing) tells nothing.
        if (uint32_t(best) < uint32_t(mDayEarnings)) {
            best = mDayEarnings;
            mResultUnknown[size_t(week) - 1] = false;
        }
    }
    AddCash(mDayEarnings);
    mDayEarnings = 0;
}

int ShopWorld::GetTotalScore() const {
    int64_t sum = 0;
    for (int week = 1; week <= kWeekCount; ++week)
        sum += mProgress.At(ProgressRecord::kFirstBestEarnings - 1 + week);
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

TString WeekResultScript(const ShopWorld& world, bool skipEnd) {
    const bool challenge = IsChallengeModeActive();
    const int earnings = world.GetDayEarnings();
    const int goal = world.GetDayGoal();
    const int expert = world.GetExpertGoal();
    const ProgressRecord& progress = world.mProgress;

    // The board's script reads pass, msg and skipend alone, and the shop between weeks, which is
    // handed the same table, reads none of it. The fifteen other values (title to showdonations)
    // are written all the same: the board's table has this form, each value named as a board
    // script would ask for it.
    TString text("DisplayDialog { 'scripts/progress.lua', ");
    if (world.IsExpertGoalMet()) {
        text += "pass='expert', ";
        text += TString::Format("msg='expert%d', ", ExpertMessageNumber(earnings, expert));
    } else if (world.IsGoalMet()) {
        text += "pass='yes', ";
        text += TString::Format("msg='win%d', ", WinMessageNumber(earnings, goal, expert));
    } else {
        text += "pass='no', ";
        text += TString::Format("msg='fail%d', ", FailMessageNumber(earnings, goal));
    }
    if (challenge)
        text += "title='gamemode2', retrylabel='done', ";
    else
        text += TString::Format("title='day%02dtitle', retrylabel='retry', ", world.GetWeek());
    text += TString::Format("normal='$%d', expert='$%d', score='$%d', dongoal='$%d', ", goal, expert, earnings,
                            kDonationGoal);
    text += TString::Format("dontotal='$%d', cash='$%d', sales='%d', profit='$%d', ",
                            progress.At(ProgressRecord::kDonations), progress.At(ProgressRecord::kCash),
                            world.mCustomersServed, world.mProfitToday);
    text += TString::Format("walkouts='%d', messes='%d', bestsale='$%d', dontoday='$%d', ", world.mWalkOuts,
                            world.mMessesCleanedToday, world.mBiggestSaleToday, world.mDonationsToday);
    text += !challenge && skipEnd ? "skipend='yes', " : "skipend='no', ";
    text += TString::Format("showdonations=%d };", world.HasUpgrade(kUpgradeDonationBox) && !challenge ? 1 : 0);
    return text;
}

ScoreReport ScoreAndMedals(const ShopWorld& world) {
    ScoreReport report;
    if (world.mCheat)
        return report;
    const bool challenge = IsChallengeModeActive();
    report.score = challenge ? world.GetDayEarnings() : world.GetTotalScore();
    report.log = report.score > 0;
    if (challenge)
        return report;

    bool earned[5] = {};
    earned[0] = world.IsAfterWeekNine();
    bool allUpgrades = world.HasSupply(kSupplySuperFishFood);
    for (UpgradeId id : kUpgradeIds)
        if (allUpgrades && id != kUpgradeDonationBox && id != kUpgradeCashRegister)
            allUpgrades = world.HasUpgrade(id);
    earned[1] = allUpgrades;
    earned[2] = report.score > kTotalScoreMedal;
    bool allExpert = true, allPassed = true;
    for (int week = 1; week <= kWeekCount && (allExpert || allPassed); ++week) {
        const uint32_t best = uint32_t(world.mProgress.At(ProgressRecord::kFirstBestEarnings - 1 + week));
        allExpert = allExpert && best >= uint32_t(ShopWorld::ExpertGoalOfWeek(week));
        allPassed = allPassed && best >= uint32_t(ShopWorld::DayGoalOfWeek(week));
    }
    earned[3] = allExpert;
    earned[4] = allPassed;
    for (int i = 0; i < 5; ++i)
        if (earned[i])
            report.medals += TString::Format("<medal name='%s' per='type'/>", kMedalNames[i]);
    return report;
}
