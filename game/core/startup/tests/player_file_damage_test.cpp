// A damaged player file as the player meets it. Anna's story (weeks 1 to 3 saved, her player file
// at week 3 with best days of 244, 370 and 418) is damaged one way a case; the built game then
// continues it headless on an input script from the menu. The message box it tells, and week 4's
// board with the calendar behind it, are captured and kept in build/previews/player_file_damage.
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace player_file_damage {

namespace fs = std::filesystem;

// Root reads past every permission bit: run as root, the game runs as "nobody".

// The player file as the game writes it: the highest week, then the best days of weeks 1 to 52.
std::string PlayerFileText(int week, const std::vector<std::string>& best) {
    std::string text = "ver030 " + std::to_string(week) + " ";
    for (size_t i = 0; i < 52; ++i)
        text += (i < best.size() ? best[i] : "0") + " ";
    return text;
}

enum class FileHarm {
    DamagedInPlace, WordLost, Unreadable, Huge, BytesAfterDigits, WordSplit, WeekPastTheSaved, WeekFlippedDown,
    WeekOutOfRange, Folder, LeadingZero, AmountNotPlayed
};

struct HarmCase {
    FileHarm harm;
    const char* name;
};

const HarmCase kHarms[] = {
    {FileHarm::DamagedInPlace, "damaged_in_place"},
    {FileHarm::WordLost, "word_lost"},
    {FileHarm::Unreadable, "unreadable"},
    {FileHarm::Huge, "huge"},
    {FileHarm::BytesAfterDigits, "bytes_after_digits"},
    {FileHarm::WordSplit, "word_split"},
    {FileHarm::WeekPastTheSaved, "week_past_the_saved"},
    {FileHarm::WeekFlippedDown, "week_flipped_down"},
    {FileHarm::WeekOutOfRange, "week_out_of_range"},
    {FileHarm::Folder, "folder"},
    {FileHarm::LeadingZero, "leading_zero"},
    {FileHarm::AmountNotPlayed, "amount_not_played"},
};

void PrintTo(const HarmCase& harm, std::ostream* out) { *out << harm.name; }

class PlayerFileDamage : public testing::TestWithParam<HarmCase> {
protected:
    void SetUp() override {
        mFolder = MakeTempFolder("playerfiledamage");
        fs::create_directories(mFolder + "/run");
        chmod((mFolder + "/run").c_str(), 0700);
        const auto [user, stem] = LeaveCurrentPlayerIn(mFolder, "Anna");
        mUser = user;
        mStem = stem;
        // Weeks 1 to 3 are the committed week-2 shop with its week word set.
        std::vector<std::string> words = WeekTwoSnapshotWords();
        ASSERT_GE(words.size(), 775u);
        for (int week = 1; week <= 3; ++week) {
            words[10] = std::to_string(week);  // the tag, seven tutorial flags, cash, donations, the week
            std::string text;
            for (const std::string& word : words)
                text += word + " ";
            WriteText(Player(std::to_string(week) + ".dat"), text);
        }
        WriteText(Player(".dat"), PlayerFileText(3, {"244", "370", "418"}));
    }

    // The player's file of that suffix; the game may write a new one's name in lower case.
    fs::path Player(const std::string& suffix) const {
        const std::string name = mStem + suffix;
        for (const fs::directory_entry& entry : fs::directory_iterator(mUser))
            if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
                return entry.path();
        return fs::path(mUser) / name;
    }

    // Continues the story from the menu: the message box, then week 4's board, then quits.
    // Answers the program's output. As "nobody" when root and asked.
    std::string Continue(bool asPlayer = false) {
        const std::string told = Shot("told"), board = Shot("board");
        const std::string script = "wait 2500\nclick 102 221\nwait 3000\ncapture " + told +
                                   "\nmove 400 358\nwait 100\nclick 400 358\nwait 3000\ncapture " + board +
                                   "\nmove 659 475\nwait 100\nclose\nwait 800\nclick 310 358\nwait 1000\n";
        std::vector<std::string> runner;
        if (asPlayer && geteuid() == 0) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder))
                EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
            EXPECT_EQ(lchown(mFolder.c_str(), kNobody, kNobody), 0);
            runner = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        const int status = RunScripted(mFolder, script, {"options=worldseed=7"}, 600, runner);
        const std::string out = ReadText(mFolder + "/out.txt");
        EXPECT_EQ(status, 0) << out;
        KeepPreviews(mShots, "player_file_damage");
        mLog = ReadText(fs::path(mUser) / "logfile.txt");
        return out;
    }
    std::vector<png_byte> Capture(const std::string& name) const {
        return ReadCapture(mFolder + "/" + GetParam().name + "_" + name + ".png");
    }
    // The message box of ok.lua: its teal title band across the middle of the screen.
    static bool ShowsMessageBox(const std::vector<png_byte>& frame) {
        return !frame.empty() && PixelsNear(frame, 200, 192, 600, 240, 40, 125, 130) > 12000;
    }
    // The red of a failed week's cross in week n's cell of the calendar's first row on the board.
    static int CrossPixels(const std::vector<png_byte>& frame, int week) {
        const int left = 114 + 38 * (week - 1);
        int count = 0;
        for (int y = 118; y < 168; ++y)
            for (int x = left + 2; x < left + 34; ++x) {
                const png_byte* p = &frame[size_t(y * 800 + x) * 3];
                count += p[0] > 180 && p[1] < 130 && p[2] < 130 && p[0] - p[1] > 90;
            }
        return count;
    }
    // The black outline of the white figures written in a cell: the best day, or a "?".
    static int WrittenPixels(const std::vector<png_byte>& frame, int week) {
        const int left = 114 + 38 * (week - 1);
        return PixelsNear(frame, left + 2, 118, left + 34, 168, 0, 0, 0);
    }

    // What the player read in message boxes, as the log tells it.
    std::vector<std::string> Told() const {
        std::vector<std::string> told;
        const std::string mark = "The player is told: ";
        for (size_t at = mLog.find(mark); at != std::string::npos; at = mLog.find(mark, at + 1))
            told.push_back(mLog.substr(at + mark.size(), mLog.find('\n', at) - at - mark.size()));
        return told;
    }

    std::string mFolder, mUser, mStem, mLog;

