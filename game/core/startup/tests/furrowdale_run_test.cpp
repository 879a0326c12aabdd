// Runs the built game end to end: headless under input scripts, and in a real SDL window on the
// dummy video driver.
#include "engine/core/file.h"
#include "engine/core/file_data.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/core/prefs.h"
#include "game/core/game_settings.h"
#include "game/core/startup/game_main.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/held_capture.h"
#include "game/core/startup/tests/stored_player.h"
#include "game/core/user_map.h"
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/tests/temp_folder.h"
#include "testing/run_program.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string TestFolder() { return MakeTempFolder("furrowdale"); }

std::string GameLog(const std::string& folder) { return ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt"); }

constexpr int kSteppedRunLimitSeconds = 240;
// Runs that play in the shop fix its seed, which is otherwise the time of day: the same run then
// meets the same customers at every start.
constexpr const char* kFixedSeed = "options=worldseed=7";

// The game's run on the script: headless, the script's waits count on the stepped clock, so the
// same frames come at the same times however loaded the machine is. Its output goes to out.txt.
ProgramRun GameRun(const std::string& folder, const std::string& script, const std::string& platform = "headless") {
    const std::string scriptPath = folder + "/input.txt";
    std::ofstream(scriptPath) << script;
    ProgramRun run;
    run.environment = {"TW_PLATFORM=" + platform, "TW_INPUT_SCRIPT=" + scriptPath, "XDG_DATA_HOME=" + folder + "/data",
                       "XDG_RUNTIME_DIR=" + folder + "/run", "XDG_DESKTOP_DIR=" + folder + "/desktop"};
    if (platform == "headless")
        run.environment.push_back("TW_STEPPED_CLOCK=1");
    run.arguments = {TW_FURROWDALE};
    run.output = folder + "/out.txt";
    return run;
}

// Runs the game with the environment given; returns its exit status (-1 when it did not exit).
int RunGame(const std::string& folder, const std::string& script, int timeoutSeconds = 60,
            const std::string& platform = "headless", const std::vector<std::string>& environment = {},
            const std::vector<std::string>& arguments = {}) {
    ProgramRun run = GameRun(folder, script, platform);
    run.environment.insert(run.environment.end(), environment.begin(), environment.end());
    // A stepped run takes as long as its frames take to draw: on a loaded machine under the
    // sanitizers, several times its game time. The limit only catches a run that hangs.
    if (platform == "headless")
        timeoutSeconds = std::max(timeoutSeconds, kSteppedRunLimitSeconds);
    run.arguments.insert(run.arguments.begin(), {"timeout", std::to_string(timeoutSeconds)});
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    return RunProgram(run);
}

// Starts the game headless on the script (on the stepped clock) without waiting for it; its
// output goes to out.txt. Its shop's seed is fixed, not the time of day.
pid_t SpawnGame(const std::string& folder, const std::string& script) {
    ProgramRun run = GameRun(folder, script);
    run.arguments.push_back(kFixedSeed);
    const pid_t game = StartProgram(run);
    return game < 0 ? 0 : game;
}

// Waits until the file holds the text (true), the game ends or a minute passes; however slowly a
// loaded machine or a sanitised build gets there.
bool WaitForText(pid_t game, const std::string& path, const std::string& text, int* status) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSteppedRunLimitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadAll(path).find(text) != std::string::npos)
            return true;
        if (waitpid(game, status, WNOHANG) != 0)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Lines the script host writes for a script that failed.
void ExpectNoScriptError(const std::string& log) {
    for (const char* mark : {"Lua error", "Lua Error", "lua_resume", "Failed to run script", "Type not found"})
        EXPECT_EQ(log.find(mark), std::string::npos) << mark << " in\n" << log;
}

// Where the prompts' buttons lie (the dialog at 190, 185; buttons 150 x 46).
constexpr const char* kClickYes = "click 310 358\n";
// A story needs a player: with none, Story Mode opens the player list first. New, "Ann", OK, Play.
constexpr const char* kNewPlayerAnn =
    "wait 1500\nclick 245 491\nwait 600\nchar A\nchar n\nchar n\nwait 300\nclick 310 343\nwait 600\n"
    "click 321 543\n";
constexpr const char* kClickNo = "click 490 358\n";

// The title screen: sky above the shop, the logo's teal lettering and the board's quit button.
void ExpectTitleScreen(const std::vector<png_byte>& frame) {
    ASSERT_EQ(frame.size(), 800u * 600u * 3u);
    EXPECT_GT(PixelsNear(frame, 420, 0, 520, 30, 100, 170, 230), 2000) << "the sky";
    EXPECT_GT(PixelsNear(frame, 60, 50, 300, 90, 45, 100, 100), 1000) << "the logo's lettering";
    EXPECT_GT(PixelsNear(frame, 60, 470, 240, 505, 47, 119, 123), 3000) << "the quit button";
}

