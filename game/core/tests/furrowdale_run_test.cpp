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

std::string TestFolder()
{
    return MakeTempFolder("furrowdale");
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

// The picture's RGB bytes, rows from the top; empty when it cannot be read.
std::vector<png_byte> ReadRgb(const std::string& path, unsigned* width, unsigned* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = image.width;
    *height = image.height;
    return pixels;
}

} // namespace

TEST(Furrowdale, HeadlessRunEndsWithTheCloseButtonAndLogsInTheUserFolder)
{
    const std::string folder = TestFolder();
    ASSERT_EQ(RunGame(folder, "wait 50\nmove 10 10\nkey 65\nclose\n"), 0) << ReadAll(folder + "/out.txt");
    const std::string log = ReadAll(folder + "/data/Quillbrook/furrowdale/logfile.txt");
    EXPECT_NE(log.find("furrowdale, version 1.0.0.0."), std::string::npos) << log;
}

TEST(Furrowdale, HeadlessCaptureWritesTheCleared800x600Frame)
{
    const std::string folder = TestFolder();
    const std::string shot = folder + "/frame.png";
    ASSERT_EQ(RunGame(folder, "wait 1500\ncapture " + shot + "\nwait 1500\nclose\n"), 0) << ReadAll(folder + "/out.txt");

    unsigned width = 0, height = 0;
    const std::vector<png_byte> pixels = ReadRgb(shot, &width, &height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    ASSERT_FALSE(pixels.empty());
    // The mouse never came over the window: every pixel is the clear colour, black.
    size_t lit = 0;
    for (png_byte channel : pixels)
        lit += channel != 0;
    EXPECT_EQ(lit, 0u);
}

TEST(Furrowdale, HeadlessSparklesFollowTheMouse)
{
    const std::string folder = TestFolder();
    const std::string shot = folder + "/sparkles.png";
    ASSERT_EQ(RunGame(folder, "wait 300\nmove 500 350\nwait 900\ncapture " + shot + "\nwait 300\nclose\n"), 0)
        << ReadAll(folder + "/out.txt");
    unsigned width = 0, height = 0;
    const std::vector<png_byte> pixels = ReadRgb(shot, &width, &height);
    ASSERT_EQ(pixels.size(), size_t(800 * 600 * 3));
    // Lit pixels around the mouse (sparkles rise up to about 80 pixels), none far from it.
    size_t near = 0, far = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const png_byte* p = &pixels[(size_t(y) * width + x) * 3];
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            const bool around = x >= 440 && x < 560 && y >= 250 && y < 390;
            ++(around ? near : far);
        }
    EXPECT_GT(near, 300u);
    EXPECT_EQ(far, 0u);
    std::filesystem::remove_all(folder);
}

// The real window on SDL's dummy video driver: the display presents into it, SDL audio is open,
// and the window's close box ends the game with 0.
TEST(Furrowdale, WindowShowsTheDisplayOpensAudioAndItsCloseBoxQuits)
{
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

TEST(Furrowdale, BadInputScriptIsReportedWithItsLine)
{
    const std::string folder = TestFolder();
    // The script stops before close; timeout ends it (long enough for a start-up on a busy machine
    // in the sanitizer build).
    EXPECT_EQ(RunGame(folder, "wait 10\nfly 3\nclose\n", 5), 124);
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
