// The player's saved lists as the player meets them, through the real `furrowdale` (headless,
// stepped clock, world seed 7): a registry with one byte changed gives Autopilot back his story
// and says so, with no phantom player; saved scores that cannot be read are told as such on High
// Scores; and a copy run beside another on one player does not save over a week the other saved.
// Captures go to build/previews/saved_lists for a look.
#include "engine/core/safe_write.h"
#include "engine/online/qm_hiscores.h"
#include "game/core/player_file.h"
#include "game/core/startup/tests/captured_run_test.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/held_capture.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/instance/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

class SavedListsTest : public CapturedRunTest {
protected:
    SavedListsTest() : CapturedRunTest("savedlists", "saved_lists") {}

    // NAME, the current player, has played weeks 1 and 2 (the committed week-2 shop, and the same
    // shop a week earlier), written by the game's own code and as it writes them, so that a week
    // the game opens and saves again is the same file; answers the stem.
    std::string LeaveStory(const char* name) {
        StoredPlayerFolders folders(mFolder);
        const std::string stem = folders.LeaveCurrentPlayer(name);
        const std::string weekTwo = ReadText(TW_TEST_DATA_DIR "/continued/week2.dat");
        PlayerFileData data;
        data.highestWeek = 2;
        data.bestEarnings[0] = 90;
        data.bestEarnings[1] = 180;
        EXPECT_TRUE(WritePlayerFile(stem.c_str(), data));
        // The tag, seven flags, cash and donations, each followed by one separator, then the week.
        size_t weekWord = 0;
        for (int word = 0; word < 10; ++word)
            weekWord = weekTwo.find_first_of(" \n", weekWord) + 1;
        EXPECT_EQ(weekTwo.compare(weekWord, 2, "2\n"), 0);
        for (int week = 1; week <= 2; ++week) {
            std::string text = weekTwo;
            text[weekWord] = char('0' + week);
            EXPECT_TRUE(WriteFileReplacing(("user:" + stem + std::to_string(week) + ".dat").c_str(), text.data(),
                                           text.size()));
        }
        return stem;
    }

    // Keeps the captures named since firstCapture, and those read from the pipes, for a look.
    void KeepCopiesCaptures(size_t firstCapture, const std::vector<std::string>& pipes) const {
        std::vector<std::string> kept(mCaptures.begin() + std::ptrdiff_t(firstCapture), mCaptures.end());
        for (const std::string& pipe : pipes)
            kept.push_back(pipe + ".png");
        KeepPreviews(kept, "saved_lists");
    }

    // A named pipe in the test's folder, made afresh.
    std::string Pipe(const std::string& name) const {
        const std::string path = mFolder + "/" + name;
        EXPECT_TRUE(MakePipe(path)) << path;
        return path;
    }
};

// A week's file from the word after its tutorial flags on: a copy that ends a tutorial keeps that
// in the file of the week it plays from, and saves no week by it.
std::string PastTheFlags(const std::string& week) {
    std::istringstream words(week);
    std::string word, rest;
    for (int taken = 0; words >> word; ++taken)
        if (taken >= 8)
            rest += word + " ";
    return rest;
}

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

