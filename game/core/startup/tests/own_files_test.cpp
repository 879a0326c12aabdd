// The game touches only what is its own, and names only what it lost. Played through the real
// `furrowdale` (headless, stepped clock, world seed 7): at start it removes only the temporaries
// of its own saves, and a player's "notes.tmp" stays unmentioned; a plain start beside a copy run
// with --multiple keeps that copy's log lines and the temporaries it may be writing; and a full
// disk that cannot keep a skipped shop tutorial says so, not that the story was lost. Captures go
// to build/previews/own_files for a look.
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/held_capture.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/small_disk.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace own_files {

namespace fs = std::filesystem;


// The message box of ok.lua: its teal title band across the middle of the screen.
bool ShowsMessageBox(const std::vector<png_byte>& frame) {
    return !frame.empty() && PixelsNear(frame, 200, 192, 600, 240, 40, 125, 130) > 12000;
}

class OwnFilesTest : public testing::Test {
protected:
    void SetUp() override { mFolder = MakeTempFolder("ownfiles"); }

    // The folders of a run whose data is FOLDER/data.
    static fs::path UserFolder(const std::string& folder) { return folder + "/data/Quillbrook/furrowdale"; }
    static fs::path CommonFolder(const std::string& folder) {
        return folder + "/data/tanglewood-common/Quillbrook/furrowdale";
    }

    // Runs the game in FOLDER on the script, its captures named there as "{name}", with one more
    // argument when one is given; answers its exit status.
    int Run(const std::string& folder, const std::string& script, const std::string& argument = "") {
        const std::string text = ExpandCaptures(script, mFolder + "/", mCaptures);
        std::vector<std::string> arguments = {"-wd=" TW_SOURCE_DIR, "options=worldseed=7"};
        if (!argument.empty())
            arguments.push_back(argument);
        const int status = RunScripted(folder, text, arguments);
        KeepPreviews(mCaptures, "own_files");
        return status;
    }
    std::vector<png_byte> Capture(const std::string& name) const { return ReadCapture(mFolder + "/" + name + ".png"); }

    std::string mFolder;
    std::vector<std::string> mCaptures;
};

// What cut-short saves of the game leave, by the names its saves write for its own files and for
// the registered player Anna (none the run saves again: a save goes through its own temporary),
// and files of the player's own that merely end in ".tmp", some of them shaped like a save's of
// a player nobody registered.
const char* const kOwnUserTemporaries[] = {"prefs.dat.tmp", "hiscore.dat.tmp", "anna.dat.tmp", "anna3.dat.tmp",
                                           "anna.dat.bad.tmp"};
const char* const kOwnCommonTemporaries[] = {"display.xml.tmp"};
const char* const kPlayersFiles[] = {"notes.tmp",    "draft.txt.tmp",  "my notes.dat.tmp",
                                     "todo.dat.tmp", "notes.dat.tmp", "my-list.dat.bad.tmp"};

struct StartCase {
    const char* name;
    const char* arguments;
    bool removesOwn;  // only a plain start with no other copy running tidies up
};

const StartCase kStarts[] = {
    {"plain", "", true},
    {"multiple", "--multiple", false},
};

TEST_F(OwnFilesTest, AStartRemovesOnlyTheTemporariesOfTheGamesOwnSaves) {
    for (const StartCase& start : kStarts) {
        SCOPED_TRACE(start.name);
        const std::string folder = mFolder + "/" + start.name;
        const fs::path user = UserFolder(folder), common = CommonFolder(folder);
        LeaveCurrentPlayerIn(folder, "Anna");
        for (const fs::path& where : {user, common})
            for (const char* name : kPlayersFiles)
                WriteText(where / name, "the player's own");
        for (const char* name : kOwnUserTemporaries)
            WriteText(user / name, "ver030 0");
        for (const char* name : kOwnCommonTemporaries)
            WriteText(common / name, "<display/>");

        const std::string title = std::string("title_") + start.name;
        EXPECT_EQ(Run(folder, "wait 2500\ncapture {" + title + "}\n" + kQuitThroughPrompt, start.arguments), 0)
            << ReadText(folder + "/out.txt");
        EXPECT_FALSE(ShowsMessageBox(Capture(title))) << "nothing to tell";
        const std::string log = ReadText(user / "logfile.txt");
        for (const fs::path& where : {user, common})
            for (const char* name : kPlayersFiles) {
                EXPECT_EQ(ReadText(where / name), "the player's own") << where / name;
                EXPECT_EQ(CountLines(log, name), 0) << log;
            }
        for (const char* name : kOwnUserTemporaries)
            EXPECT_EQ(fs::exists(user / name), !start.removesOwn) << name;
        for (const char* name : kOwnCommonTemporaries)
            EXPECT_EQ(fs::exists(common / name), !start.removesOwn) << name;
        EXPECT_EQ(CountLines(log, "left by a save that was cut short"), start.removesOwn ? 6 : 0) << log;
    }
}

// A copy runs with --multiple, which holds no instance lock; a plain start beside it runs as a
// shared start: the first copy's log lines and the temporary it may be saving through stay.
TEST_F(OwnFilesTest, APlainStartBesideACopyWithMultipleKeepsThatCopysLogAndTemporaries) {
    const std::string first = mFolder + "/first", second = mFolder + "/second";
    fs::create_directories(first + "/data");
    fs::create_directories(first + "/run");
    fs::create_directories(second);
    // One player's folder and one lock folder for both.
    fs::create_symlink(first + "/data", second + "/data");
    fs::create_symlink(first + "/run", second + "/run");
    const fs::path user = UserFolder(first), log = user / "logfile.txt";

    // The first copy is held at a capture into a pipe until the second has ended, however the two
    // are scheduled.
    const std::string held = first + "/held";
    ASSERT_TRUE(MakePipe(held));
    const pid_t firstCopy =
        StartProgram(ScriptedRun(first, "input.txt", "out.txt",
                                 "wait 500\ncapture " + held + "\nclose\nwait 800\nkey 13\nwait 1000\n",
                                 {"--multiple", "-wd=" TW_SOURCE_DIR}));
    ASSERT_GT(firstCopy, 0);
    for (int i = 0; i < 600 && CountLines(ReadText(log), "furrowdale, version") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(CountLines(ReadText(log), "furrowdale, version"), 1);
    WriteText(user / "anna.dat.tmp", "ver030 1 ");  // the first copy's save under way

    const int secondStatus = Run(second, "wait 2500\ncapture {beside_multiple}\n" + std::string(kQuitThroughPrompt));
    const std::string text = ReadText(log);
    const bool temporaryKept = fs::exists(user / "anna.dat.tmp");
    EXPECT_TRUE(ReadPipe(held, firstCopy)) << "the first copy ended before the second";
    int firstStatus = -1;
    waitpid(firstCopy, &firstStatus, 0);
    EXPECT_EQ(secondStatus, 0) << ReadText(second + "/out.txt");
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << ReadText(first + "/out.txt");
    EXPECT_FALSE(ShowsMessageBox(Capture("beside_multiple")));
    EXPECT_EQ(CountLines(ReadText(second + "/out.txt"), "already running"), 0);
    EXPECT_EQ(CountLines(text, "furrowdale, version"), 2) << "both copies' lines are kept\n" << text;
    EXPECT_TRUE(temporaryKept) << "the first copy may be writing it";
    EXPECT_EQ(CountLines(text, "cut short"), 0) << text;
}

// Ann has played two weeks, the first tutorial done; on a full disk she opens the shop after
// week 2 and skips its tutorial. Her story on the disk is whole: only the tutorial's end could not be kept, and
// that is what she reads.
TEST_F(OwnFilesTest, AFullDiskThatCannotKeepASkippedTutorialSaysOnlyThat) {
    // Her files as the game writes them, so that nothing unchanged is written again: the week-2
    // snapshot (the first tutorial done) and the player file at week 2.
    const auto [user, stem] = LeaveCurrentPlayerIn(mFolder, "Ann");
    fs::copy_file(TW_TEST_DATA_DIR "/continued/week2.dat", user + "/" + stem + "2.dat");
    {
        std::ofstream player(user + "/" + stem + ".dat");
        player << "ver030 2 90 180 ";
        for (int each = 3; each <= 52; ++each)
            player << "0 ";
    }
    const fs::path data = mFolder + "/data", full = mFolder + "/data_full";
    fs::rename(data, full);
    fs::create_directory(data);
    TW_SMALL_DISK(disk, data.string(), 64);
    fs::copy(full, data, fs::copy_options::recursive);
    // The log is kept off the small disk, so that the run can still be read: a copy with
    // --multiple writes on at the end of the log it finds, here a link out.
    const fs::path log = mFolder + "/logfile.txt";
    WriteText(log, "");
    fs::create_symlink(log, user + "/logfile.txt");
    for (int i = 0; std::ofstream(data / ("filler" + std::to_string(i))) << std::string(1024, 'x'); ++i)
        if (fs::file_size(data / ("filler" + std::to_string(i))) < 1024)
            break;
    const fs::path week2 = user + "/" + stem + "2.dat";
    const std::string savedWeek = ReadText(week2), savedProgress = ReadText(user + "/" + stem + ".dat");

    // Story Mode, week 3's board, the shop with the tutorial's welcome, Skip Tutorial; the
    // message box's OK.
    const int status = Run(mFolder,
                           "wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 2500\ncapture {shop_tutorial}\n"
                           "move 720 24\nwait 100\nclick 720 24\nwait 1500\ncapture {tutorial_not_kept}\n"
                           "move 400 358\nwait 100\nclick 400 358\nwait 1500\ncapture {shop_after}\nmove 400 300\n"
                           "wait 100\n" +
                               std::string(kQuitThroughPrompt),
                           "--multiple");
    const std::string out = ReadText(mFolder + "/out.txt"), text = ReadText(log);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(CountLines(out, "No space left on device"), 1) << out;
    EXPECT_FALSE(ShowsMessageBox(Capture("shop_tutorial")));
    EXPECT_TRUE(ShowsMessageBox(Capture("tutorial_not_kept")));
    EXPECT_FALSE(ShowsMessageBox(Capture("shop_after"))) << "told once";
    EXPECT_EQ(CountLines(text,
                         "the player is told: The tutorial's end could not be saved: the disk is full. Your saved "
                         "story is whole, but the tutorial comes back if you play this week again."),
              1)
        << text;
    EXPECT_EQ(CountLines(text, "Your story could not be saved"), 0) << text;
    EXPECT_EQ(ReadText(week2), savedWeek) << "the story on the disk is whole";
    EXPECT_EQ(ReadText(user + "/" + stem + ".dat"), savedProgress);
}

}  // namespace own_files
