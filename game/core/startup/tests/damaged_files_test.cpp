// The player's data against damage: the game starts and quits over a registry, preferences,
// player file or score cache that is missing, empty, cut off, random, huge, a folder, unreadable
// or in a read-only folder, logs one line for it and leaves every good file as it was; a save
// killed at any moment leaves the old or the new file whole; and a damaged week, player file,
// players' files or a full disk are told to the player on screen, as the captures show.
#include "engine/core/cipher.h"
#include "engine/core/engine_main.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "engine/online/qm_hiscores.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_settings.h"
#include "game/core/player_file.h"
#include "game/core/startup/game_main.h"
#include "engine/core/safe_write.h"
#include "game/core/startup/tests/file_text.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/held_capture.h"
#include "game/core/startup/tests/headless_game_test.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "game/core/user_map.h"
#include "game/core/week_snapshot.h"
#include "game/screens/game_context.h"
#include "platform/tests/small_disk.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace damaged_files {

namespace fs = std::filesystem;

// Root reads and writes past every permission bit. Run as root, the game runs as "nobody" so
// that an unreadable file or a read-only folder is what it is for a player.

class AsPlayer {
public:
    explicit AsPlayer(const fs::path& folder) : mLowered(geteuid() == 0) {
        if (!mLowered)
            return;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(lchown(entry.path().c_str(), kNobody, gid_t(-1)), 0) << entry.path();
        EXPECT_EQ(lchown(folder.c_str(), kNobody, gid_t(-1)), 0);
        EXPECT_EQ(seteuid(kNobody), 0);
    }
    ~AsPlayer() {
        if (mLowered) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsPlayer(const AsPlayer&) = delete;
    AsPlayer& operator=(const AsPlayer&) = delete;

private:
    bool mLowered;
};

class DamagedFilesTest : public HeadlessGameTest {
protected:
    DamagedFilesTest() : HeadlessGameTest("damaged") {}
    void SetUp() override {
        HeadlessGameTest::SetUp();
        fs::create_directories(mFolder + "/run");
        chmod((mFolder + "/run").c_str(), 0700);
    }

    fs::path UserFolder() const { return mFolder + "/data/Quillbrook/furrowdale"; }
    fs::path CommonFolder() const { return mFolder + "/data/tanglewood-common/Quillbrook/furrowdale"; }

