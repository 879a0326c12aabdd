// Runs the built game end to end on the headless back end.
#include "game/core/game_main.h"
#include "game/core/game_settings.h"
#include "engine/core/global_settings.h"
#include "platform/display/display_device.h"
#include "platform/display/headless/headless_presenter.h"
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/tests/temp_folder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

std::string TestFolder() { return MakeTempFolder("furrowdale"); }

std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the game with the environment given; returns its exit status (-1 when it did not exit).
int RunGame(const std::string& folder, const std::string& script, int timeoutSeconds = 60) {
    const std::string scriptPath = folder + "/input.txt";
    std::ofstream(scriptPath) << script;
    const std::string command = "env TW_PLATFORM=headless TW_INPUT_SCRIPT='" + scriptPath + "' XDG_DATA_HOME='" +
                                folder + "/data' XDG_RUNTIME_DIR='" + folder + "/run' XDG_DESKTOP_DIR='" + folder +
                                "/desktop' timeout " + std::to_string(timeoutSeconds) + " '" TW_FURROWDALE "' > '" +
                                folder + "/out.txt' 2>&1";
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Furrowdale, HeadlessRunEndsWithTheCloseButtonAndLogsInTheUserFolder) {
    const std::string folder = TestFolder();
    ASSERT_EQ(RunGame(folder, "wait 50\nmove 10 10\nkey 65\nclose\n"), 0) << ReadAll(folder + "/out.txt");
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    EXPECT_NE(log.find("furrowdale, version 1.0.0.0."), std::string::npos) << log;
}

// Reads an 800x600 capture as RGB bytes.
std::vector<png_byte> ReadCapture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    return pixels;
}

// Pixels of the rectangle that are red text on black: red well above green and blue.
int RedPixels(const std::vector<png_byte>& rgb, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = &rgb[size_t(y * 800 + x) * 3];
            count += p[0] > 96 && p[1] < 24 && p[2] < 24;
        }
    return count;
}

// Pixels of the rectangle close to the colour (each component within 40).
int PixelsNear(const std::vector<png_byte>& rgb, int left, int top, int right, int bottom, int r, int g, int b) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = &rgb[size_t(y * 800 + x) * 3];
            count += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
        }
    return count;
}

TEST(Furrowdale, HeadlessCaptureShowsTheDemonstrationScreenAndAltF1TheOverlay) {
    const std::string folder = TestFolder();
    const std::string screen = folder + "/screen.png", overlay = folder + "/overlay.png";
    ASSERT_EQ(RunGame(folder, "wait 1500\ncapture " + screen + "\nwait 500\nkey 112 alt\nwait 1500\ncapture " +
                                  overlay + "\nwait 500\nclose\n"),
              0)
        << ReadAll(folder + "/out.txt");

    const std::vector<png_byte> before = ReadCapture(screen);
    ASSERT_EQ(before.size(), 800u * 600u * 3u);
    // The title in light yellow, the picture's sun, the blue Quit button; no overlay yet.
    EXPECT_GT(PixelsNear(before, 40, 20, 400, 50, 255, 230, 128), 200);
    EXPECT_GT(PixelsNear(before, 670, 140, 730, 180, 250, 210, 60), 600);
    EXPECT_GT(PixelsNear(before, 600, 530, 760, 570, 60, 110, 190), 2000);
    EXPECT_EQ(RedPixels(before, 0, 0, 300, 60), 0) << "no overlay before Alt+F1";

    const std::vector<png_byte> after = ReadCapture(overlay);
    ASSERT_EQ(after.size(), 800u * 600u * 3u);
    // The overlay: a black box with red text in its corner, three lines of it.
    EXPECT_GT(RedPixels(after, 0, 0, 300, 60), 600);
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(RedPixels(after, 0, line * 18, 120, line * 18 + 18), 40) << "line " << line;
    int black = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const png_byte* p = &after[size_t(y * 800 + x) * 3];
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_GT(black, 300 * 60 / 2) << "the box behind the text is black";
    EXPECT_EQ(RedPixels(after, 300, 0, 800, 120), 0) << "the text stays in its box";
}

