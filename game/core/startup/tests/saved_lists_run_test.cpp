// The player's saved lists as the player meets them, through the real `furrowdale` (headless,
// stepped clock, world seed 7): a registry with one byte changed gives Autopilot back his story
// and says so, with no phantom player; saved scores that cannot be read are told as such on High
// Scores; and a copy run beside another on one player does not take back the story the other
// saved further. Captures go to build/previews/saved_lists for a look.
#include "engine/core/safe_write.h"
#include "engine/online/qm_hiscores.h"
#include "game/core/player_file.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace saved_lists {

namespace fs = std::filesystem;

// The message box of ok.lua: its teal title band across the middle of the screen.
bool ShowsMessageBox(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 200, 192, 600, 240, 40, 125, 130) > 12000;
}

// The story opens on the board between weeks: its blue title band.
bool ShowsBoard(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 130, 78, 540, 102, 70, 96, 200) > 6000;
}

class SavedListsTest : public testing::Test {
protected:
    void SetUp() override { mFolder = MakeTempFolder("savedlists"); }

    fs::path User() const { return mFolder + "/data/Quillbrook/furrowdale"; }
    fs::path Common() const { return mFolder + "/data/tanglewood-common/Quillbrook/furrowdale"; }
    std::string Log() const { return ReadText(User() / "logfile.txt"); }

    // NAME, the current player, has played weeks 1 and 2 (the committed week-2 shop, and the same
    // shop a week earlier), written by the game's own code; answers the stem.
    std::string LeaveStory(const char* name) {
        StoredPlayerFolders folders(mFolder);
        const std::string stem = folders.LeaveCurrentPlayer(name);
        std::vector<std::string> words = WeekTwoSnapshotWords();
        PlayerFileData data;
        data.highestWeek = 2;
        data.bestEarnings[0] = 90;
        data.bestEarnings[1] = 180;
        EXPECT_TRUE(WritePlayerFile(stem.c_str(), data));
        for (int week = 1; week <= 2; ++week) {
            words[10] = std::to_string(week);  // the tag, seven flags, cash, donations, the week
            std::string text;
            for (const std::string& word : words)
                text += word + "\n";
            EXPECT_TRUE(WriteFileReplacing(("user:" + stem + std::to_string(week) + ".dat").c_str(), text.data(),
                                           text.size()));
        }
        return stem;
    }

    // Runs the game on the script, its captures named there as "{name}"; answers its exit status.
    int Run(const std::string& script, const std::string& prefix, const std::vector<std::string>& runner = {}) {
        std::string text = script;
        std::vector<std::string> captures;
        for (size_t at; (at = text.find('{')) != std::string::npos;) {
            const size_t end = text.find('}', at);
            captures.push_back(mFolder + "/" + prefix + "_" + text.substr(at + 1, end - at - 1) + ".png");
            text.replace(at, end - at + 1, captures.back());
        }
        const int status = RunScripted(mFolder, text, {"-wd=" TW_SOURCE_DIR, "options=worldseed=7", "--multiple"},
                                       600, runner);
        KeepPreviews(captures, "saved_lists");
        return status;
    }
    std::vector<png_byte> Capture(const std::string& prefix, const std::string& name) const {
        return ReadCapture(mFolder + "/" + prefix + "_" + name + ".png");
    }

    std::string mFolder;
};