    // One start and quit of the game with the committed data; body runs once start-up is done.
    void StartAndQuit(const std::function<void()>& body) {
        bool started = false;
        EXPECT_EQ(RunEngine([&](TApplication* application) {
                      TGameSession session(application);
                      started = GameContext::Get() != nullptr && UserMap::Get() != nullptr && TWindowManager::Get() &&
                                TWindowManager::Get()->GetScript() != nullptr;
                      body();
                  }),
                  0);
        fs::current_path(mOldFolder);
        EXPECT_TRUE(started);
    }
};

struct StoredFile {
    const char* what;
    bool common;            // in the common folder, else the user folder
    const char* name;       // the file's name in its folder
    const char* mentioned;  // what the line that reports it holds
};

const StoredFile kFiles[] = {
    {"registry", true, "usermap.dat", "usermap.dat"},
    {"preferences", false, "prefs.dat", "prefs.dat"},
    {"player file", false, "anna.dat", "Anna.dat"},
    {"score cache", false, "hiscore.dat", "score data"},
};

enum class State { Missing, Empty, Truncated, Random, Huge, Folder, Unreadable, ReadOnlyFolder };

// About half a file's length, and odd: every record of the preferences is an even number of bytes
// long, so the cut falls inside one whatever the length of the install key (the game's folder)
// the file holds; cut between two records, the file would read whole with fewer records.
size_t CutInsideARecord(const std::string& file) { return (file.size() / 2) | 1; }

struct StateCase {
    State state;
    const char* what;
};

const StateCase kStates[] = {
    {State::Missing, "missing"},
    {State::Empty, "empty"},
    {State::Truncated, "cut in half"},
    {State::Random, "random bytes"},
    {State::Huge, "10 MB"},
    {State::Folder, "a folder in its place"},
    {State::Unreadable, "unreadable"},
    {State::ReadOnlyFolder, "in a read-only folder"},
};

void Damage(const fs::path& file, State state) {
    const std::string good = ReadText(file);
    std::string random(2000, '\0');
    std::mt19937 generator(11);
    switch (state) {
    case State::Missing: fs::remove(file); break;
    case State::Empty: WriteText(file, ""); break;
    case State::Truncated: WriteText(file, good.substr(0, CutInsideARecord(good))); break;
    case State::Random:
        for (char& byte : random)
            byte = char(generator());
        WriteText(file, random);
        break;
    case State::Huge: {
        std::string ones(10 << 20, ' ');  // "1 1 1 ..."
        for (size_t i = 0; i < ones.size(); i += 2)
            ones[i] = '1';
        WriteText(file, ones);
        break;
    }
    case State::Folder:
        fs::remove(file);
        fs::create_directory(file);
        break;
    case State::Unreadable: chmod(file.c_str(), 0); break;
    case State::ReadOnlyFolder: chmod(file.parent_path().c_str(), 0555); break;
    }
}

// Every file as it was, or "" for a file that is not a plain file (folder, missing).
std::vector<std::string> Snapshot(const std::vector<fs::path>& files) {
    std::vector<std::string> contents;
    for (const fs::path& file : files)
        contents.push_back(fs::is_regular_file(file) ? ReadText(file) : std::string("(none)"));
    return contents;
}

TEST_F(DamagedFilesTest, TheGameStartsLogsOneLineAndKeepsEveryGoodFile) {
    // The good files: a player with a saved week and a saved score.
    StartAndQuit([] {
        GameContext::Get()->CreateNewUser("Anna");
        PlayerFileData data;
        data.highestWeek = 3;
        data.bestEarnings = {120, 240, 360};
        ASSERT_TRUE(WritePlayerFile(UserMap::Get()->GetStem("Anna"), data));
        GameContext::Get()->GetHiscores()->AddLocalScore(1200, false, "d", "s");
    });
    const fs::path good = mFolder + "/good";
    fs::remove(UserFolder() / "logfile.txt");  // each run's log is its own
    fs::copy(mFolder + "/data", good, fs::copy_options::recursive);
    std::vector<fs::path> paths;
    for (const StoredFile& file : kFiles) {
        paths.push_back((file.common ? CommonFolder() : UserFolder()) / file.name);
        ASSERT_TRUE(fs::is_regular_file(paths.back())) << file.what;
    }
    const std::vector<std::string> goodContents = Snapshot(paths);

    for (size_t f = 0; f < std::size(kFiles); ++f) {
        const StoredFile& file = kFiles[f];
        for (const StateCase& c : kStates) {
            SCOPED_TRACE(std::string(file.what) + ", " + c.what);
            fs::remove_all(mFolder + "/data");
            fs::copy(good, mFolder + "/data", fs::copy_options::recursive);
            Damage(paths[f], c.state);
            const std::vector<std::string> before = Snapshot(paths);

            testing::internal::CaptureStderr();
            {
                AsPlayer player(mFolder);
                StartAndQuit([] {});
            }
            const std::string errors = testing::internal::GetCapturedStderr();
            chmod(paths[f].parent_path().c_str(), 0755);
            const std::string log = ReadText(UserFolder() / "logfile.txt") + errors;

            const std::vector<std::string> after = Snapshot(paths);
            // A missing registry or preferences file, or an empty registry, is made afresh from the other;
            // a damaged registry is mended from the players and their files, the damaged one kept aside.
            const bool mended = f == 0 && (c.state == State::Truncated || c.state == State::Random);
            const bool remade = (c.state == State::Missing && f < 2) || (c.state == State::Empty && f == 0) || mended;
            for (size_t other = 0; other < paths.size(); ++other) {
                if (other != f || !remade) {
                    EXPECT_EQ(after[other], before[other]) << kFiles[other].what << " changed";
                }
            }
            if (c.state == State::ReadOnlyFolder) {
                // The folder holds the log too: a player who cannot be told in the log is told here.
                // The registry, unchanged on the way out, is not written again, so nothing failed.
                const char* where = file.common ? "usermap.dat" : "logfile.txt";
                EXPECT_EQ(CountLines(log, where), file.common ? 0 : 1) << log;
                EXPECT_EQ(CountLines(errors, "Saving"), 0) << errors;
            } else if (c.state == State::Missing) {
                EXPECT_EQ(CountLines(log, file.mentioned), 0) << log;
            } else if (f == 0 && c.state == State::Empty) {
                // An empty registry is a registry without players: the preferences' player goes back in.
                EXPECT_EQ(CountLines(log, "\"Anna\" was missing from the registry"), 1) << log;
            } else if (mended) {
                EXPECT_EQ(CountLines(log, "UserMap::Load: common:usermap.dat is damaged"), 1) << log;
                EXPECT_EQ(CountLines(log, "the player is told: Your player list was damaged and has been mended."), 1)
                    << log;
                EXPECT_EQ(ReadText(paths[f].string() + ".bad"), before[f]);
            } else {
                EXPECT_EQ(CountLines(log, file.mentioned), 1) << log;
            }
            if (remade && f == 0) {
                EXPECT_EQ(after[f], goodContents[f]) << "remade from the preferences";
            } else if (remade) {
                EXPECT_NE(after[f].find("IKEY"), std::string::npos) << "remade from the registry";
            }
        }
    }
}

// Each save writes a temporary file and renames it over the old one: killed at any moment, it
// leaves the old or the new file whole.
TEST_F(DamagedFilesTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    const std::string user = mFolder + "/user", common = mFolder + "/common";
    fs::create_directories(user);
    fs::create_directories(common);
    ClearAssetNameMap();  // names resolved for another test's folders
    SetPathRoots(user.c_str(), common.c_str(), (mFolder + "/desktop").c_str());
    SetGlobalSetting("encryptionkey", kGameCipherKey);
    SetLogFolder((mFolder + "/logs").c_str());

    const std::string longValue(20000, 'b');
    PlayerFileData weekOne, weekTwo;
    weekOne.highestWeek = 1;
    weekTwo.highestWeek = 2;
    weekTwo.bestEarnings.fill(123456);
    auto playerFileText = [&](const PlayerFileData& data) {
        WritePlayerFile("Anna", data);
        return ReadText(user + "/anna.dat");
    };
    const std::string playerFiles[] = {playerFileText(weekOne), playerFileText(weekTwo)};

    struct Save {
        const char* what;
        std::function<void(int)> save;  // the i-th save of a run of them
        std::function<bool()> whole;    // the file on disk is one of those saves, whole
    };
    std::unique_ptr<TPrefs> prefs;
    std::unique_ptr<UserMap> registry;
    std::unique_ptr<TQmHiscores> scores;
    const Save saves[] = {
        {"preferences",
         [&](int i) {
             if (!prefs)
                 prefs = std::make_unique<TPrefs>(true);
             prefs->SetString("v", i % 2 ? "a" : longValue.c_str(), -1, true);
         },
         [&] {
             TPrefs read(false);
             const TString value = read.GetString("v", "", -1);
             return read.LoadedWhole() && (value == "a" || value == longValue.c_str());
         }},
        {"registry",
         [&](int i) {
             if (!registry)
                 registry = std::make_unique<UserMap>();
             if (i == 0)
                 registry->AddUser("Anna");
             else if (registry->GetStem("Cy").IsEmpty())
                 registry->AddUser("Cy");
             else
                 registry->RemoveUser("Cy");
         },
         [&] {
             const std::string text = ReadText(common + "/usermap.dat");
             // Anna's player file is on the disk already: her stem is one of her own.
             const std::string anna = std::string("Anna|") + registry->GetStem("Anna").CStr() + "|";
             return text == anna || text == anna + "Cy|Cy|";
         }},
        {"player file", [&](int i) { WritePlayerFile("Anna", i % 2 ? weekOne : weekTwo); },
         [&] {
             const std::string text = ReadText(user + "/anna.dat");
             return text == playerFiles[0] || text == playerFiles[1];
         }},
        {"score cache",
         [&](int i) {
             if (!scores) {
                 scores = std::make_unique<TQmHiscores>(true);
                 scores->SetField(kHiscoreFieldMode, "story");
             }
             scores->AddLocalScore(i, false, std::string(size_t(i % 7) * 1000, 'x').c_str(), "");
         },
         [&] {
             SetLogFolder((mFolder + "/logs").c_str());
             TQmHiscores read(false);
             read.SetField(kHiscoreFieldMode, "story");
             return read.GetScoreCount(true) > 0 && CountLines(ReadText(mFolder + "/logs/logfile.txt"), "score") == 0;
         }},
    };

    std::mt19937 generator(5);
    for (const Save& s : saves) {
        s.save(0);  // an old file to begin with; each child saves through a copy of this object
        for (int round = 0; round < 50; ++round) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                s.save(1);
                const char byte = 1;
                if (write(ready[1], &byte, 1) != 1)
                    _exit(1);
                for (int i = 2;; ++i)
                    s.save(i);
            }
            close(ready[1]);
            char byte = 0;
            ASSERT_EQ(read(ready[0], &byte, 1), 1) << s.what;  // saving is under way
            close(ready[0]);
            std::this_thread::sleep_for(std::chrono::microseconds(generator() % 3000));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << s.what;
            ASSERT_TRUE(s.whole()) << s.what << ", round " << round;
        }
        prefs.reset();
        registry.reset();
        scores.reset();
    }
    SetLogFolder(nullptr);
    ClearAssetNameMap();
    SetPathRoots("", "", "");
}

