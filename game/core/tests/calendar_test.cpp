// The calendar over a bare world: how weeks are judged, which cells show, how long each mark takes
// to draw in, the sparkles that hold the next cell back, and which cell a point hits.
#include "game/core/calendar.h"

#include "game/actors/tests/world_fixture.h"
#include "game/core/tests/committed_font_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs the calendar over the fixture's world and checks it cell by cell. Calendar() writes the
// week, the furthest week reached and the bests, then loads the calendar. A test that needs growth
// raises a best after that, calls Refresh to judge the weeks and start the marks, and steps them
// with Update. Cell i stands for week i + 1, and the cursor reads -1 once nothing is left to draw
// in. The number test at the end needs no world: it lays out single cells with the committed
// fonts.
class CalendarTest : public WorldTest {
protected:
    // The world at a week with the weeks before `reached` played, and its calendar loaded.
    TCalendar& Calendar(int week, int reached, const std::vector<std::pair<int, int>>& bests = {}) {
        mWorld->GetProgress().At(ProgressRecord::kWeek) = week;
        // Set apart from the current week, so a case can have week 1 judged as past (week 0,
        // reached 1) or circled as current with nothing reached (week 1, reached 0).
        mWorld->mWeekReached = reached;
        // Weeks left out of the list keep the best they had, so a test that loops over cases has
        // to list the week it changes to start it from 0 again.
        for (const auto& [w, best] : bests)
            mWorld->GetProgress().BestEarnings(w) = best;
        mWorld->mCalendar.Load(*mWorld);
        return mWorld->mCalendar;
    }
    // Updates until the cell's mark is drawn in; the ticks it took.
    static int TicksToFinish(TCalendar& calendar, int index) {
        int ticks = 0;
        // The cap makes a mark that does not finish show up as a wrong count of 1000 instead of
        // hanging the test.
        while (calendar.GetCell(index).mState != kCellIdle && ticks < 1000) {
            calendar.Update();
            ++ticks;
        }
        return ticks;
    }
};

