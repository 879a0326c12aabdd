// The high scores end to end through the built game: a new player "Anna" is made in the player
// list, her saved score goes from the high-score screen to a score server on the loopback
// interface, and the table that comes back shows her with the congratulations.
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/online/qm_hiscores.h"
#include "game/core/game_settings.h"
#include "game/core/startup/tests/frame_checks.h"
#include "platform/tests/temp_folder.h"
#include "tools/score_server/score_server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kStory = "furrowdale_story";

// Anna's saved score in the cache under the game's user folder, as the play window leaves it.
void SaveAnnasScore(const std::string& folder, int score) {
    ClearGlobalSettings();
    SetGameSettings();
    const std::string user = folder + "/data/Quillbrook/furrowdale";
    std::filesystem::create_directories(user);
    SetPathRoots(user.c_str(), user.c_str(), "");
    {
        TQmHiscores scores(true);
        scores.SetField(kHiscoreFieldPlayer, "Anna");
        scores.SetField(kHiscoreFieldMode, kStory);
        scores.AddLocalScore(score, true, nullptr, nullptr);
    }
    SetPathRoots("", "", "");
    ClearGlobalSettings();
}

// The game in its own working folder (the data by a link, and the score server's address), on
// the input script; its exit status, -1 when it did not exit.
int RunGameIn(const std::string& folder, const std::string& script) {
    std::ofstream(folder + "/input.txt") << script;
    const std::string command = "env TW_PLATFORM=headless TW_INPUT_SCRIPT='" + folder + "/input.txt' XDG_DATA_HOME='" +
                                folder + "/data' XDG_RUNTIME_DIR='" + folder + "/run' XDG_DESKTOP_DIR='" + folder +
                                "/desktop' timeout 120 '" TW_FURROWDALE "' '-wd=" + folder + "' > '" + folder +
                                "/out.txt' 2>&1";
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(FurrowdaleHiscores, AnnaSendsHerSavedScoreAndTheTableShowsHerWithTheCongratulations) {
    const std::string folder = MakeTempFolder("hiscores");
    tw::scoreserver::ScoreServer server(kGameCipherKey);
    ASSERT_TRUE(server.Start());
    server.AddTable("alltime", "All time");
    tw::scoreserver::ScoreRow rival;
    rival.name = "Bo";
    rival.score = 900;
    server.AddScore(kStory, rival);
    std::filesystem::create_directory_symlink(TW_SOURCE_DIR "/assets", folder + "/assets");
    std::filesystem::create_directories(folder + "/run");
    std::ofstream(folder + "/hiscoreserver.txt") << server.GetUrl() << "\n";
    SaveAnnasScore(folder, 1234);

    auto shot = [&](const std::string& name) { return "capture " + folder + "/" + name + ".png\nwait 200\n"; };
    // A loaded machine answers late: a few captures after each step, and the checks take the
    // first that shows what the step should.
    auto shots = [&](const std::string& name, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "wait 400\n" + shot(name + std::to_string(i));
        return text;
    };
    // Change Player, New Player, "Anna", OK, Play; High Scores; World Scores; Send Score; Send.
    const std::string script = "wait 3000\nclick 704 46\nwait 1500\nclick 245 491\nwait 600\n"
                               "char A\nchar n\nchar n\nchar a\nwait 300\nclick 310 343\nwait 800\n" +
                               shot("players") + "click 321 543\nwait 1500\nclick 102 331\n" + shots("local", 2) +
                               "click 325 563\n" + shots("table", 4) + "click 515 563\n" + shots("dialog", 2) +
                               "click 305 433\n" + shots("sent", 6) + "close\nwait 800\nclick 310 358\nwait 2000\n";
    ASSERT_EQ(RunGameIn(folder, script), 0) << ReadAll(folder + "/out.txt");
    server.Stop();
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    for (const char* mark : {"Lua error", "Lua Error", "lua_resume", "Type not found"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << " in\n" << log;

    // The server has her score, sent under her name.
    const auto rows = server.GetScores(kStory);
    ASSERT_EQ(rows.size(), 2u) << log;
    EXPECT_EQ(rows[0].name, "Anna");
    EXPECT_EQ(rows[0].score, 1234);

    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };
    // The first of the numbered captures where the count of the colour in the box passes the bar.
    auto seen = [&](const std::string& name, int count, int l, int t, int r, int b, const int* colour, int bar) {
        for (int i = 0; i < count; ++i)
            if (PixelsNear(frame(name + std::to_string(i)), l, t, r, b, colour[0], colour[1], colour[2]) > bar)
                return true;
        return false;
    };
    constexpr int kSelected[] = {60, 170, 170}, kGood[] = {26, 115, 56}, kTitleBand[] = {40, 125, 130},
                  kInk[] = {61, 41, 26};
    // Anna is listed and her row is the one selected.
    EXPECT_GT(PixelsNear(frame("players"), 280, 86, 520, 114, kSelected[0], kSelected[1], kSelected[2]), 2000);
    // Her saved score is marked as one to send; the server's table lists two rows.
    EXPECT_TRUE(seen("local", 2, 500, 336, 740, 406, kGood, 40)) << "\"You have a new score to send!\"";
    EXPECT_TRUE(seen("table", 4, 130, 176, 330, 206, kInk, 40)) << "Bo's row";
    EXPECT_TRUE(seen("dialog", 2, 170, 108, 620, 150, kTitleBand, 3000)) << "the submit dialog";
    EXPECT_TRUE(seen("sent", 6, 500, 120, 740, 220, kGood, 40)) << "\"Congratulations!\"";
    bool annaFirstThenBo = false;
    for (int i = 0; i < 6 && !annaFirstThenBo; ++i) {
        const std::vector<png_byte> sent = frame("sent" + std::to_string(i));
        annaFirstThenBo = PixelsNear(sent, 130, 176, 330, 206, kInk[0], kInk[1], kInk[2]) > 40 &&
                          PixelsNear(sent, 130, 208, 330, 238, kInk[0], kInk[1], kInk[2]) > 40 &&
                          PixelsNear(sent, 130, 240, 330, 270, kInk[0], kInk[1], kInk[2]) < 5;
    }
    EXPECT_TRUE(annaFirstThenBo) << "two rows after the send";
}