// The quit prompt's teal title band, where the title screen shows the awning and the sky.
int PromptPixels(const std::vector<png_byte>& frame) { return PixelsNear(frame, 210, 195, 590, 235, 50, 130, 130); }


// The preferences' section of this installation, named by the executable's folder, and the
// game's user and common folders under the test's data folder; undone by EndPlayerFolder.
void BeginPlayerFolder(const std::string& folder) {
    ClearGlobalSettings();
    SetGameSettings();
    SetGlobalSetting(kSettingInstallKey, FurrowdaleInstallKey().c_str());
    const std::string user = folder + "/data/Quillbrook/furrowdale",
                      common = folder + "/data/tanglewood-common/Quillbrook/furrowdale";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(common);
    SetPathRoots(user.c_str(), common.c_str(), "");
}

void EndPlayerFolder() {
    SetPathRoots("", "", "");
    ClearGlobalSettings();
}

// A user folder that knows one player, Ann, the current one, registered with her file stem.
void PrepareAnn(const std::string& folder) {
    BeginPlayerFolder(folder);
    {
        TPrefs prefs(true);
        prefs.SetString("name", "Ann", 0, false);
        prefs.SetInt("curuser", 0, -1, true);
    }
    {
        UserMap users;
        users.AddUser("Ann");
    }
    EndPlayerFolder();
}

}  // namespace

// A close request asks first; No keeps the game running, and after the second close Yes quits
// with 0. Nothing in the scripts fails.
TEST(Furrowdale, TitleScreenQuitsOnlyWhenThePromptIsAnsweredYes) {
    const std::string folder = TestFolder();
    const std::string title = folder + "/title.png", prompt = folder + "/prompt.png", after = folder + "/after.png";
    const std::string script = "wait 3000\ncapture " + title + "\nwait 300\nclose\nwait 800\ncapture " + prompt +
                               "\nwait 300\n" + kClickNo + "wait 800\ncapture " + after + "\nwait 300\nclose\nwait 800\n" +
                               kClickYes + "wait 5000\n";
    ASSERT_EQ(RunGame(folder, script), 0) << ReadAll(folder + "/out.txt");

    const std::vector<png_byte> titleFrame = ReadCapture(title);
    ExpectTitleScreen(titleFrame);
    EXPECT_LT(PromptPixels(titleFrame), 100) << "no prompt before the close request";
    EXPECT_GT(PromptPixels(ReadCapture(prompt)), 10000) << "the close request shows the prompt";
    const std::vector<png_byte> afterFrame = ReadCapture(after);
    ExpectTitleScreen(afterFrame);
    EXPECT_LT(PromptPixels(afterFrame), 100) << "No closed the prompt and the game went on";

    const std::string log = GameLog(folder);
    EXPECT_NE(log.find("furrowdale, version 1.0.0.0."), std::string::npos) << log;
    ExpectNoScriptError(log);
    EXPECT_FALSE(std::filesystem::exists(folder + "/data/Quillbrook/furrowdale/metrics.txt")) << "no usage log by default";
}

// The paths a player gives as they stand (the input script, its capture, the frames' folder, the
// data folder of -wd=) are read from the folder the game was started in, though the game then
// moves into its own folder.
TEST(Furrowdale, RelativePathsAreReadFromTheFolderTheGameWasStartedIn) {
    namespace fs = std::filesystem;
    const std::string folder = TestFolder(), start = folder + "/start";
    fs::create_directories(start + "/frames");
    fs::create_directories(start + "/copy");
    fs::create_directory_symlink(TW_SOURCE_DIR "/assets", start + "/copy/assets");
    std::ofstream(start + "/script.txt") << "wait 3000\ncapture shot.png\nwait 300\nclose\nwait 800\n" << kClickYes
                                         << "wait 3000\n";
    ProgramRun run = GameRun(folder, "");
    run.folder = start;
    run.environment.push_back("TW_INPUT_SCRIPT=script.txt");
    run.environment.push_back("TW_CAPTURE_DIR=frames");
    run.arguments = {"timeout", std::to_string(kSteppedRunLimitSeconds), TW_FURROWDALE, "-wd=copy"};
    const int status = RunProgram(run);
    ASSERT_EQ(status, 0) << ReadAll(folder + "/out.txt");
    ExpectTitleScreen(ReadCapture(start + "/shot.png"));
    EXPECT_TRUE(fs::exists(start + "/frames/frame-000001.png"));
    EXPECT_NE(GameLog(folder).find("Switching current directory to: " + start + "/copy\n"), std::string::npos)
        << GameLog(folder);
}

