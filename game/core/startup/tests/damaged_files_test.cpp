// The player's data against damage: the game starts and quits over a registry, preferences,
// player file or score cache that is missing, empty, cut off, random, huge, a folder, unreadable
// or in a read-only folder, logs one line for it and leaves every good file as it was; and a
// save killed at any moment leaves the old or the new file whole.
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
#include "game/core/startup/tests/headless_game_test.h"
#include "game/core/user_map.h"
#include "game/screens/game_context.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Root reads and writes past every permission bit. Run as root, the game runs as "nobody" so
// that an unreadable file or a read-only folder is what it is for a player.
constexpr uid_t kNobody = 65534;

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

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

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
    case State::Truncated: WriteText(file, good.substr(0, good.size() / 2)); break;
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
            // A missing registry or preferences file, or an empty registry, is made afresh from the other.
            const bool remade = (c.state == State::Missing && f < 2) || (c.state == State::Empty && f == 0);
            for (size_t other = 0; other < paths.size(); ++other) {
                if (other != f || !remade) {
                    EXPECT_EQ(after[other], before[other]) << kFiles[other].what << " changed";
                }
            }
            if (c.state == State::ReadOnlyFolder) {
                // The folder holds the log too: a player who cannot be told in the log is told here.
                const char* where = file.common ? "usermap.dat" : "logfile.txt";
                EXPECT_EQ(CountLines(log, where), 1) << log;
            } else if (c.state == State::Missing) {
                EXPECT_EQ(CountLines(log, file.mentioned), 0) << log;
            } else if (f == 0 && c.state == State::Empty) {
                // An empty registry is a registry without players: the preferences' player goes back in.
                EXPECT_EQ(CountLines(log, "\"Anna\" was missing from the registry"), 1) << log;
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
             return text == "Anna|Anna|" || text == "Anna|Anna|Cy|Cy|";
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

}  // namespace
