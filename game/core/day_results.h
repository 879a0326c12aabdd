// How a day is judged: the verdict and message of the result dialog, the banking of the day's
// takings into the week's best, the total score and the medals handed to the local score list.
#pragma once
#include "engine/core/string.h"

class ShopWorld;

// Message numbers of the result dialog (expert 1..5, win 1..7, fail 1..7). The steps are taken
// in single precision, as the verdict texts were written against them; a goal or gap of 0 or
// less (weeks 0 and 53, equal challenge goals) gives message 1.
int ExpertMessageNumber(int earnings, int expertGoal);
int WinMessageNumber(int earnings, int goal, int expertGoal);
int FailMessageNumber(int earnings, int goal);

// The Lua text that opens the result dialog for the world's finished day. skipEnd is the play
// window's skip-end flag.
TString WeekResultScript(const ShopWorld& world, bool skipEnd);

// The score and medals to log when a game ends or a challenge day is over.
struct ScoreReport {
    bool log = false;  // false with the cheat on, or with nothing scored
    int score = 0;
    TString medals;  // "<medal name='...' per='type'/>" per medal; empty in challenge mode
};
ScoreReport ScoreAndMedals(const ShopWorld& world);

// The medal ids, in the order they are tested.
inline constexpr const char* kMedalNames[5] = {"furrowdale_storepet", "furrowdale_allupgrades", "furrowdale_totalscore",
                                               "furrowdale_expertalllevels", "furrowdale_completedgame"};