private:
    std::string Shot(const std::string& name) {
        mShots.push_back(mFolder + "/" + GetParam().name + "_" + name + ".png");
        return mShots.back();
    }
    std::vector<std::string> mShots;
};

TEST_P(PlayerFileDamage, WhatThePlayerIsToldAndShown) {
    const std::string good = ReadText(Player(".dat"));
    switch (GetParam().harm) {
    case FileHarm::DamagedInPlace: {
        // Four bytes changed: the tag, week 1's 244, and the empty weeks 20 and 40.
        std::string damaged = good;
        damaged[2] = '\x11';
        damaged[11] = '\'';
        const size_t week4 = good.find(" 0 ") + 1;
        damaged[week4 + 2 * (20 - 4)] = '?';
        damaged[week4 + 2 * (40 - 4)] = '\x7f';
        ASSERT_EQ(damaged.substr(0, 21), "ve\x11" "030 3 24' 370 418 ");
        WriteText(Player(".dat"), damaged);
        Continue();
        // Only week 1's result went: weeks 2 and 3 keep theirs, in the message and on the calendar.
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(CountLines(mLog, "story goes on from the end of week 3; lost the results of weeks 1"), 1) << mLog;
        EXPECT_EQ(CountLines(mLog, "weeks 1-"), 0) << mLog;
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        const std::vector<png_byte> board = Capture("board");
        EXPECT_FALSE(ShowsMessageBox(board));
        EXPECT_GT(CrossPixels(board, 1), 100) << "week 1's result is lost";
        EXPECT_LT(CrossPixels(board, 2), 20) << "week 2's 370 is kept";
        EXPECT_LT(CrossPixels(board, 3), 20) << "week 3's 418 is kept";
        EXPECT_GT(WrittenPixels(board, 2), 20) << "its best day written under the mark";
        // Saved whole again with what was kept, the damaged file aside.
        EXPECT_EQ(ReadText(Player(".dat")), PlayerFileText(3, {"0", "370", "418"}));
        EXPECT_EQ(ReadText(Player(".dat.bad")), damaged);
        break;
    }
    case FileHarm::WordLost: {
        // Week 2's value gone, blank and all: week 3's 418 and every later week move up by one.
        std::string damaged = good;
        damaged.erase(good.find("370 "), 4);
        WriteText(Player(".dat"), damaged);
        Continue();
        // Nothing after the lost word stands in its own place, and where it was lost is not known.
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(CountLines(mLog, "goes on from the end of week 3; lost the results of weeks 1-3"), 1) << mLog;
        const std::vector<png_byte> board = Capture("board");
        EXPECT_FALSE(ShowsMessageBox(board));
        EXPECT_GT(CrossPixels(board, 2), 100) << "week 2 does not take week 3's 418";
        EXPECT_EQ(ReadText(Player(".dat")), PlayerFileText(3, {}));
        break;
    }
    case FileHarm::Unreadable: {
        chmod(Player(".dat").c_str(), 0);
        const std::string out = Continue(true);
        chmod(Player(".dat").c_str(), 0644);
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "the file may not be read";
        const std::vector<png_byte> board = Capture("board");
        EXPECT_FALSE(ShowsMessageBox(board));
        // Their results are not known, not failed: no cross, a "?" in each cell.
        for (int week = 1; week <= 3; ++week) {
            EXPECT_LT(CrossPixels(board, week), 20) << "week " << week;
            EXPECT_GT(WrittenPixels(board, week), 20) << "week " << week;
        }
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_EQ(CountLines(out, "failed"), 0) << out;
        EXPECT_EQ(ReadText(Player(".dat")), good) << "nothing is saved over it";
        break;
    }
    case FileHarm::Huge: {
        fs::resize_file(Player(".dat"), 50u << 20);
        const std::string out = Continue();
        // A file far larger than a player file is damaged, not a full disk: one box, then the board.
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(CountLines(mLog, "goes on from the end of week 3; lost the results of weeks 1-3"), 1) << mLog;
        EXPECT_FALSE(ShowsMessageBox(Capture("board"))) << "no save failed";
        EXPECT_EQ(CountLines(out, "Saving"), 0) << out;
        EXPECT_EQ(fs::file_size(Player(".dat.bad")), 50u << 20) << "the damaged file is kept aside";
        EXPECT_EQ(ReadText(Player(".dat")), PlayerFileText(3, {}));
        break;
    }
    case FileHarm::BytesAfterDigits:
    case FileHarm::LeadingZero:
    case FileHarm::WordSplit: {
        // One bit flipped: week 1's "244" reads "24$", or "044", which the game never writes; or
        // week 2's "370" is split by a byte above 0x7F, and every later week would read the next
        // one's value.
        std::string damaged = good;
        const bool split = GetParam().harm == FileHarm::WordSplit;
        const bool zero = GetParam().harm == FileHarm::LeadingZero;
        const size_t at = split ? good.find("370") + 1 : good.find("244") + (zero ? 0 : 2);
        damaged[at] = char(damaged[at] ^ (split ? 0x80 : zero ? 0x02 : 0x10));
        ASSERT_EQ(damaged.substr(0, 21), split  ? "ver030 3 244 3\xb7" "0 418 "
                                         : zero ? "ver030 3 044 370 418 "
                                                : "ver030 3 24$ 370 418 ");
        WriteText(Player(".dat"), damaged);
        Continue();
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        const std::vector<std::string> told = {
            split ? "Your progress file was damaged. The story goes on from the end of week 3, but the results of "
                    "weeks 1-3 are lost."
                  : "Your progress file was damaged. The story goes on from the end of week 3, but the result of "
                    "week 1 is lost."};
        EXPECT_EQ(Told(), told) << mLog;
        const std::vector<png_byte> board = Capture("board");
        EXPECT_FALSE(ShowsMessageBox(board));
        EXPECT_GT(CrossPixels(board, 1), 100) << "week 1's result is lost, not read as 24 or 44";
        EXPECT_EQ(CrossPixels(board, 3) > 100, split) << "week 3 does not take the split word's 0";
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_EQ(ReadText(Player(".dat")), PlayerFileText(3, {"0", split ? "0" : "370", split ? "0" : "418"}));
        EXPECT_EQ(ReadText(Player(".dat.bad")), damaged);
        break;
    }
    case FileHarm::WeekPastTheSaved: {
        // Week 3's digit flipped to 7: weeks 4 to 7 were never saved, and none is there to keep.
        std::string damaged = good;
        damaged[7] = '7';
        WriteText(Player(".dat"), damaged);
        Continue();
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        const std::vector<std::string> told = {
            "Your progress file reaches week 7, but no week after 3 is saved, so the story goes on from the end of "
            "week 3."};
        EXPECT_EQ(Told(), told) << mLog;
        EXPECT_FALSE(ShowsMessageBox(Capture("board")));
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_EQ(ReadText(Player(".dat")), good) << "the story goes on from week 3, its best days kept";
        break;
    }
    case FileHarm::WeekFlippedDown: {
        // Week 3's digit flipped to 2, a digit no reader can tell from another: week 3's file, whole
        // beside it, says how far the story went, and is not played again over.
        const std::string weekThree = ReadText(Player("3.dat"));
        std::string damaged = good;
        damaged[7] = '2';
        WriteText(Player(".dat"), damaged);
        Continue();
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        const std::vector<std::string> told = {
            "Your progress file reaches week 2, but week 3 is saved too, so the story goes on from the end of week 3."};
        EXPECT_EQ(Told(), told) << mLog;
        const std::vector<png_byte> board = Capture("board");
        EXPECT_FALSE(ShowsMessageBox(board));
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_LT(CrossPixels(board, 3), 20) << "week 3's 418 is kept";
        // Saved again as the game writes it, with every word it held.
        auto words = [](const std::string& text) {
            std::istringstream in(text);
            std::vector<std::string> all;
            for (std::string word; in >> word;)
                all.push_back(word);
            return all;
        };
        EXPECT_EQ(words(ReadText(Player("3.dat"))), words(weekThree));
        EXPECT_FALSE(fs::exists(Player("3.dat.bad")));
        EXPECT_EQ(ReadText(Player(".dat")), good) << "the player file names week 3 again";
        break;
    }
    case FileHarm::WeekOutOfRange:
    case FileHarm::AmountNotPlayed: {
        // No story has a week 60, and none banks a best day in a week it has not reached (week 20's
        // "0" flipped to "8"): the weeks saved say how far it went, the damaged value is not taken,
        // and nothing the player played is lost.
        std::string damaged = good;
        const bool week = GetParam().harm == FileHarm::WeekOutOfRange;
        const size_t week20 = good.find(" 0 ") + 1 + 2 * (20 - 4);
        if (week)
            damaged.replace(7, 1, "60");
        else
            damaged[week20] = '8';
        WriteText(Player(".dat"), damaged);
        Continue();
        EXPECT_FALSE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(Told(), std::vector<std::string>{}) << mLog;
        EXPECT_GE(CountLines(mLog, week ? "damaged at 1)" : "damaged at 21)"), 1) << mLog;
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_LT(CrossPixels(Capture("board"), 1), 20) << "week 1's 244 is kept";
        EXPECT_EQ(ReadText(Player(".dat")), good);
        EXPECT_EQ(ReadText(Player(".dat.bad")), damaged);
        break;
    }
    case FileHarm::Folder: {
        // In the name the game writes a new file under.
        fs::remove(Player(".dat"));
        std::string lower = mStem + ".dat";
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const fs::path file = fs::path(mUser) / lower;
        fs::create_directories(file / "inside");
        const std::string out = Continue();
        // Told once that nothing is saved over it; no later save tries and fails on it again.
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        const std::vector<std::string> told = {
            "Your progress file may not be read (a folder is in its place), so nothing is saved over it. The story "
            "goes on from the end of week 3."};
        EXPECT_EQ(Told(), told) << mLog;
        EXPECT_FALSE(ShowsMessageBox(Capture("board")));
        EXPECT_EQ(CountLines(out, "failed"), 0) << out;
        EXPECT_EQ(CountLines(mLog, "week 4 begins (story)"), 1) << mLog;
        EXPECT_TRUE(fs::is_directory(file / "inside"));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFileDamage, testing::ValuesIn(kHarms),
                         [](const testing::TestParamInfo<HarmCase>& info) { return std::string(info.param.name); });

}  // namespace player_file_damage