// One changed byte in the registry: the player is told once at start, Story Mode goes on with his
// week 3, the damaged file is kept aside and the registry and preferences get no phantom.
TEST_F(SavedListsTest, ARegistryWithOneByteChangedIsMendedAndTold) {
    struct Case {
        const char* name;
        const char* damaged;
        const char* told;
    };
    const Case cases[] = {
        {"stem", "Autopilot|Qutopilot|",
         "Your player list was damaged and has been mended. Autopilot's story was found again."},
        {"name", "AutopOlot|Autopilot|",
         "Your player list was damaged and has been mended. The old one is kept as usermap.dat.bad."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(mFolder + "/data");
        ASSERT_EQ(LeaveStory("Autopilot"), "Autopilot");
        ASSERT_EQ(ReadText(Common() / "usermap.dat"), "Autopilot|Autopilot|");
        const std::string progress = ReadText(User() / "autopilot.dat");
        WriteText(Common() / "usermap.dat", c.damaged);
        // Told at start; OK; Story Mode; its board; quit. A second start tells nothing.
        ASSERT_EQ(Run("wait 2500\ncapture {told}\nmove 400 358\nwait 100\nclick 400 358\nwait 1500\n"
                      "click 102 221\nwait 3500\ncapture {story}\n" + std::string(kQuitThroughPrompt),
                      c.name),
                  0)
            << ReadText(mFolder + "/out.txt");
        const std::string log = Log();
        EXPECT_TRUE(ShowsMessageBox(Capture(c.name, "told")));
        EXPECT_EQ(CountLines(log, std::string("ReconcilePlayers: the player is told: ") + c.told), 1) << log;
        EXPECT_TRUE(ShowsBoard(Capture(c.name, "story"))) << "his story goes on, no intro comic";
        EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
        EXPECT_EQ(CountLines(log, "missing from the"), 0) << "no phantom, no player registered again\n" << log;
        EXPECT_EQ(ReadText(Common() / "usermap.dat.bad"), c.damaged);
        const std::string registry = ReadText(Common() / "usermap.dat");
        EXPECT_TRUE(registry == "Autopilot|Autopilot|" || registry == "Autopilot|autopilot|") << registry;
        EXPECT_EQ(ReadText(User() / "autopilot.dat"), progress);

        ASSERT_EQ(Run("wait 2500\ncapture {again}\n" + std::string(kQuitThroughPrompt), c.name), 0);
        EXPECT_FALSE(ShowsMessageBox(Capture(c.name, "again"))) << "told once";
        EXPECT_EQ(ReadText(Common() / "usermap.dat"), registry);
    }
}

// Saved scores that cannot be read are not "no scores": High Scores says so, and whether the file
// is kept.
TEST_F(SavedListsTest, HighScoresTellSavedScoresThatCouldNotBeRead) {
    enum class Harm { Missing, Flipped, Cut, Emptied, Nuls, Mode000, Folder, Huge };
    struct Case {
        Harm harm;
        const char* name;
        const char* told;
    };
    const char* const kDamaged =
        "Your saved high scores could not be read. Their file is kept as hiscore.dat.bad when a new score is saved.";
    const char* const kKept = "Your saved high scores could not be read. Their file is kept as it is, and nothing is "
                              "saved over it while the game runs.";
    const Case cases[] = {
        {Harm::Missing, "missing", nullptr},  // first: "No scores yet", for the others to differ from
        {Harm::Flipped, "flipped", kDamaged},
        {Harm::Cut, "cut", kDamaged},
        {Harm::Emptied, "emptied", "Your saved high scores could not be read: their file is empty."},
        {Harm::Nuls, "nuls", kDamaged},
        {Harm::Mode000, "mode000", kKept},
        {Harm::Folder, "folder", kKept},
        {Harm::Huge, "50mb", kKept},
    };
    {
        StoredPlayerFolders folders(mFolder);
        folders.LeaveCurrentPlayer("Anna");
        TQmHiscores scores(true);
        scores.SetField(kHiscoreFieldPlayer, "Anna");
        scores.SetField(kHiscoreFieldMode, "furrowdale_story");
        scores.AddLocalScore(1234, true, nullptr, nullptr);
    }
    const fs::path file = User() / "hiscore.dat";
    const std::string good = ReadText(file);
    ASSERT_GT(good.size(), 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file);
        fs::remove(User() / "logfile.txt");
        std::string damaged = good;
        std::vector<std::string> runner;
        switch (c.harm) {
        case Harm::Flipped: damaged[damaged.size() / 2] ^= 0x10; break;
        case Harm::Cut: damaged.resize(damaged.size() / 2); break;
        case Harm::Emptied: damaged.clear(); break;
        case Harm::Nuls: damaged.assign(good.size(), '\0'); break;
        case Harm::Missing:
        case Harm::Mode000:
        case Harm::Folder:
        case Harm::Huge: break;
        }
        if (c.harm == Harm::Folder) {
            fs::create_directories(file / "inside");
        } else if (c.harm != Harm::Missing) {
            WriteText(file, damaged);
        }
        if (c.harm == Harm::Huge)
            fs::resize_file(file, 50u << 20);
        if (c.harm == Harm::Mode000) {
            chmod(file.c_str(), 0);
            // Root reads past every permission bit: the game runs as a player would.
            if (geteuid() == 0) {
                for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder))
                    EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
                EXPECT_EQ(lchown(mFolder.c_str(), kNobody, kNobody), 0);
                runner = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            }
        }
        // High Scores; Back; quit.
        ASSERT_EQ(Run("wait 2500\nclick 102 331\nmove 600 580\nwait 1000\ncapture {scores}\nclick 105 563\n"
                      "wait 1000\n" +
                          std::string(kQuitThroughPrompt),
                      c.name, runner),
                  0)
            << ReadText(mFolder + "/out.txt");
        chmod(file.c_str(), 0644);
        const std::string log = Log();
        if (!c.told) {
            EXPECT_EQ(CountLines(log, "the player is told"), 0) << log;
            continue;
        }
        EXPECT_EQ(CountLines(log, std::string("THiscore::FillRows: the player is told: ") + c.told), 1) << log;
        // Its words stand where "No scores yet" would.
        EXPECT_GT(PixelsChanged(Capture("missing", "scores"), Capture(c.name, "scores"), 50, 180, 440, 460), 500);
        if (c.harm == Harm::Huge) {
            EXPECT_EQ(fs::file_size(file), 50u << 20);
        } else if (c.harm != Harm::Folder) {
            EXPECT_EQ(ReadText(file), damaged) << "nothing was saved over it";
        }
    }
}