// A second close request while the prompt shows opens no second prompt: one No clears it. The
// quit button on the title screen asks the same question.
TEST(Furrowdale, OnePromptAtATimeAndTheQuitButtonAsksToo) {
    const std::string folder = TestFolder();
    const std::string cleared = folder + "/cleared.png", asked = folder + "/asked.png";
    const std::string script = "wait 3000\nclose\nwait 500\nclose\nwait 500\n" + std::string(kClickNo) +
                               "wait 800\ncapture " + cleared + "\nwait 300\nclick 150 488\nwait 800\ncapture " +
                               asked + "\nwait 300\n" + kClickYes + "wait 5000\n";
    ASSERT_EQ(RunGame(folder, script), 0) << ReadAll(folder + "/out.txt");
    EXPECT_LT(PromptPixels(ReadCapture(cleared)), 100);
    EXPECT_GT(PromptPixels(ReadCapture(asked)), 10000);
    ExpectNoScriptError(GameLog(folder));
}

// The title's Story Mode button opens the play window: its week-0 day shows the intro comic,
// clicked through, and leads to week 1's board, whose continue closes it; Escape pauses the shop
// and Continue closes the pause, leaving the shop as it was (the
// shop's own teal walls rule out looking for the dialog's colours alone); the close box asks over
// the play window too. Building the shop loads every picture and sound: the script gives it seconds, for the sanitizers
// and a busy machine.
TEST(Furrowdale, TheTitleButtonsOpenThePlayWindow) {
    const std::string folder = TestFolder();
    const std::string before = folder + "/before.png", paused = folder + "/paused.png",
                      resumed = folder + "/resumed.png";
    // More clicks than the comic has panels, however slowly the shop builds; the rest land on the
    // week's board, whose continue then opens the shop.
    std::string pages;
    for (int i = 0; i < 8; ++i)
        pages += "click 400 300\nwait 600\n";
    const std::string script = "wait 3000\nclick 102 221\n" + std::string(kNewPlayerAnn) + "wait 3000\n" + pages +
                               "wait 1500\nclick 659 475\nwait 2500\nmove 315 358\nwait 300\ncapture " + before +
                               "\nwait 300\nkey 27\nwait 800\ncapture " + paused +
                               "\nwait 300\nclick 315 358\nwait 800\ncapture " + resumed +
                               "\nwait 300\nclose\nwait 800\n" + kClickYes + "wait 5000\n";
    ASSERT_EQ(RunGame(folder, script), 0) << ReadAll(folder + "/out.txt");
    const std::vector<png_byte> shop = ReadCapture(before);
    EXPECT_GT(PromptPixels(ReadCapture(paused)), 10000) << "Escape in play shows the pause";
    EXPECT_GT(PixelsChanged(shop, ReadCapture(paused), 200, 190, 600, 400), 40000) << "the pause covers the shop";
    // The fish swim on in their tank between the captures; the rest of the floor stays.
    EXPECT_LT(PixelsChanged(shop, ReadCapture(resumed), 200, 190, 600, 400), 10000) << "Continue closed it";
    const std::string log = GameLog(folder);
    EXPECT_EQ(log.find("could not open scripts/comic_intro.lua"), std::string::npos) << "the intro comic showed\n" << log;
    EXPECT_EQ(log.find("Type not found"), std::string::npos) << log;

}

