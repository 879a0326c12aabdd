// The end of a story as the player meets it, through the real `furrowdale` (headless, stepped
// clock, world seed 7): a story saved at the end of its last week opens on the year's board, its
// Continue plays the finale, and no week past the last is played or written. Captures go to
// build/previews/story_end for a look.
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace story_end {

namespace fs = std::filesystem;

// The board between weeks: its blue title band.
bool ShowsBoard(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 130, 78, 540, 102, 70, 96, 200) > 6000;
}
// The finale's first page: its sky and its lawn.
bool ShowsFinale(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 100, 50, 700, 250, 162, 215, 241) > 40000 &&
           PixelsNear(frame, 100, 360, 700, 430, 136, 196, 96) > 20000;
}

// Story Mode from the title; the year's board's Continue; the finale's three pages and the
// credits closed, back on the title.
constexpr const char* kStoryMode = "wait 1500\nclick 102 221\nwait 3500\n";
constexpr const char* kBoardContinue = "click 659 475\nwait 2000\n";
constexpr const char* kThroughFinale =
    "click 400 300\nwait 600\nclick 400 300\nwait 600\nclick 400 300\nwait 1600\nclick 400 562\nwait 2000\n";

// Anna's story saved at the end of week 52, the last, with no shop pet in its week's file (a file
// may say none, and the question is asked from week 10 on): Story Mode opens on the board that
// says the year is done, not on the question of a week that does not come; its Continue plays
// the finale and logs the year's score; back on the title, Story Mode opens the same board again.
// The story's files stay as they were: the player file at week 52, no week 53 written. A week-53
// file beside them (no story has one; the game never writes it) is not the story's: it is neither
// opened nor told of as a week saved.
TEST(StoryEnd, AStorySavedAtItsLastWeekOpensOnTheYearsBoardAndItsFinale) {
    for (const bool strayWeek : {false, true}) {
        SCOPED_TRACE(strayWeek ? "a week-53 file beside it" : "as the game saved it");
        const std::string folder = MakeTempFolder("storyend");
        ASSERT_TRUE(LeaveWeek(folder, "Anna", 52, {0, 1, 2, 3, 4, 5, 6}, {}, 500));
        const fs::path user = folder + "/data/Quillbrook/furrowdale";
        const std::string playerFile = ReadText(user / "Anna.dat");
        std::string stray = ReadText(user / "Anna52.dat");
        // The tag, seven flags, cash and donations, each followed by one separator, then the week.
        size_t weekWord = 0;
        for (int word = 0; word < 10; ++word)
            weekWord = stray.find(' ', weekWord) + 1;
        ASSERT_EQ(stray.compare(weekWord, 3, "52 "), 0);
        stray.replace(weekWord, 2, "53");
        if (strayWeek)
            WriteText(user / "Anna53.dat", stray);
        const std::string prefix = folder + (strayWeek ? "/stray_" : "/saved_");
        std::vector<std::string> captures;
        auto capture = [&](const std::string& name) {
            captures.push_back(prefix + name + ".png");
            return "capture " + captures.back() + "\n";
        };
        const std::string script = std::string(kStoryMode) + capture("opened") + "move 795 595\nwait 4000\n" +
                                   capture("board") + kBoardContinue + capture("finale") + kThroughFinale +
                                   capture("title") + kStoryMode + capture("again") + kQuitThroughPrompt;
        ASSERT_EQ(RunScripted(folder, script, {"-wd=" TW_SOURCE_DIR, "options=worldseed=7", "--multiple"}), 0)
            << ReadText(folder + "/out.txt");
        KeepPreviews(captures, "story_end");
        const std::string log = ReadText(user / "logfile.txt");

        EXPECT_TRUE(ShowsBoard(ReadCapture(prefix + "opened.png"))) << "the board, not the shop pet's question";
        EXPECT_TRUE(ShowsBoard(ReadCapture(prefix + "board.png")));
        EXPECT_TRUE(ShowsFinale(ReadCapture(prefix + "finale.png")));
        EXPECT_FALSE(ShowsBoard(ReadCapture(prefix + "title.png")));
        EXPECT_TRUE(ShowsBoard(ReadCapture(prefix + "again.png")));
        EXPECT_EQ(CountLines(log, "player is told"), 0) << log;
        EXPECT_EQ(CountLines(log, "week 53 begins"), 0) << log;
        EXPECT_EQ(CountLines(log, "the story's 52 weeks are done"), 2) << log;
        EXPECT_EQ(CountLines(log, "Missing string"), 0) << log;
        EXPECT_TRUE(fs::is_regular_file(user / "hiscore.dat")) << "the year's score logged";
        EXPECT_EQ(ReadText(user / "Anna.dat"), playerFile) << "the player file stays at week 52";
        EXPECT_TRUE(fs::is_regular_file(user / "Anna52.dat"));
        EXPECT_EQ(ReadText(user / "Anna53.dat"), strayWeek ? stray : "(none)");
        EXPECT_FALSE(fs::exists(user / "Anna54.dat"));
    }
}

}  // namespace story_end