// Copies of the game on one player, all run with --multiple on the same folders, all opening
// Anna's story at week 3 (weeks 1 and 2 saved). Copy A first plays week 2 again from the calendar
// (with the cheat key, so that the week's best day becomes that one day's) and saves it once the
// others have read the story; the first other copy then saves the week 3 it played; then A saves
// its own week 3 and quits. The other copies then save a week of their own: week 3 played again
// after a Retry (which reads the player file again), or week 2 played again from the calendar.
// None may go over what A saved: each save is refused, its prompt says why, and A's files stay as
// A saved them. A save that finds another under way waits for it, and past a few seconds says so.
TEST_F(SavedListsTest, ACopyDoesNotSaveOverAWeekAnotherCopySaved) {
    // The shop between weeks: its tutorial skipped where it runs, a red fish bought where asked,
    // then the day (cheated where asked), ended by its key; then the end page, whose continue
    // saves the week.
    auto shopAndDay = [](bool tutorial, bool buy, bool cheat = false) {
        return std::string(tutorial ? "click 720 24\nwait 1000\n" : "") + (buy ? "click 180 142\nwait 300\n" : "") +
               "click 675 543\nwait 1500\n" + (cheat ? "key 67 shift alt\nwait 100\n" : "") +
               "key 76 shift alt\nwait 5000\n";
    };
    const std::string open = "wait 2500\nclick 102 221\nwait 3500\n";  // Story Mode: week 3's board
    const std::string next = "click 659 475\nwait 1000\n";              // the board's continue
    const std::string save = "move 652 476\nwait 100\nclick 652 476\nwait 1500\n";
    const std::string weekTwo = "move 170 140\nwait 100\nclick 170 140\nwait 1500\n";  // its calendar cell
    struct Copy {
        const char* name;
        std::string opening, played, again;  // its play before the story is held read, then to the end page
        int week;                            // the week it saves
        const char* reason;                  // why that is not saved
    };
    // The first saves between A's two weeks.
    const Copy others[] = {
        {"story_changed", "", next + shopAndDay(true, true), "", 3,
         "another copy of the game has saved this story meanwhile"},
        {"retry", "", next + shopAndDay(true, true), "click 130 470\nwait 3500\n" + next + shopAndDay(false, true), 3,
         "another copy of the game saved this week first"},
        {"earlier_week", weekTwo, shopAndDay(true, true), "", 2, "another copy of the game saved a later week"},
    };
    ASSERT_EQ(LeaveStory("Anna"), "Anna");
    const std::string progress = ReadText(User() / "anna.dat");
    // A capture into a pipe holds its copy until the test reads it: each other copy once it has
    // read the story, and every copy on its end page, its week played and not yet saved; A also once
    // its week 2 is saved, and the first other copy on its refusal.
    const std::string aHeld = Pipe("a_held"), aWeekTwoSaved = Pipe("a_week2_saved");
    const std::string aWeekThreeHeld = Pipe("a_week3_held"), changedRefused = Pipe("story_changed_refused");
    const std::string retryBusy = Pipe("retry_busy");
    const std::string copyA = open + weekTwo + shopAndDay(true, false, true) + "capture " + aHeld + "\nwait 100\n" +
                              save + "capture " + aWeekTwoSaved + "\nwait 100\n" + next + shopAndDay(false, false) +
                              "capture " + aWeekThreeHeld + "\nwait 100\n" + save + "capture {saved}\n" +
                              kQuitThroughPrompt;
    const size_t firstCapture = mCaptures.size();
    const pid_t a = StartProgram(ScriptedRun(mFolder, "a.txt", "a-out.txt", Expand(copyA, "a"), kArguments));
    std::vector<pid_t> pids;
    std::vector<std::string> pipes;
    for (const Copy& c : others) {
        pipes.push_back(Pipe(std::string(c.name) + "_read"));
        pipes.push_back(Pipe(std::string(c.name) + "_held"));
        // The Retry's save first finds the story locked by another save under way (the test's), and
        // is tried again once it has ended.
        const std::string busy =
            pids.size() == 1 ? "capture " + retryBusy + "\nmove 310 366\nwait 100\nclick 310 366\nwait 1500\n" : "";
        const std::string refused =
            busy + (pids.empty() ? "capture " + changedRefused + "\n" : std::string("capture {refused}\n"));
        const std::string script = open + c.opening + "capture " + pipes[pipes.size() - 2] + "\nwait 100\n" +
                                   c.played + "capture " + pipes.back() + "\nwait 100\n" + c.again + save + refused +
                                   "move 490 358\nwait 100\nclick 490 358\nwait 2000\n"
                                   "capture {unsaved}\nmove 400 300\nwait 100\n" + kQuitThroughPrompt;
        const std::string name = c.name;
        pids.push_back(StartProgram(
            ScriptedRun(mFolder, name + ".txt", name + "-out.txt", Expand(script, name), kArguments)));
    }
    // Each pipe is read whatever became of the others, so that no copy is left waiting.
    bool held = true;
    for (size_t i = 0; i < pids.size(); ++i)
        held = ReadPipe(pipes[2 * i], pids[i]) && held;
    held = ReadPipe(aHeld, a) && held;
    held = ReadPipe(aWeekTwoSaved, a) && held;
    const std::string weekTwoSaved = ReadText(User() / "anna.dat");
    held = ReadPipe(pipes[1], pids[0]) && held;
    held = ReadPipe(changedRefused, pids[0]) && held;
    held = ReadPipe(aWeekThreeHeld, a) && held;
    int status = -1;
    waitpid(a, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(mFolder + "/a-out.txt");
    std::vector<std::string> saved;
    for (const char* file : {"anna.dat", "anna2.dat", "anna3.dat"})
        saved.push_back(ReadText(User() / file));
    tw::platform::FolderLock saving;
    EXPECT_EQ(saving.Acquire(User(), std::chrono::milliseconds(0)), tw::platform::FolderLock::Result::Acquired);
    held = ReadPipe(pipes[3], pids[1]) && held;
    held = ReadPipe(retryBusy, pids[1]) && held;
    saving.Release();
    held = ReadPipe(pipes[5], pids[2]) && held;
    for (size_t i = 0; i < pids.size(); ++i) {
        waitpid(pids[i], &status, 0);
        const std::string out = ReadText(mFolder + "/" + others[i].name + "-out.txt");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << others[i].name << "\n" << out;
    }
    pipes.insert(pipes.end(), {aHeld, aWeekTwoSaved, aWeekThreeHeld, changedRefused, retryBusy});
    KeepCopiesCaptures(firstCapture, pipes);
    ASSERT_TRUE(held) << "a copy ended before it was held";

    const std::string log = Log();
    EXPECT_EQ(weekTwoSaved.substr(0, 9), "ver030 2 ") << "A saved week 2 again";
    EXPECT_NE(weekTwoSaved, progress) << "week 2's best day is gone";
    EXPECT_EQ(saved[0].substr(0, 9), "ver030 3 ") << "A saved week 3";
    // Each copy's opening (its week 2 saved again), the Retry's week 3, and the week 3 that A's and
    // the calendar's week 2 go on to.
    EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 7) << log;
    for (const Copy& c : others) {
        SCOPED_TRACE(c.name);
        const std::string told = "the player is told: Week " + std::to_string(c.week) + " could not be saved: " +
                                 c.reason + ". Try again, or play on without saving this story any more.";
        EXPECT_EQ(CountLines(log, told), 1) << log;
        EXPECT_TRUE(ShowsMessageBox(Capture(c.name, "refused"))) << "the prompt says why";
        EXPECT_FALSE(ShowsMessageBox(Capture(c.name, "unsaved")));
    }
    EXPECT_EQ(CountLines(log, "the player is told: Week 3 could not be saved: another copy of the game is saving this "
                              "story. Try again, or play on without saving this story any more."),
              1)
        << log;
    EXPECT_TRUE(ShowsMessageBox(Capture("retry", "busy")));
    // The longest reason needs four lines: the last, "more.", is drawn whole above the buttons.
    EXPECT_GT(PixelsNear(Capture("story_changed", "refused"), 215, 318, 585, 328, 61, 41, 26), 20);
    EXPECT_EQ(CountLines(log, "Anna's story was saved up to week 2 by another copy of the game"), 1) << log;
    EXPECT_EQ(CountLines(log, "Anna's story was saved up to week 3 by another copy of the game"), 2) << log;
    EXPECT_EQ(ReadText(User() / "anna.dat"), saved[0]) << "A's story is not taken back";
    EXPECT_EQ(PastTheFlags(ReadText(User() / "anna2.dat")), PastTheFlags(saved[1]));
    EXPECT_EQ(ReadText(User() / "anna3.dat"), saved[2]) << "A's week 3 is not saved over";
}

