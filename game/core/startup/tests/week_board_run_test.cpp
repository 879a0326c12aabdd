// The amounts under the week marks of the board between weeks, as the player meets it through the
// real `furrowdale` (headless, stepped clock): on the boards of weeks 8 and 30 (failed and passed
// weeks beside expert ones, three digits beside four, five mid-year, the next week ringed), and on
// the year's board of a story played well and of one whose every week earned all a day of it can,
// each passed week's best stands inside its own cell of the capture with a clear gap to its
// neighbours', and a failed week's cell holds none; every five-digit amount, and every amount on
// the board of the most a day can earn, reads digit by digit as its digits. Captures go to
// build/previews/week_board for a look.
#include "game/actors/pet_kind.h"
#include "game/actors/sale_pet.h"
#include "game/core/shop_world.h"
#include "game/core/startup/tests/amount_reading.h"
#include "game/core/startup/tests/captured_run_test.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/stored_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace week_board {

namespace fs = std::filesystem;

constexpr int kColumns = 13;

// On the screen, the board's cells are 36 px wide inside their borders, the first from x 114,
// one every 38 px; the marks and amounts of row r are centred on y 148 + 71.67 r.
int CellLeft(int column) { return 114 + 38 * column; }
constexpr int kCellWidth = 36;
int RowMiddle(int row) { return 148 + row * 215 / 3; }

// An amount's ink is its black outline, or its black fill at five digits; the board, its cells'
// borders and numerals, and the marks (green, gold, red) hold nothing as dark.
bool IsInk(const std::vector<png_byte>& frame, int x, int y) {
    const png_byte* p = &frame[size_t(y * 800 + x) * 3];
    return p[0] < 80 && p[1] < 80 && p[2] < 80;
}

// The inked columns of a row's amounts, as runs [left, right) from the grid's left to its right.
struct InkRun {
    int left, right;
};
std::vector<InkRun> InkRuns(const std::vector<png_byte>& frame, int row) {
    std::vector<InkRun> runs;
    const int middle = RowMiddle(row);
    for (int x = CellLeft(0) - 1; x < CellLeft(kColumns); ++x) {
        bool inked = false;
        for (int y = middle - 14; y <= middle + 18 && !inked; ++y)
            inked = IsInk(frame, x, y);
        if (!inked)
            continue;
        // The digits of one amount stand at most two columns apart; amounts in neighbouring
        // cells, four.
        if (!runs.empty() && x - runs.back().right <= 2)
            runs.back().right = x + 1;
        else
            runs.push_back({x, x + 1});
    }
    return runs;
}

// No day of a week earns more: each customer its file sends buys the dearest pet with the vet's
// mark in a finished bowl, with an accessory, at the most quick-service and combo bonus, and is an
// agent.
int TopDayEarnings(int week) {
    int dearest = 0;
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours)
            dearest = std::max(dearest, PetPrice(species, colour));
    const int step = week / 7 + 1;
    const int sale = dearest * 7 / 4 + 5 + 10 + 7 * step + 20 * step + 500;
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/assets/events/events" + (week < 10 ? "0" : "") +
                       std::to_string(week) + ".dat");
    int customers = 0;
    for (std::string line; std::getline(file, line);)
        customers += line.find(" spawnspecificcustomer ") != std::string::npos ||
                     line.find(" spawncustomer ") != std::string::npos;
    return customers * sale;
}

// A story played well: every week 60 % past its expert goal, four digits from week 8 on.
int PlayedWell(int week) { return ShopWorld::ExpertGoalOfWeek(week) * 8 / 5; }

class WeekBoardTest : public CapturedRunTest {
protected:
    WeekBoardTest() : CapturedRunTest("weekboard", "week_board") {}
};

// Story Mode from the title opens on the board of the week after the one saved; the pointer is
// parked off the calendar while its marks draw in.
constexpr const char* kStoryMode = "wait 1500\nclick 102 221\nwait 3500\nmove 795 595\nwait 4000\n";

// A week's best: a function of the week, or a list from week 1.
std::vector<int> Bests(int weeks, int (*best)(int week)) {
    std::vector<int> list;
    for (int week = 1; week <= weeks; ++week)
        list.push_back(best(week));
    return list;
}