// Two copies of the game run side by side (--multiple) on the same player's folder: the second
// keeps the first one's log lines, and each copy's lines reach the log.
TEST_F(DamagedFilesTest, CopiesRunSideBySideKeepEachOthersLogLines) {
    const std::string first = mFolder + "/first", second = mFolder + "/second";
    fs::create_directories(first + "/data");
    fs::create_directories(second + "/run");
    fs::create_directories(first + "/run");
    fs::create_symlink(first + "/data", second + "/data");  // one player's folder for both
    const std::vector<std::string> arguments = {"--multiple", "-wd=" TW_SOURCE_DIR};
    const fs::path log = first + "/data/Quillbrook/furrowdale/logfile.txt";
    // The first is held at a capture into a pipe until the second has ended, however the two
    // are scheduled.
    const std::string held = first + "/held";
    ASSERT_TRUE(MakePipe(held));
    const pid_t firstCopy = StartProgram(ScriptedRun(
        first, "input.txt", "out.txt", "wait 500\ncapture " + held + "\nclose\nwait 800\nkey 13\nwait 1000\n", arguments));
    ASSERT_GT(firstCopy, 0);
    // The second starts once the first has begun its log, and ends while the first still runs.
    for (int i = 0; i < 600 && CountLines(ReadText(log), "furrowdale, version") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(RunScripted(second, "wait 500\nclose\nwait 800\nkey 13\nwait 1000\n", arguments), 0);
    EXPECT_TRUE(ReadPipe(held, firstCopy)) << "the first copy ended before the second";
    int firstStatus = -1;
    waitpid(firstCopy, &firstStatus, 0);
    EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << ReadText(first + "/out.txt");
    const std::string text = ReadText(log);
    EXPECT_EQ(CountLines(text, "furrowdale, version"), 2) << text;
    EXPECT_EQ(CountLines(text, "Switching current directory"), 2) << text;
}

// A record of a preferences file: where it begins, its tag and its payload, deciphered where the
// file enciphers it.
struct PrefsRecord {
    size_t at;
    std::string tag;
    std::string plain;
};

std::vector<PrefsRecord> ReadPrefsRecords(const std::string& file) {
    TCipher cipher(kGameCipherKey);
    std::vector<PrefsRecord> records;
    for (size_t at = 0; at + 8 <= file.size();) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(uint8_t(file[at + 4 + size_t(i)])) << (8 * i);
        PrefsRecord record{at, file.substr(at, 4), file.substr(at + 8, length)};
        if (record.tag != "USER") {
            std::string plain(record.plain.size(), '\0');
            EXPECT_EQ(cipher.Decrypt(record.plain.data(), int(length), plain.data(), int(plain.size()), false), 0);
            plain.resize(size_t(cipher.GetOutputLength()));
            record.plain = plain;
        }
        records.push_back(record);
        at += 8 + length;
    }
    return records;
}