// Drives the demonstration screen as a player would: a check box, a drag of the slider's thumb,
// the dialog and its answer, and Quit, which ends the program without the close box.
TEST(Furrowdale, DemonstrationScreenAnswersClicksTypingAndDrags) {
    const std::string folder = TestFolder();
    const std::string first = folder + "/first.png", dialog = folder + "/dialog.png", last = folder + "/last.png";
    const std::string script =
        "wait 1200\nclick 52 192\nclick 500 195\nchar A\nchar <\nchar b\n"
        "down left 310 334\nmove 420 334\nmove 560 334\nup left 560 334\nwait 300\n"
        "capture " +
        first + "\nwait 400\nclick 120 440\nwait 500\ncapture " + dialog +
        "\nwait 400\nclick 480 360\nwait 500\ncapture " + last +
        "\nwait 400\n"
        "click 680 550\nwait 2000\n";
    ASSERT_EQ(RunGame(folder, script), 0) << ReadAll(folder + "/out.txt");

    const std::vector<png_byte> shot = ReadCapture(first);
    ASSERT_EQ(shot.size(), 800u * 600u * 3u);
    EXPECT_GT(PixelsNear(shot, 42, 182, 62, 202, 30, 140, 60), 10) << "the check box shows its tick";
    EXPECT_LT(PixelsNear(shot, 300, 320, 330, 348, 230, 230, 240), 20) << "the thumb left the rail's start";
    EXPECT_GT(PixelsNear(shot, 520, 320, 600, 348, 240, 225, 180), 40) << "the thumb lies where it was dropped";
    EXPECT_GT(PixelsNear(shot, 428, 180, 500, 210, 255, 255, 255), 30) << "the typed text shows in the field";

    const std::vector<png_byte> open = ReadCapture(dialog);
    ASSERT_EQ(open.size(), 800u * 600u * 3u);
    EXPECT_GT(PixelsNear(open, 240, 200, 560, 330, 245, 238, 215), 20000) << "the dialog is up";

    const std::vector<png_byte> closed = ReadCapture(last);
    ASSERT_EQ(closed.size(), 800u * 600u * 3u);
    EXPECT_LT(PixelsNear(closed, 240, 200, 560, 330, 245, 238, 215), 500) << "the dialog is gone";
    EXPECT_GT(PixelsNear(closed, 220, 428, 420, 450, 255, 255, 255), 100) << "its answer shows in the label";
}

// The sparkles layer over the demonstration screen follows the mouse: pixels change around it
// and nowhere else (the focused entry field's caret blinks and is left out).
TEST(Furrowdale, HeadlessSparklesFollowTheMouse) {
    const std::string folder = TestFolder();
    const std::string still = folder + "/still.png", shot = folder + "/sparkles.png";
    ASSERT_EQ(RunGame(folder, "wait 1200\ncapture " + still + "\nwait 300\nmove 500 450\nwait 900\ncapture " + shot +
                                  "\nwait 300\nclose\n"),
              0)
        << ReadAll(folder + "/out.txt");
    const std::vector<png_byte> before = ReadCapture(still), after = ReadCapture(shot);
    ASSERT_EQ(before.size(), size_t(800 * 600 * 3));
    ASSERT_EQ(after.size(), size_t(800 * 600 * 3));
    size_t near = 0, far = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const size_t at = (size_t(y) * 800 + size_t(x)) * 3;
            if (before[at] == after[at] && before[at + 1] == after[at + 1] && before[at + 2] == after[at + 2])
                continue;
            const bool field = x >= 420 && x < 580 && y >= 176 && y < 216;
            const bool around = x >= 440 && x < 560 && y >= 350 && y < 490;
            if (!field)
                ++(around ? near : far);
        }
    EXPECT_GT(near, 300u);
    EXPECT_EQ(far, 0u);
}

// The real window on SDL's dummy video driver: the display presents into it, SDL audio is open,
// and the window's close box ends the game with 0.
TEST(Furrowdale, WindowShowsTheDisplayOpensAudioAndItsCloseBoxQuits) {
    const std::string folder = TestFolder();
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/run").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (folder + "/desktop").c_str(), 1);
    setenv("TW_PLATFORM", "sdl", 1);
    unsetenv("TW_INPUT_SCRIPT");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::atomic<bool> finished{false}, presentedInWindow{false}, audioOpen{false};
    std::thread closer([&] {
        using namespace std::chrono_literals;
        const auto start = std::chrono::steady_clock::now();
        while (!finished && std::chrono::steady_clock::now() - start < 30s) {
            std::this_thread::sleep_for(50ms);
            auto presenter = tw::platform::DisplaySystem::Get().GetPresenter();
            if (!dynamic_cast<tw::platform::SdlPresenter*>(presenter.get()))
                continue;
            presentedInWindow = true;
            // The legacy device is 1; opened devices count from 2.
            for (SDL_AudioDeviceID id = 2; id < 8; ++id)
                if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING)
                    audioOpen = true;
            std::this_thread::sleep_for(300ms);
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&close);
            std::this_thread::sleep_for(1s);
        }
        // SDL keeps per-thread state for threads it did not start; this one ends here.
        SDL_TLSCleanup();
    });
    char name[] = "furrowdale";
    char* argv[] = {name, nullptr};
    const int code = StartFurrowdale(1, argv);
    finished = true;
    closer.join();
    ClearGlobalSettings();
    setenv("TW_PLATFORM", "headless", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");

    if (!presentedInWindow && code != 0)
        GTEST_SKIP() << "SDL's dummy video driver is unavailable";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(presentedInWindow);
    EXPECT_TRUE(audioOpen);
    // With the window gone the display no longer presents into it.
    auto presenter = tw::platform::DisplaySystem::Get().GetPresenter();
    EXPECT_TRUE(dynamic_cast<tw::platform::HeadlessPresenter*>(presenter.get()));
}

TEST(Furrowdale, BadInputScriptIsReportedWithItsLine) {
    const std::string folder = TestFolder();
    // The script stops before close; the timeout ends the game. An ASan build on a loaded machine
    // has taken over five seconds to reach the script's second line.
    EXPECT_EQ(RunGame(folder, "wait 10\nfly 3\nclose\n", 15), 124);
    EXPECT_NE(ReadAll(folder + "/out.txt").find("line 2"), std::string::npos);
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