TEST_F(WeekBoardTest, EveryWeeksBestStandsInsideItsCellAndFiveDigitsReadAsTheirDigits) {
    // Each story a player of its own, the run's name. The year's board played well (four digits
    // from week 8 on) and played at the most a day can earn (five digits from week 2 on); the
    // boards of weeks 8 and 30 with what those show and the year's do not: failed weeks (a cross
    // and no amount), weeks passed short of the expert goal, the widest three digits in the
    // board's face beside four in the narrow face, five digits in the middle of the year, the
    // next week ringed and the weeks after it blank.
    struct Case {
        const char* name;
        std::vector<int> best;  // from week 1 to the week saved: the board shows them all
        bool readEach;          // every amount read, not only those of five digits
    };
    const Case cases[] = {
        {"Eight", {59, 100, 888, 999, 1111, 250, 7, 4444}, false},
        {"Thirty",
         {60,   100,  160,   180,   200,   250,   300,   350,   400,   500,   600,   850,   900,   1000, 1050,
          1150, 1200, 1300,  1400,  1500,  1750,  1800,  1850,  1900,  2000,  2050,  10000, 28888, 0,    29375},
         false},
        {"Year", Bests(52, PlayedWell), false},
        {"Top", Bests(52, TopDayEarnings), true}};
    const AmountReader reader(std::string(TW_SOURCE_DIR) + "/assets/fonts",
                              {"kidprint.mvec", "kidprint_narrow.mvec", "kidprint_bold_narrow.mvec"});
    float leastMargin = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int saved = int(c.best.size());
        ASSERT_TRUE(LeaveWeek(mFolder, c.name, saved, {0, 1, 2, 3, 4, 5, 6}, {}, 500));
        // The shop pet chosen (its word is the snapshot's last): the question would come before
        // the board from week 10 on.
        const fs::path snapshot = User() / (c.name + std::to_string(saved) + ".dat");
        std::string words = ReadText(snapshot);
        const size_t last = words.find_last_not_of(" \n");
        ASSERT_NE(last, std::string::npos);
        words[last] = '1';
        WriteText(snapshot, words);
        std::string player = "ver030 " + std::to_string(saved) + " ";
        for (int week = 1; week <= 52; ++week) {
            const int best = week <= saved ? c.best[size_t(week - 1)] : 0;
            // Every amount a day of the story can reach.
            EXPECT_LE(best, TopDayEarnings(week)) << "week " << week;
            player += std::to_string(best) + " ";
        }
        WriteText(User() / (std::string(c.name) + ".dat"), player);
        ASSERT_EQ(Run(std::string(kStoryMode) + "capture {board}\n" + kQuitThroughPrompt, c.name), 0)
            << ReadText(mFolder + "/out.txt");
        const std::vector<png_byte> frame = Capture(c.name, "board");
        ASSERT_FALSE(frame.empty());
        for (int row = 0; row * kColumns < 52; ++row) {
            // The weeks of the row whose amount stands: passed, with or without the expert goal.
            std::vector<int> shown;
            std::string amounts;
            for (int column = 0; column < kColumns; ++column) {
                const int week = row * kColumns + column + 1;
                if (week <= saved && c.best[size_t(week - 1)] >= ShopWorld::DayGoalOfWeek(week)) {
                    shown.push_back(column);
                    amounts += " " + std::to_string(c.best[size_t(week - 1)]);
                }
            }
            SCOPED_TRACE("row " + std::to_string(row) + ":" + amounts);
            const std::vector<InkRun> runs = InkRuns(frame, row);
            if (runs.size() != shown.size()) {
                ADD_FAILURE() << runs.size() << " separate amounts where " << shown.size() << " stand";
                continue;
            }
            // Each inside its cell with a blank column to each border: two amounts stand 4 px
            // apart at the least, the border line between them.
            for (size_t i = 0; i < shown.size(); ++i) {
                const InkRun& ink = runs[i];
                const int column = shown[i], week = row * kColumns + column + 1;
                EXPECT_GE(ink.left, CellLeft(column) + 1) << "week " << week;
                EXPECT_LE(ink.right, CellLeft(column) + kCellWidth - 1) << "week " << week;
                EXPECT_GE(ink.right - ink.left, 12) << "week " << week << " is written";
                // Read where a player may misread: every amount of five digits, and every amount
                // on the board of the most a day can earn.
                const std::string amount = std::to_string(c.best[size_t(week - 1)]);
                if (amount.size() < 5 && !c.readEach)
                    continue;
                const AmountReading read =
                    reader.Read(ReadStrokes(frame, CellLeft(column) + 1, RowMiddle(row) - 9,
                                            CellLeft(column) + kCellWidth - 1, RowMiddle(row) + 12),
                                amount.size());
                EXPECT_EQ(read.text, amount) << "week " << week << " read in " << read.face << ":" << read.detail;
                leastMargin = std::min(leastMargin, read.leastMargin);
            }
        }
    }
    // How clearly the least clear digit read: its best shape's lead over its next best.
    RecordProperty("least_reading_margin", std::to_string(leastMargin));
}

}  // namespace week_board