// What the player is told. Anna's story (weeks 1 and 2 saved, her player file at week 2, a saved
// score) is damaged one way a case; the built game then runs headless on an input script from
// the menu, and each capture is kept in build/previews/damaged_told for a look.
enum class Harm {
    WeekCut, WeekFolder, WeekHuge, ProgressTag, ProgressEmpty, ProgressRandom, ProgressNul, ProgressUnreadable,
    FullDisk, ReadOnlyDisk, FinishedWeekFolder, PlayersFolder, RegistryFolder, PrefsEmpty, PrefsCut, PrefsRandom,
    PrefsNul, PrefsFrameFlipped, PrefsValueFlipped, StaleTemporaries, WeekNul, WeekLongName
};

struct ToldCase {
    Harm harm;
    const char* name;
};

const ToldCase kTold[] = {
    {Harm::WeekCut, "week_cut"},
    {Harm::WeekFolder, "week_folder"},
    {Harm::WeekHuge, "week_50mb"},
    {Harm::ProgressTag, "progress_tag"},
    {Harm::ProgressEmpty, "progress_empty"},
    {Harm::ProgressRandom, "progress_random"},
    {Harm::ProgressNul, "progress_nul"},
    {Harm::ProgressUnreadable, "progress_unreadable"},
    {Harm::FullDisk, "full_disk"},
    {Harm::ReadOnlyDisk, "read_only_disk"},
    {Harm::FinishedWeekFolder, "finished_week_folder"},
    {Harm::PlayersFolder, "players_folder"},
    {Harm::RegistryFolder, "registry_folder"},
    {Harm::PrefsEmpty, "prefs_empty"},
    {Harm::PrefsCut, "prefs_cut"},
    {Harm::PrefsRandom, "prefs_random"},
    {Harm::PrefsNul, "prefs_nul"},
    {Harm::PrefsFrameFlipped, "prefs_frame_flipped"},
    {Harm::PrefsValueFlipped, "prefs_value_flipped"},
    {Harm::StaleTemporaries, "stale_temporaries"},
    {Harm::WeekNul, "week_nul"},
    {Harm::WeekLongName, "week_long_name"},
};

// ctest's test names show the case by its name.
void PrintTo(const ToldCase& told, std::ostream* out) { *out << told.name; }