// A copy that opens Anna's story (weeks 1 and 2 saved) while another copy is saving it has played
// nothing of it: it is not told that a week of its own could not be saved. Copy A opens the story
// and plays week 3 to its end page; the test then holds the save folder locked, as a save under way
// past the wait would, while copy B opens the story. B is told that another copy is saving the story; A then
// saves its week 3, and B's Try Again goes on from A's save, says so, and begins week 4.
TEST_F(SavedListsTest, ACopyOpeningAStoryAnotherCopySavesGoesOnFromThatSave) {
    ASSERT_EQ(LeaveStory("Anna"), "Anna");
    const std::string open = "wait 2500\nclick 102 221\nwait 3500\n";  // Story Mode: week 3's board
    const std::string aEnded = Pipe("a_ended"), aHeld = Pipe("a_held"), aSaved = Pipe("a_saved");
    const std::string bBusy = Pipe("b_busy"), bHeld = Pipe("b_held");
    // The board's continue, the shop between weeks with its tutorial skipped, the day ended by its
    // key; on the end page, held there, then its continue, which saves week 3.
    const std::string copyA = open + "click 659 475\nwait 1000\nclick 720 24\nwait 1000\nclick 675 543\nwait 1500\n" +
                              "key 76 shift alt\nwait 5000\ncapture " + aEnded + "\nwait 100\ncapture " + aHeld +
                              "\nwait 100\nmove 652 476\nwait 100\nclick 652 476\nwait 1500\n" +
                              "capture " + aSaved + "\nwait 100\n" + kQuitThroughPrompt;
    // Try Again on the prompt once A has saved; OK on the message box; week 4's board.
    const std::string copyB = open + "capture " + bBusy + "\nwait 100\ncapture " + bHeld +
                              "\nwait 100\nmove 310 366\nwait 100\nclick 310 366\nwait 2000\ncapture {told}\n"
                              "move 400 358\nwait 100\nclick 400 358\nwait 1500\ncapture {board}\n" +
                              kQuitThroughPrompt;
    const size_t firstCapture = mCaptures.size();
    const pid_t a = StartProgram(ScriptedRun(mFolder, "a.txt", "a-out.txt", Expand(copyA, "a"), kArguments));
    bool held = ReadPipe(aEnded, a);
    tw::platform::FolderLock saving;
    EXPECT_EQ(saving.Acquire(User(), std::chrono::milliseconds(0)), tw::platform::FolderLock::Result::Acquired);
    const pid_t b = StartProgram(ScriptedRun(mFolder, "b.txt", "b-out.txt", Expand(copyB, "b"), kArguments));
    held = ReadPipe(bBusy, b) && held;
    saving.Release();
    held = ReadPipe(aHeld, a) && held;
    held = ReadPipe(aSaved, a) && held;
    const std::string progress = ReadText(User() / "anna.dat"), weekThree = ReadText(User() / "anna3.dat");
    held = ReadPipe(bHeld, b) && held;
    for (const pid_t copy : {a, b}) {
        int status = -1;
        waitpid(copy, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadText(mFolder + (copy == a ? "/a-out.txt" : "/b-out.txt"));
    }
    KeepCopiesCaptures(firstCapture, {aEnded, aHeld, aSaved, bBusy, bHeld});
    ASSERT_TRUE(held) << "a copy ended before it was held";

    const std::string log = Log();
    EXPECT_EQ(progress.substr(0, 9), "ver030 3 ") << "A saved week 3";
    EXPECT_EQ(CountLines(log, "the player is told: Another copy of the game is saving this story. Try again to go "
                              "on from its save once it is done, or play on without saving this story any more."),
              1)
        << log;
    EXPECT_TRUE(ShowsMessageBox(ReadCapture(bBusy + ".png"))) << "the prompt says so";
    EXPECT_EQ(CountLines(log, "The player is told: Another copy of the game saved this story while this one opened "
                              "it, so it goes on from that copy's save, at the end of week 3."),
              1)
        << log;
    EXPECT_TRUE(ShowsMessageBox(Capture("b", "told")));
    EXPECT_EQ(CountLines(log, "could not be saved"), 0) << "no week of B's was refused\n" << log;
    // A's opening and B's none; then A's week 4 and B's, gone on from A's save.
    EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
    EXPECT_EQ(CountLines(log, "week 4 begins (story)"), 2) << log;
    EXPECT_TRUE(ShowsBoard(Capture("b", "board")));
    EXPECT_FALSE(ShowsMessageBox(Capture("b", "board")));
    EXPECT_EQ(ReadText(User() / "anna.dat"), progress) << "A's story stands";
    EXPECT_EQ(PastTheFlags(ReadText(User() / "anna3.dat")), PastTheFlags(weekThree));
}

}  // namespace saved_lists