// Two copies on one player, run with --multiple: copy B opens Anna's story at week 3; copy A then
// saves weeks 3 and 4. B's week 3 may not take the story back: its save is refused, the board says
// why, and A's files stay as A saved them.
TEST_F(SavedListsTest, ACopyDoesNotTakeBackAStoryAnotherCopySavedFurther) {
    const std::string stem = LeaveStory("Anna");
    // B: Story Mode, week 3's board, the shop between weeks with its tutorial skipped; a while
    // there, then the day, ended by its key; the end page's continue saves the week.
    const std::string script =
        "wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 1000\nclick 720 24\nwait 30000\n"
        "click 675 543\nwait 1500\nkey 76 shift alt\nwait 6500\nclick 652 476\nwait 1000\ncapture {refused}\n"
        "move 490 358\nwait 100\nclick 490 358\nwait 3000\ncapture {unsaved}\nmove 400 300\nwait 100\n" +
        std::string(kQuitThroughPrompt);
    int status = -1;
    std::thread copyB([&] { status = Run(script, "copies"); });
    for (int i = 0; i < 1200 && CountLines(Log(), "week 3 begins (story)") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool opened = CountLines(Log(), "week 3 begins (story)") == 1;
    // A's saves, by the game's own code.
    std::string weekThree, weekFour, progress;
    {
        StoredPlayerFolders folders(mFolder);
        PlayerFileData data;
        data.highestWeek = 4;
        data.bestEarnings = {90, 180, 270, 360};
        EXPECT_TRUE(WritePlayerFile(stem.c_str(), data));
        for (int week = 3; week <= 4; ++week) {
            std::vector<std::string> words = WeekTwoSnapshotWords();
            words[10] = std::to_string(week);
            std::string text;
            for (const std::string& word : words)
                text += word + "\n";
            EXPECT_TRUE(WriteFileReplacing(("user:" + stem + std::to_string(week) + ".dat").c_str(), text.data(),
                                           text.size()));
            (week == 3 ? weekThree : weekFour) = text;
        }
        progress = ReadText(User() / "anna.dat");
    }
    copyB.join();
    ASSERT_TRUE(opened) << Log();
    EXPECT_EQ(status, 0) << ReadText(mFolder + "/out.txt");
    const std::string log = Log();
    EXPECT_EQ(CountLines(log, "Anna's story was saved up to week 4 by another copy of the game"), 1) << log;
    EXPECT_EQ(CountLines(log, "week 3 could not be saved"), 1) << log;
    EXPECT_TRUE(ShowsMessageBox(Capture("copies", "refused"))) << "the prompt says why";
    EXPECT_FALSE(ShowsMessageBox(Capture("copies", "unsaved")));
    EXPECT_EQ(ReadText(User() / "anna.dat"), progress) << "the story is not taken back";
    EXPECT_EQ(ReadText(User() / "anna3.dat"), weekThree);
    EXPECT_EQ(ReadText(User() / "anna4.dat"), weekFour);
}

}  // namespace saved_lists