class WhatThePlayerIsTold : public DamagedFilesTest, public testing::WithParamInterface<ToldCase> {
protected:
    // Anna's story by the game's own code: week 2's shop is the committed fixture, week 1's the
    // same shop a week earlier. Another name gives her story to another player.
    void MakeAnnasStory(const std::string& name = "Anna") {
        const std::string week2 = ReadText(TW_TEST_DATA_DIR "/continued/week2.dat");
        ASSERT_EQ(week2.substr(0, 6), "ver030");
        std::string week1 = week2;
        // The words: the tag, seven tutorial flags, cash, donations, then the week.
        size_t at = 0;
        for (int word = 0; word < 10; ++word)
            at = week1.find_first_not_of(" \n", week1.find_first_of(" \n", at));
        ASSERT_EQ(week1[at], '2');
        week1[at] = '1';
        StartAndQuit([&] {
            // The preferences' section of the built game, which the runs below use.
            SetGlobalSetting(kSettingInstallKey, FurrowdaleInstallKey().c_str());
            GameContext::Create();
            GameContext::Get()->CreateNewUser(name.c_str());
            const std::string stem = UserMap::Get()->GetStem(name.c_str()).CStr();
            PlayerFileData data;
            data.highestWeek = 2;
            data.bestEarnings[0] = 90;
            data.bestEarnings[1] = 180;
            ASSERT_TRUE(WritePlayerFile(stem.c_str(), data));
            ASSERT_TRUE(WriteFileReplacing(("user:" + stem + "1.dat").c_str(), week1.data(), week1.size()));
            ASSERT_TRUE(WriteFileReplacing(("user:" + stem + "2.dat").c_str(), week2.data(), week2.size()));
            GameContext::Get()->GetHiscores()->AddLocalScore(1200, true, nullptr, nullptr);
        });
        fs::remove(UserFolder() / "logfile.txt");
    }
    // Runs the game on the script; the captures are named in it as "{name}". As a player, when
    // root: root reads and writes past every permission bit.
    std::string Run(const std::string& script, bool asPlayer = false) {
        std::string text = script;
        for (size_t at; (at = text.find("{")) != std::string::npos;) {
            const size_t end = text.find("}", at);
            const std::string name = text.substr(at + 1, end - at - 1);
            mCaptures.push_back(mFolder + "/" + std::string(GetParam().name) + "_" + name + ".png");
            text.replace(at, end - at + 1, mCaptures.back());
        }
        std::vector<std::string> runner;
        if (asPlayer && geteuid() == 0) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder))
                EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
            EXPECT_EQ(lchown(mFolder.c_str(), kNobody, kNobody), 0);
            runner = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        const int status =
            RunScripted(mFolder, text, {"-wd=" TW_SOURCE_DIR, "options=worldseed=7"}, 600, runner);
        const std::string out = ReadText(mFolder + "/out.txt");
        EXPECT_EQ(status, 0) << out;
        KeepPreviews(mCaptures, "damaged_told");
        return out;
    }
    std::vector<png_byte> Capture(const std::string& name) const {
        return ReadCapture(mFolder + "/" + std::string(GetParam().name) + "_" + name + ".png");
    }
    // The message box of ok.lua: its teal title band across the middle of the screen.
    static bool ShowsMessageBox(const std::vector<png_byte>& frame) {
        return !frame.empty() && PixelsNear(frame, 200, 192, 600, 240, 40, 125, 130) > 12000;
    }
    // Lines of dark text in the message box's body, above its OK button.
    static int TextLinesInBox(const std::vector<png_byte>& frame) {
        int lines = 0, rowsOfText = 0;
        for (int y = 250; y < 335 && !frame.empty(); ++y) {
            int dark = 0;
            for (int x = 210; x < 590; ++x) {
                const png_byte* p = &frame[size_t(y * 800 + x) * 3];
                dark += p[0] + p[1] + p[2] < 300;
            }
            rowsOfText = dark > 3 ? rowsOfText + 1 : 0;
            lines += rowsOfText == 6;  // taller than a descender's or a stroke's rows
        }
        return lines;
    }
    // The welcome line's purple words under the player button.
    static bool ShowsGreeting(const std::vector<png_byte>& frame) {
        return PixelsNear(frame, 612, 70, 790, 108, 0x68, 0x3F, 0x91) >= 20;
    }
    fs::path Player(const std::string& file) const { return UserFolder() / file; }

    std::vector<std::string> mCaptures;
};

// A capture is the next frame drawn: a still screen is drawn again once the pointer then lights a
// button (the message box's OK, the board's continue).
constexpr const char* kFromMenuToStory = "wait 2500\nclick 102 221\nwait 3000\ncapture {told}\nmove 400 358\nwait 100\n";
constexpr const char* kOkThenBoard = "click 400 358\nwait 3000\ncapture {board}\nmove 659 475\nwait 100\n";

