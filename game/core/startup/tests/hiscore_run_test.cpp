// One player's way through the built game, end to end: "Anna" is chosen in the player list; her
// saved score goes from the high-score screen to a score server on the loopback interface, and the
// table that comes back shows her with the congratulations; then her story continues from the
// week-2 save she has (week 3 with $500), the day is ended by its key, and in the shop that opens
// between weeks the tutorial is skipped and a red fish bought, $5 off her cash and one more in
// stock. A story game leads back to the menu only by quitting, so the scores come first.
#include "engine/core/safe_write.h"
#include "engine/online/http_workers.h"
#include "engine/online/qm_hiscores.h"
#include "game/core/game_settings.h"
#include "game/core/player_file.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/held_capture.h"
#include "game/core/startup/tests/script_run.h"
#include "game/core/startup/tests/stored_player.h"
#include "platform/tests/temp_folder.h"
#include "tools/score_server/score_server.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kStory = "furrowdale_story";

std::string UserFolder(const std::string& folder) { return folder + "/data/Quillbrook/furrowdale"; }

// What Anna left from earlier games, written by the game's own code: her place in the
// preferences (the current player) and the registry (stem "Anna"), her saved score in the cache,
// as the play window leaves it, and her story after week 2 (a player file and the week's
// snapshot, $500 in cash and five red fish in stock).
void LeaveAnnasFiles(const std::string& folder, int score) {
    StoredPlayerFolders folders(folder);
    EXPECT_EQ(folders.LeaveCurrentPlayer("Anna"), "Anna");
    {
        TQmHiscores scores(true);
        scores.SetField(kHiscoreFieldPlayer, "Anna");
        scores.SetField(kHiscoreFieldMode, kStory);
        scores.AddLocalScore(score, true, nullptr, nullptr);
    }
    PlayerFileData story;
    story.highestWeek = 2;
    story.bestEarnings[0] = 60;
    story.bestEarnings[1] = 140;
    EXPECT_TRUE(WritePlayerFile("Anna", story));
    const std::string snapshot = ReadAll(TW_TEST_DATA_DIR "/continued/week2.dat");
    EXPECT_EQ(snapshot.substr(0, 6), "ver030");
    EXPECT_TRUE(WriteFileReplacing("user:Anna2.dat", snapshot.data(), snapshot.size()));
}


// Waits until the game started by `runner` (the `timeout` before it) has no request under way: none
// of its threads is an HTTP worker. False when one still runs after two minutes, or the game's
// threads cannot be seen.
bool WaitForRequests(pid_t runner) {
    const std::string runnerTask = "/proc/" + std::to_string(runner) + "/task/" + std::to_string(runner);
    pid_t game = 0;
    std::ifstream(runnerTask + "/children") >> game;
    if (game <= 0)
        return false;
    const std::string tasks = "/proc/" + std::to_string(game) + "/task";
    for (int i = 0; i < 12000; ++i) {
        bool working = false;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            working = working || name == kHttpWorkerName;
        }
        if (!working)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The words of a text file.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A week snapshot's words: the tag, seven tutorial flags, cash, donations, the week, 40 upgrade
// flags, 16 supply counters, five words for each catalogue entry, then the stock of the sale
// pets (the red fish first).
constexpr size_t kSnapshotCash = 8, kSnapshotWeek = 10, kSnapshotRedFish = 11 + 40 + 16 + 5 * 112;

}  // namespace

