// A fresh display device, log, folders, asset manager and scripted shell for each graphics test,
// with helpers to open the display and read the log, message boxes and pixels.
#pragma once
#include "engine/core/asset_manager.h"
#include "engine/graphics/display_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRenderFacade;
class TRenderer;
namespace tw::platform {
class Surface;
class Window;
struct DisplayTestControl;
}  // namespace tw::platform

// The shell as a test scripts it: a clock that sleeping advances, and recorded boxes and exits.
class TestDisplayHost : public TDisplayHost {
public:
    bool active = true, shown = true, foreground = true, embedded = false, hasHost = false, hostedPq = false;
    uint32_t time = 100000;
    std::vector<std::string> boxes;  // "title|text"
    int exitCode = 0;
    bool exited = false;
    bool quitPosted = false;
    int restoreTaskRuns = 0;
    int invalidations = 0;
    bool resetPending = false;
    tw::platform::Window* window = nullptr;  // the main window, when a test gives one

    bool IsActive() override { return active; }
    bool IsShown() override { return shown; }
    bool IsMainWindowForeground() override { return foreground; }
    bool IsEmbedded() override { return embedded; }
    bool HasHost() override { return hasHost; }
    bool IsHostedPq() override { return hostedPq; }
    uint32_t GetTime() override { return time; }
    void Sleep(int ms) override { time += uint32_t(ms); }
    void RunRestoreTasks() override { ++restoreTaskRuns; }
    void InvalidateWindows() override { ++invalidations; }
    void SetResetPending() override { resetPending = true; }
    tw::platform::Window* GetMainWindow() override { return window; }
    void ShowMessageBox(const char* text, const char* title, int, bool) override {
        boxes.push_back(std::string(title) + "|" + text);
    }
    void ExitProcess(int code) override {
        exited = true;
        exitCode = code;
    }
    void PostQuit(int) override { quitPosted = true; }
};

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    tw::platform::DisplayTestControl& Control();
    // Creates the front end and sets the display; true when a device came up.
    bool OpenDisplay(bool fullScreen = false, int width = 800, int height = 600);
    TRenderer& Renderer();
    TRenderFacade& Facade();
    tw::platform::Surface& Drawing();
    uint32_t Pixel(int x, int y);  // ARGB of the drawing surface
    // One frame: the screen cleared to black, draw() inside a 2D pass, the frame presented.
    // False when the device would not begin the frame or the pass.
    bool DrawOverBlack(const std::function<void()>& draw);

    std::vector<std::string> LogLines();
    bool Logged(const std::string& text);
    int CountLogged(const std::string& text);

    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes);
    // Writes a file below the test's assets folder and makes it known to the file system.
    void WriteAsset(const std::string& name, const std::vector<uint8_t>& bytes);
    std::string ReadFile(const std::string& relative);

    TestDisplayHost* mHost = nullptr;
    std::string mRoot;
    std::string mOldFolder;
    std::unique_ptr<TAssetManager> mAssets;
};
