// The window system's demonstration screen, a fixture of these tests, run through the engine
// entry with the game's layers on the headless back end and driven by input scripts as a player
// would: clicks, typing, a drag, a dialog, sparkles at the pointer and the statistics overlay.
#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_main.h"
#include "engine/core/event.h"
#include "engine/core/global_settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_settings.h"
#include "game/core/startup/game_main.h"
#include "game/core/startup/tests/frame_checks.h"
#include "game/core/startup/tests/mouse_sparkles.h"
#include "platform/tests/headless_sandbox.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Named: the folder's tests are built as one unit, and the helpers' names are common ones.
namespace window_demo {

namespace fs = std::filesystem;

// The demonstration in an 800x600 window: every event goes to the window manager and the close
// box quits.
void DemoMain(TApplication* application, const char*) {
    application->SetDisplayMode(800, 600, false);
    TWindowManager* windowManager = TWindowManager::Get();
    ASSERT_NE(windowManager, nullptr);
    windowManager->RegisterWindowType("Slider", &TSlider::Create);
    windowManager->RegisterWindowType("Sparkles", &TMouseSparkles::Create);
    windowManager->GetScript()->DoLuaFile("scripts/demo.lua");
    TEvent event;
    application->GetNextEvent(&event);
    while (event.code != kEventQuit) {
        windowManager->HandleEvent(&event);
        if (event.code == kEventClose)
            application->Quit(0);
        application->GetNextEvent(&event);
    }
}

// The game's asset tree with the demonstration's scripts added: folders made afresh, files
// linked (the asset scan follows links to files, not to folders).
void MirrorAssets(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory())
            MirrorAssets(entry.path(), target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

class WindowDemo : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTempFolder("windowdemo");
        MirrorAssets(fs::path(TW_SOURCE_DIR) / "assets", fs::path(mFolder) / "tree/assets");
        MirrorAssets(fs::path(TW_TEST_DATA_DIR) / "demo", fs::path(mFolder) / "tree/assets");
        mOldFolder = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(mOldFolder);
        ClearGlobalSettings();
        SetEngineLayers(TEngineLayers());
    }

    // Runs the demonstration under the input script; answers the engine entry's code.
    int Run(const std::string& script) {
        const std::string scriptPath = mFolder + "/input.txt";
        std::ofstream(scriptPath) << script;
        UseHeadlessSandbox(mFolder);
        setenv("TW_INPUT_SCRIPT", scriptPath.c_str(), 1);
        ClearGlobalSettings();
        SetGameSettings();
        RegisterGameLayers();
        const std::string folder = "-wd=" + mFolder + "/tree";
        const char* const arguments[] = {"furrowdale", folder.c_str()};
        const int code = EngineMain(JoinArguments(2, arguments).CStr(), 1, DemoMain, false);
        unsetenv("TW_INPUT_SCRIPT");
        return code;
    }
    std::string Log() { return ReadAll(mFolder + "/data/Quillbrook/furrowdale/logfile.txt"); }

    std::string mFolder;
    fs::path mOldFolder;
};

TEST_F(WindowDemo, CaptureShowsTheScreenAndAltF1TheOverlay) {
    const std::string screen = mFolder + "/screen.png", overlay = mFolder + "/overlay.png";
    ASSERT_EQ(Run("wait 1500\ncapture " + screen + "\nwait 500\nkey 112 alt\nwait 1500\ncapture " + overlay +
                  "\nwait 500\nclose\n"),
              0)
        << Log();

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

// A check box, typing, a drag of the slider's thumb, the dialog and its answer, and Quit, which
// ends the program without the close box.
TEST_F(WindowDemo, AnswersClicksTypingAndDrags) {
    const std::string first = mFolder + "/first.png", dialog = mFolder + "/dialog.png", last = mFolder + "/last.png";
    const std::string script =
        "wait 1200\nclick 52 192\nclick 500 195\nchar A\nchar <\nchar b\n"
        "down left 310 334\nmove 420 334\nmove 560 334\nup left 560 334\nwait 300\n"
        "capture " +
        first + "\nwait 400\nclick 120 440\nwait 500\ncapture " + dialog + "\nwait 400\nclick 480 360\nwait 500\ncapture " +
        last + "\nwait 400\nclick 680 550\nwait 2000\n";
    ASSERT_EQ(Run(script), 0) << Log();

    const std::vector<png_byte> shot = ReadCapture(first);
    ASSERT_EQ(shot.size(), 800u * 600u * 3u);
    EXPECT_GT(PixelsNear(shot, 42, 182, 62, 202, 30, 140, 60), 10) << "the check box shows its tick";
    // The thumb at the rail's start shows about 290 such pixels; the sparkles trailing the pointer
    // from there can light a few dozen more for a while.
    EXPECT_LT(PixelsNear(shot, 300, 320, 330, 348, 230, 230, 240), 100) << "the thumb left the rail's start";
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

// The sparkles layer over the screen follows the mouse: pixels change around it and nowhere else
// (the focused entry field's caret blinks and is left out).
TEST_F(WindowDemo, SparklesFollowTheMouse) {
    const std::string still = mFolder + "/still.png", shot = mFolder + "/sparkles.png";
    ASSERT_EQ(Run("wait 1200\ncapture " + still + "\nwait 300\nmove 500 450\nwait 900\ncapture " + shot +
                  "\nwait 300\nclose\n"),
              0)
        << Log();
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

}  // namespace window_demo