TEST_P(WhatThePlayerIsTold, OnScreen) {
    // The flipped name needs a name longer than one cipher block.
    MakeAnnasStory(GetParam().harm == Harm::PrefsValueFlipped ? "Annabelle" : "Anna");
    const std::string goodWeek1 = ReadText(Player("anna1.dat")), goodProgress = ReadText(Player("anna.dat"));
    const std::string cut = ReadText(Player("anna2.dat")).substr(0, 900);
    std::unique_ptr<SmallDisk> disk;
    switch (GetParam().harm) {
    case Harm::WeekCut: {
        WriteText(Player("anna2.dat"), cut);
        Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt);
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "week 2 could not be read";
        EXPECT_FALSE(ShowsMessageBox(Capture("board")));
        EXPECT_EQ(CountLines(log, "OpenSavedStory: Anna's story goes on from the end of week 1"), 1) << log;
        EXPECT_EQ(CountLines(log, "week 2 begins (story)"), 1) << log;
        // The damaged week stays until week 2 is saved again, and then goes aside first.
        EXPECT_EQ(ReadText(Player("anna2.dat")), cut);
        EXPECT_EQ(ReadText(Player("anna.dat")).substr(0, 9), "ver030 1 ") << "the player file follows the week opened";
        break;
    }
    case Harm::WeekFolder:
    case Harm::WeekHuge: {
        if (GetParam().harm == Harm::WeekFolder) {
            fs::remove(Player("anna2.dat"));
            fs::create_directories(Player("anna2.dat") / "inside");
        } else {
            fs::resize_file(Player("anna2.dat"), 50u << 20);
        }
        Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt);
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(CountLines(log, "OpenSavedStory: Anna's story goes on from the end of week 1"), 1) << log;
        EXPECT_EQ(CountLines(log, "week 2 begins (story)"), 1) << log;
        break;
    }
    case Harm::ProgressTag: {
        std::string damaged = goodProgress;
        damaged[5] = 'O';  // "ver03O"
        WriteText(Player("anna.dat"), damaged);
        Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt);
        const std::string log = ReadText(Player("logfile.txt"));
        // Every value behind the tag read whole: nothing was lost, so there is nothing to tell.
        EXPECT_FALSE(ShowsMessageBox(Capture("told")));
        EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
        EXPECT_EQ(CountLines(log, "OpenSavedStory: Anna's story goes on from the end of week 2"), 1) << log;
        EXPECT_EQ(CountLines(log, "lost the results"), 0) << log;
        // The player file is whole again, the damaged one kept aside.
        EXPECT_EQ(ReadText(Player("anna.dat.bad")), damaged);
        EXPECT_EQ(ReadText(Player("anna.dat")), goodProgress);
        break;
    }
    case Harm::ProgressEmpty:
    case Harm::ProgressRandom:
    case Harm::ProgressNul: {
        std::string damaged;
        if (GetParam().harm == Harm::ProgressRandom) {
            std::mt19937 generator(3);
            for (size_t i = 0; i < goodProgress.size(); ++i)
                damaged += char(generator());
        } else if (GetParam().harm == Harm::ProgressNul) {
            damaged.assign(goodProgress.size(), '\0');
        }
        WriteText(Player("anna.dat"), damaged);
        Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt);
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_FALSE(ShowsMessageBox(Capture("board")));
        // The story goes on from week 2, and the player is told that the results of weeks 1 and 2 are lost.
        EXPECT_EQ(CountLines(log, "goes on from the end of week 2; lost the results of weeks 1-2"), 1) << log;
        EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
        EXPECT_EQ(ReadText(Player("anna.dat.bad")), damaged);
        break;
    }
    case Harm::ProgressUnreadable: {
        chmod(Player("anna.dat").c_str(), 0);
        const std::string out = Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt, true);
        chmod(Player("anna.dat").c_str(), 0644);
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "the progress file may not be read";
        EXPECT_FALSE(ShowsMessageBox(Capture("board"))) << "and nothing else is told";
        EXPECT_EQ(CountLines(log, "week 3 begins (story)"), 1) << log;
        // The folder is writable: no save failed, the file is left as it is.
        EXPECT_EQ(CountLines(out, "failed"), 0) << out;
        EXPECT_EQ(ReadText(Player("anna.dat")), goodProgress);
        EXPECT_FALSE(fs::exists(Player("anna.dat.bad")));
        break;
    }
    case Harm::FullDisk:
    case Harm::ReadOnlyDisk: {
        const fs::path data = mFolder + "/data", full = mFolder + "/data_full";
        fs::rename(data, full);
        fs::create_directory(data);
        disk = std::make_unique<SmallDisk>(data.string(), 64);
        if (!disk->IsMounted())
            GTEST_SKIP() << "no small disk can be mounted here (" << disk->Why() << ")";
        fs::copy(full, data, fs::copy_options::recursive);
        if (GetParam().harm == Harm::FullDisk) {
            // Filled up to its last page.
            for (int i = 0; std::ofstream(data / ("filler" + std::to_string(i))) << std::string(1024, 'x'); ++i)
                if (fs::file_size(data / ("filler" + std::to_string(i))) < 1024)
                    break;
        } else if (mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            GTEST_SKIP() << "the small disk cannot be made read-only here";
        }
        const std::string week2 = ReadText(Player("anna2.dat"));
        // The saved week 2 opens; its board's continue leads to the shop, nothing written.
        const std::string out = Run("wait 2500\nclick 102 221\nwait 3000\ncapture {told}\nmove 645 477\nwait 100\n"
                                    "click 645 477\nwait 3000\ncapture {shop}\nmove 400 300\nwait 100\n" +
                                    std::string(kQuitThroughPrompt));
        EXPECT_FALSE(ShowsMessageBox(Capture("told")));
        EXPECT_LT(RedPixels(Capture("told"), 85, 90, 685, 200), 20) << "no week failed to save";
        EXPECT_EQ(CountLines(out, "Saving"), 0) << out << "nothing unchanged is written again, the registry neither";
        EXPECT_FALSE(ShowsMessageBox(Capture("shop")));
        EXPECT_EQ(ReadText(Player("anna2.dat")), week2);
        EXPECT_EQ(ReadText(Player("anna.dat")), goodProgress);
        break;
    }
    case Harm::FinishedWeekFolder: {
        // Week 3 is played to its end; a folder stands where it is saved. The player tries again,
        // then plays on unsaved.
        fs::create_directories(Player("anna3.dat") / "inside");
        Run("wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 1000\nclick 720 24\nwait 500\n"
            "click 675 543\nwait 1500\nkey 76 shift alt\nwait 6500\nclick 652 476\nwait 1000\ncapture {told}\n"
            "move 310 358\nwait 100\nclick 310 358\nwait 1000\ncapture {again}\nmove 490 358\nwait 100\n"
            "click 490 358\nwait 3000\ncapture {next}\nmove 600 300\nwait 100\n" +
            std::string(kQuitThroughPrompt));
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_EQ(CountLines(log, "week 3 could not be saved"), 2) << log;
        // The board's red words under the prompt, which offers to try again or play on unsaved.
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_TRUE(ShowsMessageBox(Capture("again"))) << "tried again, failed again";
        EXPECT_GT(RedPixels(Capture("told"), 215, 437, 555, 517), 100);
        EXPECT_EQ(CountLines(log, "week 4 begins (story)"), 1) << log;
        EXPECT_FALSE(ShowsMessageBox(Capture("next"))) << "told once";
        EXPECT_EQ(ReadText(Player("anna.dat")).substr(0, 9), "ver030 2 ") << "no player file ahead of its week";
        EXPECT_FALSE(fs::exists(Player("anna4.dat"))) << "nothing more of the story is saved";
        break;
    }
    case Harm::PlayersFolder: {
        fs::remove(Player("prefs.dat"));
        fs::create_directories(Player("prefs.dat") / "inside");
        Run("wait 2500\ncapture {told}\nmove 400 358\nwait 100\nclick 400 358\nwait 1500\ncapture {menu}\nmove 102 221\nwait 100\n" +
            std::string(kQuitThroughPrompt));
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "saved players could not be read";
        EXPECT_FALSE(ShowsMessageBox(Capture("menu")));
        EXPECT_EQ(ReadText(CommonFolder() / "usermap.dat"), "Anna|Anna|");
        break;
    }
    case Harm::RegistryFolder: {
        fs::remove(CommonFolder() / "usermap.dat");
        fs::create_directories(CommonFolder() / "usermap.dat" / "inside");
        // The players' notice, then Story Mode's own before play starts.
        Run("wait 2500\ncapture {told}\nmove 400 358\nwait 100\nclick 400 358\nwait 3000\nclick 102 221\n"
            "wait 1500\ncapture {story}\nmove 400 358\nwait 100\nclick 400 358\nwait 1500\n" + std::string(kQuitThroughPrompt));
        EXPECT_TRUE(ShowsMessageBox(Capture("told")));
        EXPECT_TRUE(ShowsMessageBox(Capture("story"))) << "this story will not be saved";
        EXPECT_EQ(TextLinesInBox(Capture("story")), 2) << "your saved players could not be read";
        EXPECT_EQ(ReadText(Player("anna.dat")), goodProgress);
        EXPECT_EQ(ReadText(Player("anna1.dat")), goodWeek1);
        EXPECT_FALSE(fs::exists(Player("anna0.dat"))) << "the unsaved story wrote nothing";
        break;
    }
    case Harm::PrefsEmpty:
    case Harm::PrefsCut:
    case Harm::PrefsRandom:
    case Harm::PrefsNul:
    case Harm::PrefsFrameFlipped: {
        const std::string good = ReadText(Player("prefs.dat"));
        std::string damaged;
        if (GetParam().harm == Harm::PrefsCut) {
            damaged = good.substr(0, CutInsideARecord(good));
        } else if (GetParam().harm == Harm::PrefsRandom) {
            std::mt19937 generator(9);
            for (size_t i = 0; i < good.size(); ++i)
                damaged += char(generator());
        } else if (GetParam().harm == Harm::PrefsNul) {
            damaged.assign(good.size(), '\0');
        } else if (GetParam().harm == Harm::PrefsFrameFlipped) {
            // Anna's user record (index 1: the global values are 0) says 17: her values would
            // go to a player that does not exist.
            damaged = good;
            size_t flipped = 0;
            for (const PrefsRecord& record : ReadPrefsRecords(good))
                if (record.tag == "USER" && record.plain == std::string("\1\0", 2))
                    flipped = record.at + 8;
            ASSERT_NE(flipped, 0u) << "Anna's user record";
            damaged[flipped] = char(damaged[flipped] ^ 0x10);
        }
        WriteText(Player("prefs.dat"), damaged);
        Run("wait 2500\ncapture {told}\nmove 400 358\nwait 100\nclick 400 358\nwait 1500\ncapture {menu}\n"
            "move 10 590\nwait 100\n" + std::string(kQuitThroughPrompt));
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "the settings could not be read";
        EXPECT_FALSE(ShowsMessageBox(Capture("menu")));
        EXPECT_FALSE(ShowsGreeting(Capture("menu"))) << "nobody is welcomed back";
        EXPECT_EQ(ReadText(Player("anna.dat")), goodProgress);
        break;
    }
    case Harm::PrefsValueFlipped: {
        // A block of the chosen player's enciphered name that holds only letters of it: it
        // deciphers to other bytes, and the file still reads whole.
        const std::string good = ReadText(Player("prefs.dat"));
        std::string damaged = good;
        size_t flipped = 0;
        for (const PrefsRecord& record : ReadPrefsRecords(good)) {
            const std::string nameValue = std::string("\5\0name\0Annabelle", 16);
            if (record.tag == "KVPR" && record.plain.compare(0, nameValue.size(), nameValue) == 0)
                flipped = record.at + 8 + 8;  // the second block: bytes 8-15, "nnabelle"
        }
        ASSERT_NE(flipped, 0u) << "Annabelle's name";
        damaged[flipped] = char(damaged[flipped] ^ 0x10);
        WriteText(Player("prefs.dat"), damaged);
        // Told at start; then Story Mode, which a story not saved for want of a player is said before.
        Run("wait 2500\ncapture {told}\nmove 400 358\nwait 100\nclick 400 358\nwait 1500\ncapture {menu}\n"
            "move 102 221\nwait 100\nclick 102 221\nwait 1500\ncapture {story}\nmove 400 358\nwait 100\n"
            "click 400 358\nwait 1500\n" + std::string(kQuitThroughPrompt));
        const std::string log = ReadText(Player("logfile.txt"));
        EXPECT_TRUE(ShowsMessageBox(Capture("told"))) << "the settings could not be read";
        EXPECT_FALSE(ShowsMessageBox(Capture("menu")));
        EXPECT_FALSE(ShowsGreeting(Capture("menu"))) << "nobody is welcomed back";
        // "No player is chosen, so this story will not be saved. Choose one under Change Player
        // to keep it." in three lines, not the two of "Your saved players could not be read".
        EXPECT_TRUE(ShowsMessageBox(Capture("story")));
        EXPECT_EQ(TextLinesInBox(Capture("story")), 3) << "no player is chosen";
        EXPECT_EQ(CountLines(log, "player 0 has no name a player can have"), 1) << log;
        EXPECT_EQ(CountLines(log, "\"Annabelle\" was missing from the preferences; added back"), 1) << log;
        break;
    }
    case Harm::WeekNul:
    case Harm::WeekLongName: {
        // Week 2's words: the tag, seven tutorial flags, cash, ..., then the adoptable pets from
        // word 662 in seven words each, the name last.
        std::istringstream in(ReadText(Player("anna2.dat")));
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        ASSERT_EQ(words.size(), 775u);
        const std::string name = "Bonn" + std::string(150, 'M') + "feedclean/pup";
        if (GetParam().harm == Harm::WeekNul)
            words[8] += std::string(1, '\0');  // cash, its digits whole before the NUL
        else
            words[662 + 5 * 7 + 6] = name;
        std::string damaged;
        for (const std::string& word : words)
            damaged += word + " ";
        WriteText(Player("anna2.dat"), damaged);
        if (GetParam().harm == Harm::WeekNul) {
            Run(std::string(kFromMenuToStory) + kOkThenBoard + kQuitThroughPrompt);
            const std::string log = ReadText(Player("logfile.txt"));
            EXPECT_TRUE(ShowsMessageBox(Capture("told")));
            EXPECT_EQ(CountLines(log, "The player is told: Week 2 of your story could not be read, so it goes on from "
                                      "the end of week 1. The damaged file is kept."),
                      1)
                << log;
            EXPECT_EQ(CountLines(log, "week 2 begins (story)"), 1) << log;
            EXPECT_EQ(ReadText(Player("anna2.dat")), damaged) << "kept until week 2 is saved again";
            break;
        }
        // Week 3 is played to its end and saved: the name goes into it whole, one word.
        Run("wait 2500\nclick 102 221\nwait 3500\nclick 659 475\nwait 1000\nclick 720 24\nwait 500\n"
            "click 675 543\nwait 1500\nkey 76 shift alt\nwait 6500\nclick 652 476\nwait 1000\ncapture {saved}\n"
            "move 600 300\nwait 100\n" + std::string(kQuitThroughPrompt));
        const std::string week3 = ReadText(Player("anna3.dat"));
        WeekSnapshot saved;
        std::string why;
        EXPECT_TRUE(ParseWeekSnapshot(std::vector<uint8_t>(week3.begin(), week3.end()), &saved, &why)) << why;
        EXPECT_STREQ(saved.adoptables[5].name.CStr(), name.c_str());
        EXPECT_FALSE(ShowsMessageBox(Capture("saved")));
        break;
    }
    case Harm::StaleTemporaries: {
        // A save killed before its rename left these.
        WriteText(Player("anna3.dat.tmp"), "ver030 0");
        WriteText(CommonFolder() / "usermap.dat.tmp", "Anna|");
        Run("wait 2500\n" + std::string(kQuitThroughPrompt));
        EXPECT_FALSE(fs::exists(Player("anna3.dat.tmp")));
        EXPECT_FALSE(fs::exists(CommonFolder() / "usermap.dat.tmp"));
        EXPECT_EQ(ReadText(Player("anna1.dat")), goodWeek1);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WhatThePlayerIsTold, testing::ValuesIn(kTold),
                         [](const testing::TestParamInfo<ToldCase>& info) { return std::string(info.param.name); });

}  // namespace damaged_files