// The value falls towards 0 while the frame rises. A mark's state sets its frame count and
// starting value: 5 frames from 1.0 for failed, 3 from 2.0 for passed, 6 from 3.0 for expert, 4
// from 2.0 for current. Halfway through the check, 1.0 gives 3 - trunc(1.5) = 2. At 0 the same sum
// gives the frame count itself, one past the end, so the result has to be held at the last frame.
TEST(CalendarFrames, EveryStateEndsOnItsLastFrame) {
    struct Case {
        int state;
        float a;
        int frame;
        const char* what;
    };
    const Case cases[] = {
        {kCellFailed, 1.0f, 0, "failed starts on its first frame"},
        {kCellFailed, 0.0f, 4, "failed at 0 would ask for frame 5 of 5"},
        {kCellPassed, 2.0f, 0, "check starts"},
        {kCellPassed, 1.0f, 2, "check halfway: 3 - trunc(1.5)"},
        {kCellPassed, 0.0f, 2, "check at 0 would ask for frame 3 of 3"},
        {kCellExpert, 3.0f, 0, "star starts"},
        {kCellExpert, 0.0f, 5, "star at 0 would ask for frame 6 of 6"},
        {kCellCurrent, 2.0f, 0, "circle starts"},
        {kCellCurrent, 0.0f, 3, "circle at 0 would ask for frame 4 of 4"},
        {kCellCurrent, -0.04f, 3, "a value stepped past 0 stays on the last frame"},
        {kCellIdle, 1.0f, -1, "no frames for an idle cell"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalendarFrameIndex(c.state, c.a), c.frame) << c.what;
}

TEST_F(CalendarTest, PlayedWeeksAreJudgedAgainstTheStoryTablesOfTheirWeek) {
    // Week 1: goal 60, expert 80. Week 2: goal 100, expert 200. Week 3: goal 160, expert 250.
    TCalendar& calendar = Calendar(6, 5, {{1, 60}, {2, 200}, {3, 159}, {5, 99999}, {6, 500}, {7, 700}});
    struct Case {
        int index, state;
        bool visible;
        const char* what;
    };
    const Case cases[] = {
        {0, kCellPassed, true, "best equal to the goal passes"},
        {1, kCellExpert, true, "best equal to the expert goal is expert"},
        {2, kCellFailed, true, "one short of the goal fails"},
        {3, kCellFailed, true, "a reached week never played fails"},
        {4, kCellExpert, true, "above the expert goal"},
        {5, kCellCurrent, true, "the current week is circled"},
        {6, kCellIdle, false, "a week after the current one is not shown"},
    };
    mWorld->mCalendar.Refresh();
    for (const Case& c : cases) {
        EXPECT_EQ(calendar.GetCell(c.index).mState, c.state) << c.what;
        EXPECT_EQ(calendar.GetCell(c.index).mVisible, c.visible) << c.what;
    }
    EXPECT_EQ(calendar.GetCursor(), 0);
    // A challenge's goals are not the story's: the calendar does not ask the world's mode.
    EXPECT_EQ(calendar.GetCell(0).mNumber, 60);
}

// The ticks follow the value each mark starts from, about 20 per 1.0: 20 from 1.0, 41 from 2.0 and
// 61 from 3.0. Only a met goal brings sparkles, a chime and the number.
TEST_F(CalendarTest, MarksDrawInOverTheirTicksAndGoalsHoldTheCursorForTheSparkles) {
    struct Case {
        int week, reached, best;
        int ticks;
        bool sparkles;
        const char* what;
    };
    const Case cases[] = {
        {0, 1, 10, 20, false, "a failed week whose best grew"},
        {0, 1, 60, 41, true, "a passed week whose best grew"},
        {0, 1, 80, 61, true, "an expert week whose best grew"},
        {1, 0, 0, 41, false, "the current week's circle"},
    };
    for (const Case& c : cases) {
        // Loaded with nothing earned, then the best grows.
        TCalendar& calendar = Calendar(c.week, c.reached, {{1, 0}});
        // Read before the refresh and compared as a difference, because the loop goes on using the
        // same world's calendar.
        const int chimes = calendar.GetChimeCount();
        mWorld->GetProgress().BestEarnings(1) = c.best;
        mWorld->mCalendar.Refresh();
        EXPECT_EQ(TicksToFinish(calendar, 0), c.ticks) << c.what;
        // A finished cell is back to idle and no longer tells which mark it had, so the expected
        // state is worked out again from week 1's goals of 60 and 80. A value of 0 asks for that
        // mark's last frame.
        EXPECT_EQ(calendar.GetCell(0).mFrame, CalendarFrameIndex(c.week == 1 ? kCellCurrent : c.best >= 80 ? kCellExpert
                                                                                     : c.best >= 60 ? kCellPassed
                                                                                                    : kCellFailed,
                                                                  0.0f))
            << c.what;
        EXPECT_EQ(calendar.AreSparklesActive(), c.sparkles) << c.what;
        EXPECT_EQ(calendar.GetChimeCount() - chimes, c.sparkles ? 1 : 0) << c.what;
        EXPECT_EQ(calendar.GetCell(0).mNumberShown, c.sparkles) << c.what;
        int held = 0;
        while (calendar.AreSparklesActive() && held < 1000) {
            EXPECT_EQ(calendar.GetCursor(), 0) << c.what << ": the cursor waits for the sparkles";
            calendar.Update();
            ++held;
        }
        // The sparkles' first step is taken on the tick the mark finished.
        EXPECT_EQ(held, c.sparkles ? 85 - 1 : 0) << c.what;
        calendar.Update();
        EXPECT_EQ(calendar.GetCursor(), -1) << c.what;
    }
}

TEST_F(CalendarTest, ARefreshWithoutNewBestsShowsPastMarksAtOnceAndCirclesTheWeekWithThePen) {
    TCalendar& calendar = Calendar(4, 3);
    mWorld->GetProgress().BestEarnings(1) = 60;
    mWorld->GetProgress().BestEarnings(3) = 300;
    mWorld->mCalendar.Refresh();
    // Plays the first showing to its end, so that the bests count as seen and the second refresh
    // finds no growth.
    while (calendar.GetCursor() >= 0)
        calendar.Update();
    const int chimes = calendar.GetChimeCount();
    const int scribbles = calendar.GetScribbleCount();
    // Nothing grew since: every past week is settled.
    mWorld->mCalendar.Refresh();
    // Settled cells are still taken in order, one per update, so cell i has to be idle after
    // update i + 1. The circle's ticks are counted from there.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(calendar.GetCell(i).mSettled) << i;
        calendar.Update();
        EXPECT_EQ(calendar.GetCell(i).mState, kCellIdle) << "cell " << i << " done in one tick";
    }
    // The last frames of a check, a failed mark and a star: 60 just meets week 1's goal, week 2
    // has no best, and 300 is above week 3's expert goal of 250.
    EXPECT_EQ(calendar.GetCell(0).mFrame, 2);
    EXPECT_EQ(calendar.GetCell(1).mFrame, 4);
    EXPECT_EQ(calendar.GetCell(2).mFrame, 5);
    EXPECT_TRUE(calendar.GetCell(0).mNumberShown);
    EXPECT_FALSE(calendar.GetCell(1).mNumberShown) << "a failed week shows no number";
    EXPECT_EQ(calendar.GetScribbleCount(), scribbles) << "settled marks make no pen sound";
    EXPECT_EQ(TicksToFinish(calendar, 3), 41);
    EXPECT_EQ(calendar.GetScribbleCount() - scribbles, 1) << "the circle is drawn with one stroke of the pen";
    EXPECT_EQ(calendar.GetChimeCount(), chimes) << "no sparkles for weeks that did not grow";
}