// Alt+Shift+L ends the day in both modes; the end-of-day flow (end sound, the progress board)
// then runs on its own. The key is pressed again every second and a half, each time followed by
// a click on the board's continue buttons (14 px apart, so one point hits both), so that however
// slowly the shop builds, a press lands in a running day and a click on the board. A forced day
// reaches its goal: the story's week 1 (after the intro comic, clicked through) leads to week 2,
// logged. A challenge day first asks for the difficulty: its easy panel is clicked before each
// press; its board then closes to the title screen without another day.
TEST(Furrowdale, TheDayEndedByKeyLeadsThroughItsResultToTheNextWeek) {
    std::string presses;
    for (int i = 0; i < 40; ++i)
        presses += "click 400 300\nkey 76 shift alt\nwait 700\nclick 652 476\nwait 800\n";
    const std::string folder = TestFolder();
    const std::string logPath = folder + "/data/Quillbrook/furrowdale/logfile.txt";
    const pid_t game = SpawnGame(folder, "wait 3000\nclick 102 221\n" + std::string(kNewPlayerAnn) + "wait 2000\n" + presses);
    ASSERT_GT(game, 0);
    int status = 0;
    const bool reached = WaitForText(game, logPath, "week 2 begins (story)", &status);
    kill(game, SIGTERM);
    waitpid(game, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(folder + "/out.txt");
    const std::string log = GameLog(folder);
    EXPECT_TRUE(reached) << log;
    EXPECT_LT(log.find("week 1 begins (story)"), log.find("week 2 begins (story)")) << log;
    EXPECT_EQ(log.find("Type not found"), std::string::npos) << log;
    EXPECT_EQ(log.find("lua_resume"), std::string::npos) << log;

    const std::string challenge = TestFolder();
    // Into a pipe: the test has the whole capture before it ends the game.
    const std::string menu = challenge + "/menu";
    ASSERT_TRUE(MakePipe(menu));
    std::string ending;
    for (int i = 0; i < 6; ++i)
        ending += "click 250 280\nkey 76 shift alt\nwait 1500\n";
    const pid_t day = SpawnGame(challenge, "wait 3000\nclick 102 276\nwait 3000\n" + ending +
                                               "click 652 476\nwait 5000\ncapture " + menu + "\nwait 60000\n");
    ASSERT_GT(day, 0);
    const bool captured = ReadPipe(menu, day);
    kill(day, SIGTERM);
    waitpid(day, &status, 0);
    ASSERT_TRUE(captured) << GameLog(challenge);
    ExpectTitleScreen(ReadCapture(menu + ".png"));
    const std::string challengeLog = GameLog(challenge);
    EXPECT_EQ(challengeLog.find("week 1 begins"), std::string::npos) << "a challenge starts in week 1\n" << challengeLog;
    EXPECT_EQ(challengeLog.find("week 2 begins"), std::string::npos) << "a challenge is one day\n" << challengeLog;
    EXPECT_EQ(challengeLog.find("Type not found"), std::string::npos) << challengeLog;
}

// A headless run never loads SDL or libcurl (nor the dozens of libraries they need): they are
// opened when a window or a request first needs them. The loader's own report shows what it loaded.
TEST(Furrowdale, AHeadlessRunLoadsNeitherSdlNorTheHttpLibrary) {
    const std::string folder = TestFolder();
    ASSERT_EQ(RunGame(folder, "wait 1500\nclose\nwait 800\n" + std::string(kClickYes) + "wait 5000\n", 60, "headless",
                      {"LD_DEBUG=files"}),
              0)
        << ReadAll(folder + "/out.txt");
    const std::string loaded = ReadAll(folder + "/out.txt");
    EXPECT_NE(loaded.find("file=libpng16.so.16"), std::string::npos) << "the loader's report is there";
    EXPECT_EQ(loaded.find("libSDL2"), std::string::npos);
    EXPECT_EQ(loaded.find("libcurl"), std::string::npos);
    EXPECT_EQ(loaded.find("libX11"), std::string::npos);
}

// Alt+Enter leaves full screen (the first start's mode) and stores the window mode, which the
// next start reads.
TEST(Furrowdale, AltEnterStoresTheModeForTheNextStart) {
    const std::string folder = TestFolder();
    ASSERT_EQ(RunGame(folder, "wait 3000\nkey 13 alt\nwait 500\nclose\nwait 800\n" + std::string(kClickYes) + "wait 5000\n"),
              0)
        << ReadAll(folder + "/out.txt");
    // The preferences keep a section per installation, named by the executable's folder.
    ClearGlobalSettings();
    SetGameSettings();
    SetGlobalSetting(kSettingInstallKey, FurrowdaleInstallKey().c_str());
    SetPathRoots((folder + "/data/Quillbrook/furrowdale").c_str(), "", "");
    {
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetInt("fullscreen", -1, -1), 0);
    }
    SetPathRoots("", "", "");
    ClearGlobalSettings();
}