TEST(FurrowdaleEndToEnd, AnnaSendsHerScoreThenContinuesHerStoryAndBuysARedFish) {
    const std::string folder = MakeTempFolder("endtoend");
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
    LeaveAnnasFiles(folder, 1234);

    std::vector<std::string> taken, held;
    auto shot = [&](const std::string& name) {
        taken.push_back(name);
        return "capture " + folder + "/" + name + ".png\nwait 100\n";
    };
    // The server answers on its own thread, and the game's request on another, in real time while
    // the stepped clock runs on: each capture after a request goes into a pipe that holds the
    // game there until no request of it is under way, so that the answer is in by the next
    // however loaded the machine; the checks take the first capture that shows it.
    auto shots = [&](const std::string& name, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            const std::string pipe = folder + "/" + name + std::to_string(i);
            EXPECT_TRUE(MakePipe(pipe)) << pipe;
            held.push_back(pipe);
            text += "wait 400\ncapture " + pipe + "\nwait 100\n";
        }
        return text;
    };
    // Each held capture sees at least one request answered: View asks for the tables, then for a
    // table's scores; Send sends, then asks for both again.
    constexpr int kTableShots = 4, kSentShots = 5;
    // Change Player, where she is listed and chosen; Play (back to the menu with her chosen).
    std::string script = "wait 2500\nclick 704 46\nwait 1000\n" + shot("players") + "click 321 543\nwait 1000\n";
    // High Scores; View (the server's tables); Submit; Send; Back to the menu.
    // One statement each: the pipes are read in the order the script meets them.
    script += "click 102 331\nwait 1000\n" + shot("local") + "click 325 563\n";
    script += shots("table", kTableShots);
    script += "click 515 563\nwait 800\n" + shot("dialog") + "click 305 433\n";
    script += shots("sent", kSentShots);
    script += "click 105 563\nwait 2500\n";
    // Story: her saved game goes on with week 3's board; its continue opens the shop with its
    // tutorial, skipped; a red fish is bought (the pointer then moved off the card's count) and the
    // shop's continue opens the day, which the play window's key ends; the end page's continue
    // banks the day, saves the week and shows week 4's board. Then quit.
    constexpr const char* kAside = "move 400 580\nwait 200\n";
    script += "click 102 221\nwait 3500\n" + shot("board3") + "click 659 475\nwait 1000\n" + shot("shop") +
              "click 720 24\nwait 500\n" + kAside + shot("skipped") + "click 180 142\nwait 300\n" + kAside +
              shot("bought") + "click 675 543\nwait 1500\n" + shot("day3") + "key 76 shift alt\nwait 6500\n" +
              shot("end3") + "click 652 476\nwait 2000\n" + shot("board4") +
              "close\nwait 800\nclick 310 358\nwait 1000\n";
    const pid_t runner =
        StartProgram(ScriptedRun(folder, "input.txt", "out.txt", script, {"-wd=" + folder, "options=worldseed=7&usagemetrics=1"}));
    ASSERT_GT(runner, 0);
    bool answered = true;
    for (const std::string& pipe : held)
        EXPECT_TRUE(ReadPipe(pipe, runner, [&] { answered = WaitForRequests(runner) && answered; })) << pipe;
    int status = -1;
    waitpid(runner, &status, 0);
    server.Stop();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(folder + "/out.txt");
    EXPECT_TRUE(answered) << "a request still under way after two minutes, or the game's threads not seen";

    // Kept in build/previews for a look.
    std::vector<std::string> paths;
    for (const std::string& name : taken)
        paths.push_back(folder + "/" + name + ".png");
    for (const std::string& pipe : held)
        paths.push_back(pipe + ".png");
    KeepPreviews(paths, "end_to_end");

    const std::string user = UserFolder(folder);
    const std::string log = ReadAll(user + "/logfile.txt");
    for (const char* mark : {"Lua error", "Lua Error", "lua_resume", "Type not found", "LoadWeekSnapshot"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << " in\n" << log;
    EXPECT_NE(log.find("week 4 begins (story)"), std::string::npos) << log;

    // The server has her score, sent under her name.
    const auto rows = server.GetScores(kStory);
    ASSERT_EQ(rows.size(), 2u) << log;
    EXPECT_EQ(rows[0].name, "Anna");
    EXPECT_EQ(rows[0].score, 1234);

    auto frame = [&](const std::string& name) { return ReadCapture(folder + "/" + name + ".png"); };
    auto near = [](const std::vector<png_byte>& f, int l, int t, int r, int b, const int* c) {
        return PixelsNear(f, l, t, r, b, c[0], c[1], c[2]);
    };
    // The first of the numbered captures that shows what is looked for.
    auto seen = [&](const std::string& name, int count, const std::function<bool(const std::vector<png_byte>&)>& shows) {
        for (int i = 0; i < count; ++i)
            if (shows(frame(name + std::to_string(i))))
                return true;
        return false;
    };
    constexpr int kSelected[] = {60, 170, 170}, kGood[] = {26, 115, 56}, kTitleBand[] = {40, 125, 130},
                  kInk[] = {61, 41, 26};
    // Anna is listed and her row is the one selected.
    EXPECT_GT(near(frame("players"), 280, 86, 520, 114, kSelected), 2000);
    // Her saved score is marked as one to send; the server's table lists Bo; the dialog.
    EXPECT_GT(near(frame("local"), 500, 336, 740, 406, kGood), 40) << "\"You have a new score to send!\"";
    EXPECT_GT(near(frame("local"), 130, 176, 330, 206, kInk), 40) << "her row, read from the cache the game wrote";
    EXPECT_TRUE(seen("table", kTableShots, [&](const auto& f) { return near(f, 130, 176, 330, 206, kInk) > 40; }))
        << "Bo's row";
    EXPECT_GT(near(frame("dialog"), 170, 108, 620, 150, kTitleBand), 3000) << "the submit dialog";
    // After the send: "Congratulations!", and two rows, Anna's above Bo's.
    EXPECT_TRUE(seen("sent", kSentShots, [&](const auto& f) {
        return near(f, 500, 120, 740, 220, kGood) > 40 && near(f, 130, 176, 330, 206, kInk) > 40 &&
               near(f, 130, 208, 330, 238, kInk) > 40 && near(f, 130, 240, 330, 270, kInk) < 5;
    })) << "the congratulations and two rows after the send";

    // Colours: the board's title band, the calendar's circle and check, the shop's tutorial
    // button, the end page's blue ink.
    constexpr int kBand[] = {70, 96, 200}, kCircle[] = {42, 73, 219}, kCheck[] = {41, 161, 75},
                  kSkipButton[] = {178, 70, 87}, kBlueInk[] = {63, 63, 255};
    // The calendar's cells of weeks 2 and 3.
    constexpr int kCell2 = 152, kCell3 = 190;
    const std::vector<png_byte> board3 = frame("board3");
    EXPECT_GT(near(board3, 130, 78, 540, 102, kBand), 6000) << "week 3's board";
    EXPECT_GT(near(board3, kCell3, 113, kCell3 + 36, 183, kCircle), 30) << "the circle on week 3";
    EXPECT_GT(near(board3, kCell2, 113, kCell2 + 36, 183, kCheck), 40) << "week 2 checked";

    // The shop between weeks with its tutorial; skipped, its button is gone. The red fish costs
    // $5: the cash box and the card's count change, nothing else on the card.
    const std::vector<png_byte> shop = frame("shop"), skipped = frame("skipped"), bought = frame("bought");
    EXPECT_GT(near(shop, 665, 10, 775, 40, kSkipButton), 300) << "the tutorial's skip button";
    EXPECT_LT(near(skipped, 665, 10, 775, 40, kSkipButton), 30) << "skipped";
    EXPECT_GT(PixelsChanged(skipped, bought, 100, 535, 260, 580), 50) << "the cash shown changed";
    EXPECT_GT(PixelsChanged(skipped, bought, 165, 155, 200, 190), 20) << "the red fish's count changed";
    EXPECT_LT(PixelsChanged(skipped, bought, 270, 60, 780, 300), 50) << "the other cards stay";

    // The day's end page ("You made it!"), then week 4's board with week 3 checked.
    EXPECT_GT(near(frame("end3"), 130, 135, 320, 170, kBlueInk), 200) << "\"You made it!\"";
    const std::vector<png_byte> board4 = frame("board4");
    EXPECT_GT(near(board4, 130, 78, 540, 102, kBand), 6000) << "week 4's board";
    EXPECT_GT(near(board4, kCell3, 113, kCell3 + 36, 183, kCheck), 40) << "week 3 checked";
    EXPECT_GT(PixelsChanged(board3, board4, 130, 78, 540, 102), 300) << "week 4's title";

    // The purchase as the game recorded it: week 3, one red fish at $5, six in stock, $495 left.
    const std::string metrics = ReadAll(user + "/metrics.txt");
    const size_t purchase = metrics.find("InventoryChosenStory");
    ASSERT_NE(purchase, std::string::npos) << metrics;
    const std::string line = metrics.substr(purchase, metrics.find('\n', purchase) - purchase);
    EXPECT_NE(line.find(", \"Red Fish aka red fish\", 3, 1, 6, 5, 495"), std::string::npos) << line;
    // Her files: week 3 played and its takings; the week's snapshot holds the cash after the fish
    // and the takings, and the sixth red fish.
    const std::vector<std::string> player = Words(ReadAll(user + "/anna.dat"));
    ASSERT_EQ(player.size(), 54u);
    EXPECT_EQ(player[1], "3");
    EXPECT_EQ(player[2], "60");
    EXPECT_EQ(player[3], "140");
    const int takings = std::atoi(player[4].c_str());
    EXPECT_GT(takings, 0);
    const std::vector<std::string> week3 = Words(ReadAll(user + "/anna3.dat"));
    ASSERT_EQ(week3.size(), 775u);
    EXPECT_EQ(week3[kSnapshotWeek], "3");
    EXPECT_EQ(week3[kSnapshotCash], std::to_string(500 - 5 + takings));
    EXPECT_EQ(week3[kSnapshotRedFish], "6");
}