// A cell covers 78 to 115 across and 51 to 122 down, both ends included. With week 3 the last
// reached, week 4 (cell 3) is the furthest that can be hit; x = 230 lies in cell 4 and gives -1.
TEST_F(CalendarTest, APointHitsTheCellUnderItUpToTheWeekAfterTheLastReached) {
    TCalendar& calendar = Calendar(4, 3);
    struct Case {
        int x, y, cell;
        const char* what;
    };
    const Case cases[] = {
        {97, 87, 0, "the first cell's centre"},
        {78, 51, 0, "its top-left corner is inside"},
        {115, 122, 0, "its last pixel"},
        {116, 87, 1, "the next column starts at 116"},
        {77, 87, -1, "left of the grid"},
        {573, 87, -1, "right of the grid"},
        {97, 50, -1, "above the grid"},
        {97, 339, -1, "below the grid"},
        {192, 87, 3, "the week after the last reached can be chosen"},
        {230, 87, -1, "later weeks cannot"},
        {97, 123, -1, "the second row's first cell is week 14, not reached"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar.HitTest(TPoint(c.x, c.y)), c.cell) << c.what;
        // The hit test also stores its answer as the hovered cell, and a miss has to clear it to
        // -1, not leave the cell of the case before.
        EXPECT_EQ(calendar.GetHovered(), c.cell) << c.what;
    }
}

TEST_F(CalendarTest, TheWorldBuildsItsCalendarAndPlacesTheCells) {
    TCalendar& calendar = Calendar(1, 0);
    EXPECT_EQ(calendar.GetCursor(), -1) << "loading draws nothing in";
    // Rows hold 13 cells, so cell 14 is the second one of the second row: x = 97 + 37.92 = 134.92
    // and y = 87 + 71.67 = 158.67.
    EXPECT_FLOAT_EQ(calendar.GetCell(14).mPosition.x, 97.0f + 455.0f / 12.0f);
    EXPECT_FLOAT_EQ(calendar.GetCell(14).mPosition.y, 87.0f + 215.0f / 3.0f);
    EXPECT_EQ(calendar.GetCellRect(14).left, 116);
    EXPECT_EQ(calendar.GetCellRect(14).top, 123);
}

// A week's best keeps the board's size, 20, up to four digits: in the board's face where it fits
// the cell's laid-out 30 px, else in the narrow face. Five digits, which only a day near the most
// its customers could bring reaches, take the bold narrow face at the largest size up to 20 that
// fits. Each is centred on its cell. The board's captures measure the drawn ink.
class CalendarNumberTest : public CommittedFontTest {
protected:
    void SetUp() override {
        // A fatal failure in the base's SetUp only returns from that function; the wrapper ends
        // this one too, so the faces are not written into a half-made fixture.
        ASSERT_NO_FATAL_FAILURE(CommittedFontTest::SetUp());
        WriteAsset("fonts/kidprint_narrow.mvec", SourceFile("assets/fonts/kidprint_narrow.mvec"));
        WriteAsset("fonts/kidprint_bold_narrow.mvec", SourceFile("assets/fonts/kidprint_bold_narrow.mvec"));
    }
};

// Width decides the face below 10000, not the digit count: 888 and 999 fit in the board's face
// while 400 needs the narrow one.
TEST_F(CalendarNumberTest, AmountsKeepTheBoardsSizeUpToFourDigitsAndStayInsideTheirCell) {
    const struct {
        int amount;
        bool narrow;
    } cases[] = {{0, false},   {7, false},   {888, false},  {999, false},  {400, true},  {1040, true},
                 {4444, true}, {9999, true}, {10670, true}, {62800, true}, {88888, true}};
    for (const auto& c : cases) {
        CalendarCell cell;
        cell.mPosition = TVec2(172.83f, 87.0f);
        cell.SetNumber(c.amount);
        TTextBlock& text = *cell.mNumberText;
        // Neither face name contains the other, so the two searches cannot both match on one name.
        EXPECT_EQ(text.GetText().Find(TString("kidprint_narrow")) >= 0, c.narrow && c.amount < 10000) << c.amount;
        EXPECT_EQ(text.GetText().Find(TString("kidprint_bold_narrow")) >= 0, c.amount >= 10000) << c.amount;
        TRect box;
        text.Measure(&box, 1.0f);
        EXPECT_LE(box.Width(), 30) << c.amount;
        if (c.amount < 10000) {
            EXPECT_EQ(text.GetFontSize(), 20) << c.amount;
        } else if (text.GetFontSize() < 20) {
            // Proves that the chosen size is the largest that fits: one step up has to exceed 30
            // px. The size is then put back and measured again, because the centring check below
            // reads the box.
            text.SetFontSize(text.GetFontSize() + 1);
            text.Measure(&box, 1.0f);
            EXPECT_GT(box.Width(), 30) << c.amount << ": the next size up would not fit";
            text.SetFontSize(text.GetFontSize() - 1);
            text.Measure(&box, 1.0f);
        }
        // The cell's x of 172.83 is the third column, 97 + 2 × 37.92. The ink is expected around
        // the whole pixel 172, with half a pixel allowed for odd widths.
        EXPECT_NEAR(cell.mNumberRect.left + (box.left + box.right) / 2.0f, 172.0f, 0.5f) << c.amount << " is centred";
    }
}

}  // namespace