// The real window on SDL's dummy video driver: the display presents into it, SDL audio is open,
// the close box asks first, and Enter (the prompt's default answer, yes) ends the game with 0.
TEST(Furrowdale, WindowShowsTheDisplayOpensAudioAndQuitsThroughThePrompt) {
    const std::string folder = TestFolder();
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (folder + "/desktop").c_str(), 1);
    setenv("TW_PLATFORM", "sdl", 1);
    unsetenv("TW_INPUT_SCRIPT");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::atomic<bool> finished{false}, presentedInWindow{false}, audioOpen{false};
    std::atomic<int> closeRequests{0};
    std::thread player([&] {
        using namespace std::chrono_literals;
        const auto start = std::chrono::steady_clock::now();
        while (!finished && std::chrono::steady_clock::now() - start < 60s) {
            std::this_thread::sleep_for(50ms);
            auto presenter = tw::platform::DisplaySystem::Get().GetPresenter();
            if (!dynamic_cast<tw::platform::SdlPresenter*>(presenter.get()))
                continue;
            presentedInWindow = true;
            // The legacy device is 1; opened devices count from 2.
            for (SDL_AudioDeviceID id = 2; id < 8; ++id)
                if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING)
                    audioOpen = true;
            std::this_thread::sleep_for(1s);
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&close);
            ++closeRequests;
            std::this_thread::sleep_for(2s);
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event key{};
                key.type = type;
                key.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                key.key.keysym.scancode = SDL_SCANCODE_RETURN;
                key.key.keysym.sym = SDLK_RETURN;
                SDL_PushEvent(&key);
            }
            // A loaded machine (or a sanitised build) may take a while to close down.
            for (int i = 0; i < 100 && !finished; ++i)
                std::this_thread::sleep_for(100ms);
        }
        // SDL keeps per-thread state for threads it did not start; this one ends here.
        SDL_TLSCleanup();
    });
    // The game's data lies in the working folder's "assets".
    std::string workingFolder = "-wd=" TW_SOURCE_DIR;
    char name[] = "furrowdale";
    char* argv[] = {name, workingFolder.data(), nullptr};
    const int code = StartFurrowdale(2, argv);
    finished = true;
    player.join();
    ClearGlobalSettings();
    setenv("TW_PLATFORM", "headless", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");

    if (!presentedInWindow && code != 0)
        GTEST_SKIP() << "SDL's dummy video driver is unavailable";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(presentedInWindow);
    EXPECT_TRUE(audioOpen);
    EXPECT_EQ(closeRequests, 1) << "the first close request with its answer ended the game";
    ExpectNoScriptError(GameLog(folder));
    // With the window gone the display no longer presents into it.
    auto presenter = tw::platform::DisplaySystem::Get().GetPresenter();
    EXPECT_TRUE(dynamic_cast<tw::platform::HeadlessPresenter*>(presenter.get()));
}

// The script stops at the bad line and the game goes on: it is still running once the report is
// out (waited for, however slowly a loaded machine or a sanitised build starts), and a second
// later; then it is killed.
TEST(Furrowdale, BadInputScriptIsReportedWithItsLine) {
    using namespace std::chrono_literals;
    const std::string folder = TestFolder();
    const std::string outPath = folder + "/out.txt";
    const pid_t game = SpawnGame(folder, "wait 10\nfly 3\nclose\n");
    ASSERT_GT(game, 0);

    // Running: waitpid reports nothing; an exit is noted in status.
    int status = 0;
    auto running = [&] { return waitpid(game, &status, WNOHANG) == 0; };
    EXPECT_TRUE(WaitForText(game, outPath, "line 2", &status)) << ReadAll(outPath);
    bool stillRunning = running();
    for (const auto until = std::chrono::steady_clock::now() + 1s; stillRunning && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
        stillRunning = running();
    }
    EXPECT_TRUE(stillRunning) << "the game ended after the bad line, status " << status << "\n" << ReadAll(outPath);
    if (stillRunning) {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
    }
}

TEST(GameSettings, GameIdentifiersUnderTheirKeys) {
    ClearGlobalSettings();
    SetGameSettings();
    EXPECT_EQ(GetGlobalSetting("gamename"), "furrowdale");
    EXPECT_EQ(GetGlobalSetting("encryptionkey"), "RoqvTbeKpJJJ");
    EXPECT_EQ(GetGlobalSetting("qmgamemodename1"), "furrowdale_story");
    EXPECT_EQ(GetGlobalSetting("qmgamemodename4"), "furrowdale_challenge_hard");
    EXPECT_EQ(GetGlobalSetting("qmgamemedalname5"), "furrowdale_completedgame");
    ClearGlobalSettings();
}

