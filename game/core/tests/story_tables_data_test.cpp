// The story generator keeps its own copy of the game's week tables (shift length, day goal, expert
// goal) to fill each week: every event file's first line says what it was made for, and that is
// what the game plays the week with.
#include "game/core/shop_world.h"
#include "game/core/story_weeks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

TEST(StoryTables, EachEventFileWasMadeForTheGamesShiftAndGoals) {
    for (int week = 1; week <= kWeekCount; ++week) {
        char name[64];
        std::snprintf(name, sizeof name, "/assets/events/events%02d.dat", week);
        std::ifstream file(std::string(TW_SOURCE_DIR) + name);
        std::string line;
        while (std::getline(file, line) && line.rfind("# Week ", 0) != 0) {
        }
        int stated = 0, shift = 0, goal = 0, expert = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "# Week %d: %d s, goal %d, expert %d", &stated, &shift, &goal, &expert), 4)
            << name << " states no week: \"" << line << "\"";
        EXPECT_EQ(stated, week) << name;
        EXPECT_EQ(shift, int(ShopWorld::ShiftLengthOfWeek(week))) << name << ": the shift";
        EXPECT_EQ(goal, ShopWorld::DayGoalOfWeek(week)) << name << ": the day goal";
        EXPECT_EQ(expert, ShopWorld::ExpertGoalOfWeek(week)) << name << ": the expert goal";
    }
}
