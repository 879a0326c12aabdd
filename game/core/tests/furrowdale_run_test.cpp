// Runs the built game end to end on the headless back end.
#include "game/core/game_settings.h"
#include "engine/core/global_settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string TestFolder()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) /
                                   (std::string("furrowdale_") + info->name() + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the game with the environment given; returns its exit status (-1 when it did not exit).
int RunGame(const std::string& folder, const std::string& script, int timeoutSeconds = 60)
{
    const std::string scriptPath = folder + "/input.txt";
    std::ofstream(scriptPath) << script;
    const std::string command = "env TW_PLATFORM=headless TW_INPUT_SCRIPT='" + scriptPath + "' XDG_DATA_HOME='" +
                                folder + "/data' XDG_RUNTIME_DIR='" + folder + "/run' XDG_DESKTOP_DIR='" + folder +
                                "/desktop' timeout " + std::to_string(timeoutSeconds) + " '" TW_FURROWDALE "' > '" + folder +
                                "/out.txt' 2>&1";
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Furrowdale, HeadlessRunEndsWithTheCloseButtonAndLogsInTheUserFolder)
{
    const std::string folder = TestFolder();
    ASSERT_EQ(RunGame(folder, "wait 50\nmove 10 10\nkey 65\nclose\n"), 0) << ReadAll(folder + "/out.txt");
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    EXPECT_NE(log.find("furrowdale, version 1.0.0.0."), std::string::npos) << log;
}

TEST(Furrowdale, BadInputScriptIsReportedWithItsLine)
{
    const std::string folder = TestFolder();
    EXPECT_EQ(RunGame(folder, "wait 10\nfly 3\nclose\n", 2), 124);   // the script stops before close; timeout ends it
    EXPECT_NE(ReadAll(folder + "/out.txt").find("line 2"), std::string::npos);
}

TEST(GameSettings, GameIdentifiersUnderTheirKeys)
{
    ClearGlobalSettings();
    SetGameSettings();
    EXPECT_EQ(GetGlobalSetting("gamename"), "furrowdale");
    EXPECT_EQ(GetGlobalSetting("encryptionkey"), "RoqvTbeKpJJJ");
    EXPECT_EQ(GetGlobalSetting("qmgamemodename1"), "furrowdale_story");
    EXPECT_EQ(GetGlobalSetting("qmgamemodename4"), "furrowdale_challenge_hard");
    EXPECT_EQ(GetGlobalSetting("qmgamemedalname5"), "furrowdale_completedgame");
    ClearGlobalSettings();
}