// Ann's menu greets her by name once its intro has run, and the button under the pointer lights
// up. Her options (music slider dragged down, mute and smooth scrolling on, OK) are stored: the
// next start's options dialog shows them and her preferences hold them.
TEST(FurrowdaleAnn, TheMenuGreetsHerAndHerOptionsOutlastARestart) {
    const std::string folder = TestFolder();
    PrepareAnn(folder);
    const std::string menu = folder + "/menu.png", before = folder + "/options.png", after = folder + "/reopened.png";
    // The music slider's thumb starts at 750 of 1000, x 532; it is dragged to x 430.
    const std::string first = "wait 3000\nmove 102 221\nwait 600\ncapture " + menu +
                              "\nwait 200\nclick 130 436\nwait 1500\ncapture " + before +
                              "\nwait 200\nclick 245 258\nwait 300\nclick 245 300\nwait 300\n"
                              "down left 532 383\nwait 100\nmove 480 383\nwait 100\nmove 430 383\nwait 100\n"
                              "up left 430 383\nwait 300\nclick 305 435\nwait 800\nclose\nwait 800\n" +
                              kClickYes + "wait 3000\n";
    ASSERT_EQ(RunGame(folder, first), 0) << ReadAll(folder + "/out.txt");
    ExpectNoScriptError(GameLog(folder));
    const std::string second = "wait 3000\nclick 130 436\nwait 1500\ncapture " + after +
                               "\nwait 200\nclick 305 435\nwait 800\nclose\nwait 800\n" + kClickYes + "wait 3000\n";
    ASSERT_EQ(RunGame(folder, second), 0) << ReadAll(folder + "/out.txt");
    ExpectNoScriptError(GameLog(folder));

    const std::vector<png_byte> menuFrame = ReadCapture(menu), beforeFrame = ReadCapture(before),
                                afterFrame = ReadCapture(after);
    ExpectTitleScreen(menuFrame);
    // "Welcome, Ann" in the corner board's purple ink.
    EXPECT_GT(PixelsNear(menuFrame, 615, 80, 795, 105, 104, 63, 145), 300) << "the welcome line";
    // The later frames have the pointer elsewhere: only the hovered button differs.
    EXPECT_GT(PixelsChanged(menuFrame, afterFrame, 18, 205, 186, 238), 2000) << "Story Mode lit under the pointer";
    EXPECT_LT(PixelsChanged(menuFrame, afterFrame, 18, 260, 170, 292), 50) << "Challenge not lit";

    struct Box {
        const char* name;
        int left, top, right, bottom;
        bool changes;
    };
    // The toggles' boxes at x 222 and the sliders' thumbs (effects at y 345, music at y 383).
    const Box boxes[] = {{"full screen toggle", 222, 200, 252, 232, false}, {"mute toggle", 222, 242, 252, 274, true},
                         {"smooth scrolling toggle", 222, 284, 252, 316, true},
                         {"effects thumb", 515, 330, 550, 360, false}, {"music thumb's old place", 515, 368, 550, 398, true},
                         {"music thumb's new place", 415, 368, 450, 398, true}};
    for (const Box& box : boxes) {
        const int changed = PixelsChanged(beforeFrame, afterFrame, box.left, box.top, box.right, box.bottom);
        if (box.changes)
            EXPECT_GT(changed, 80) << box.name;
        else
            EXPECT_LT(changed, 10) << box.name;
    }

    BeginPlayerFolder(folder);
    {
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetInt("soundoff", -1, 0), 1);
        EXPECT_EQ(prefs.GetInt("smoothscroll", -1, 0), 1);
        EXPECT_EQ(prefs.GetInt("soundlevel", -1, 0), 750);
        const int music = prefs.GetInt("musiclevel", -1, 0);
        EXPECT_GT(music, 150);
        EXPECT_LT(music, 450) << "the thumb went from three quarters to about a quarter of the rail";
    }
    EndPlayerFolder();
}

// Ann's story from its start: the intro comic clicked through; week 1's board (the circle on
// week 1) and its continue; Alt+Shift+L ends the day at its goal, and the end page tallies it
// (the stamps' numbers in blue ink, the dollar signs, the arrow, "You made it!"); continue wipes
// the board and shows week 2's (week 1 checked with its takings, the circle on 2), then the
// shop (its tutorial skipped, a red fish bought, then continue), then week 2's shop. Her player file keeps the
// week and the takings. Her story runs with the usage log on: it holds the day, the purchase and
// the summary, and nothing of her. A challenge opens the adoption board's difficulty panels
// first, with the log off: it adds nothing. The waits are generous: the
// shop takes seconds to build under the sanitizers.
TEST(FurrowdaleAnn, HerStoryRunsFromTheComicIntoWeekTwoAndAChallengeAsksTheDifficulty) {
    const std::string folder = TestFolder();
    PrepareAnn(folder);
    auto shot = [&](const char* name) { return "capture " + folder + "/" + name + ".png\nwait 200\n"; };
    // More clicks than the comic has panels, however slowly the shop builds; the rest land on
    // the week's board, away from its buttons.
    std::string pages;
    for (int i = 0; i < 8; ++i)
        pages += "click 400 300\nwait 600\n";
    const std::string quit = "close\nwait 800\n" + std::string(kClickYes) + "wait 3000\n";
    // The end page tallies frame by frame, so a slow build draws it late: a capture a second.
    constexpr int kTallyShots = 10;
    std::string tally;
    for (int i = 0; i < kTallyShots; ++i)
        tally += shot(("end1_" + std::to_string(i)).c_str()) + "wait 800\n";
    // The eraser crosses the board in about a second, started by the click: a capture every 0.3 s.
    constexpr int kWipeShots = 6;
    std::string wipes;
    for (int i = 0; i < kWipeShots; ++i)
        wipes += shot(("wipe" + std::to_string(i)).c_str()) + "wait 100\n";
    const std::string story =
        "wait 3000\nclick 102 221\nwait 8000\n" + shot("comic") + pages + "wait 1500\n" + shot("start1") +
        "click 659 475\nwait 5000\nkey 76 shift alt\nwait 6000\n" + tally + "click 652 476\nwait 200\n" + wipes +
        "wait 4000\n" + shot("start2") + "click 659 475\nwait 2000\n" + shot("shopping") +
        "click 720 24\nwait 1000\nclick 180 142\nwait 500\nclick 675 543\nwait 3000\n" + shot("day2") + quit;
    ASSERT_EQ(RunGame(folder, story, 120, "headless", {}, {"options=worldseed=7&usagemetrics=1"}), 0) << ReadAll(folder + "/out.txt");
    const std::string metricsPath = folder + "/data/Quillbrook/furrowdale/metrics.txt";
    const std::string metrics = ReadAll(metricsPath);
    const std::string log = GameLog(folder);
    ExpectNoScriptError(log);
    EXPECT_EQ(log.find("could not open scripts/comic_intro.lua"), std::string::npos) << log;
    EXPECT_LT(log.find("week 1 begins (story)"), log.find("week 2 begins (story)")) << log;
    // The challenge's shop builds as slowly as the story's: a capture a second until it shows.
    std::string challenge = "wait 3000\nclick 102 276\n";
    for (int i = 0; i < 15; ++i)
        challenge += "wait 1000\n" + shot(("panels" + std::to_string(i)).c_str());
    ASSERT_EQ(RunGame(folder, challenge + quit, 90, "headless", {}, {kFixedSeed}), 0) << ReadAll(folder + "/out.txt");
    ExpectNoScriptError(GameLog(folder));
    EXPECT_EQ(ReadAll(metricsPath), metrics) << "without the switch nothing is recorded";

    // One line each: week 1's day (its kind, date, time and twenty values), the $5 red fish
    // bought in week 2, the summary.
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        size_t from = 0;
        for (size_t at = line.find(", "); at != std::string::npos; from = at + 2, at = line.find(", ", from))
            out.push_back(line.substr(from, at - from));
        out.push_back(line.substr(from));
        return out;
    };
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(metrics);
    for (std::string line; std::getline(in, line);)
        lines.push_back(fields(line));
    ASSERT_EQ(lines.size(), 3u) << metrics;
    EXPECT_EQ(lines[0][0], "LevelCompleteStory") << metrics;
    EXPECT_EQ(lines[0].size(), 23u) << metrics;
    EXPECT_EQ(lines[0][3], "1") << "week 1";
    EXPECT_EQ(lines[1][0], "InventoryChosenStory") << metrics;
    ASSERT_EQ(lines[1].size(), 9u) << metrics;
    EXPECT_EQ(lines[1][3], "\"Red Fish aka red fish\"");
    EXPECT_EQ(lines[1][4], "2") << "week 2";
    EXPECT_EQ(lines[1][7], "5") << "the price";
    EXPECT_EQ(lines[2][0], "SessionData") << metrics;
    EXPECT_EQ(metrics.find("Ann"), std::string::npos) << "no player name";

    auto frame = [&](const char* name) { return ReadCapture(folder + "/" + name + ".png"); };
    // Colours: the board's title band, the calendar's circle, check and black numbers, the end
    // page's blue ink, the dollar signs' green, the arrow's red, the eraser's purple.
    constexpr int kBand[] = {70, 96, 200}, kCircle[] = {42, 73, 219}, kCheck[] = {41, 161, 75}, kInk[] = {63, 63, 255},
                  kDollar[] = {37, 149, 69}, kArrow[] = {214, 52, 60}, kEraser[] = {110, 96, 200};
    auto near = [](const std::vector<png_byte>& f, int l, int t, int r, int b, const int* c) {
        return PixelsNear(f, l, t, r, b, c[0], c[1], c[2]);
    };
    // Of the captures NAME0..NAME(count-1), the first that shows what is looked for, else the last.
    auto firstShowing = [&](const std::string& name, int count,
                            const std::function<bool(const std::vector<png_byte>&)>& shows) {
        std::vector<png_byte> f;
        for (int i = 0; i < count; ++i) {
            f = frame((name + std::to_string(i)).c_str());
            if (shows(f))
                break;
        }
        return f;
    };
    const std::vector<png_byte> comic = frame("comic");
    EXPECT_GT(PixelsNear(comic, 80, 30, 720, 40, 58, 42, 38), 2000) << "the comic's panel frame";

    // Week 1's cell at (115, 113)-(150, 183), week 2's beside it.
    const std::vector<png_byte> start1 = frame("start1");
    EXPECT_GT(near(start1, 130, 78, 540, 102, kBand), 6000) << "week 1's board";
    EXPECT_GT(near(start1, 115, 113, 150, 183, kCircle), 30) << "the circle on week 1";
    EXPECT_LT(near(start1, 152, 113, 188, 183, kCircle), 5);

    // The first capture with the tally finished (its badge and the arrow landed), else the last.
    const std::vector<png_byte> end1 = firstShowing("end1_", kTallyShots, [&](const std::vector<png_byte>& f) {
        return PixelsNear(f, 160, 190, 280, 295, 120, 200, 120) > 2000 && near(f, 100, 170, 200, 220, kArrow) > 200;
    });
    EXPECT_GT(near(end1, 130, 135, 320, 170, kInk), 200) << "\"You made it!\"";
    EXPECT_GT(PixelsNear(end1, 160, 190, 280, 295, 120, 200, 120), 2000) << "the goal's badge";
    EXPECT_GT(near(end1, 310, 215, 430, 270, kInk), 150) << "the expert goal's number";
    EXPECT_GT(near(end1, 465, 215, 590, 280, kInk), 250) << "the takings' number";
    EXPECT_GT(near(end1, 400, 120, 660, 340, kDollar), 400) << "the dollar signs";
    EXPECT_GT(near(end1, 100, 170, 200, 220, kArrow), 200) << "the arrow";

    // The first capture with the eraser on the board, else the last.
    const std::vector<png_byte> wipe = firstShowing("wipe", kWipeShots, [&](const std::vector<png_byte>& f) {
        return near(f, 40, 60, 740, 520, kEraser) > 1000 && PixelsChanged(end1, f, 40, 60, 740, 520) > 5000;
    });
    EXPECT_GT(near(wipe, 40, 60, 740, 520, kEraser), 1000) << "the eraser crosses the board";
    EXPECT_GT(PixelsChanged(end1, wipe, 40, 60, 740, 520), 5000) << "part of the board is wiped";

    const std::vector<png_byte> start2 = frame("start2");
    EXPECT_GT(near(start2, 115, 113, 150, 183, kCheck), 40) << "week 1 checked";
    EXPECT_GT(PixelsNear(start2, 115, 113, 150, 183, 0, 0, 0), 60) << "week 1's takings, \"60\"";
    EXPECT_LT(near(start2, 115, 113, 150, 183, kCircle), 5) << "the circle moved on";
    EXPECT_GT(near(start2, 152, 113, 188, 183, kCircle), 100) << "the circle on week 2";
    EXPECT_GT(PixelsChanged(start1, start2, 130, 78, 540, 102), 300) << "week 2's title";

    const std::vector<png_byte> shopping = frame("shopping"), day2 = frame("day2");
    EXPECT_LT(near(shopping, 130, 78, 540, 102, kBand), 100) << "the board closed";
    EXPECT_GT(PixelsNear(shopping, 665, 10, 775, 40, 178, 70, 87), 300) << "the shop's tutorial and its skip button";
    EXPECT_GT(PixelsChanged(shopping, day2, 665, 10, 775, 40), 2000) << "skipped, continued: the shop closed";
    EXPECT_GT(PixelsNear(day2, 650, 20, 700, 70, 158, 218, 210), 400) << "week 2's shop with its goal";

    // The adoption board's three difficulty panels.
    int panelsShown = 0;
    for (int i = 0; i < 15 && panelsShown < 3; ++i) {
        const std::vector<png_byte> panels = frame(("panels" + std::to_string(i)).c_str());
        panelsShown = 0;
        for (const int left : {190, 340, 490})
            panelsShown += PixelsNear(panels, left, 200, left + 120, 370, 190, 219, 201) > 4000;
    }
    EXPECT_EQ(panelsShown, 3) << "easy, medium and hard";

    // The week reached, week 1's takings and 51 weeks unplayed, in the file the registry names.
    BeginPlayerFolder(folder);
    std::string text;
    {
        UserMap users;
        const TString stem = users.GetStem("Ann");
        EXPECT_FALSE(stem.IsEmpty());
        if (TFile* file = FileOpen(TString::Format("user:%s.dat", stem.CStr()).CStr(), kFileReadText)) {
            for (int c = FileGetc(file); c >= 0; c = FileGetc(file))
                text += char(c);
            FileClose(file);
        }
    }
    EndPlayerFolder();
    std::istringstream player(text);
    std::vector<std::string> words;
    for (std::string word; player >> word;)
        words.push_back(word);
    std::vector<std::string> expected = {"ver030", "1", "60"};
    expected.resize(54, "0");
    EXPECT_EQ(words, expected) << text;
}
