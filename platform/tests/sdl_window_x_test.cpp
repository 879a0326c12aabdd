// The SDL window on a real X server of its own (Xvfb at 1024 x 768), bare and with openbox: a
// full-screen request no window manager carries out is refused and undone, or, made while hidden,
// never reported as reached; the size reported is the window's real one, not SDL's idea of it; a
// covered window is put back on top.
// Skipped where Xvfb (or, for its cases, openbox) is not installed.
#include "platform/tests/private_x_server.h"
#include "platform/window/sdl/sdl_window.h"
#include "platform/window/sdl/x11_activation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// SDL opens D-Bus with its X11 driver and leaves it open until a full SDL_Quit, which the window
// (ending only its video subsystem) does not make: D-Bus's buffers are no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace tw::platform {
namespace {

using testing_support::PollUntil;
using testing_support::PrivateXServer;
using testing_support::ScopedEnv;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kWindowWidth = 480, kWindowHeight = 360;

class SdlWindowOnX : public testing::Test {
protected:
    void Open(bool withManager) {
        const std::string why = mServer.Start(withManager);
        if (!why.empty())
            GTEST_SKIP() << why;
        mDisplay.emplace("DISPLAY", mServer.Display());
        mDriver.emplace("SDL_VIDEODRIVER", "x11");
        mWindow.emplace();
        ASSERT_TRUE(mWindow->Create(WindowOptions{"test", kWindowWidth, kWindowHeight}));
    }
    void ShowAndWait() {
        mWindow->Show(true);
        ASSERT_TRUE(PollUntil([&] { return mWindow->IsShown(); })) << "the window did not show";
    }
    bool HasSize(int width, int height) const {
        int w = 0, h = 0;
        mWindow->GetClientSize(w, h);
        return w == width && h == height;
    }
    uint32_t SdlFlags() const { return SDL_GetWindowFlags(mWindow->GetSdlWindow()); }

    PrivateXServer mServer{kScreenWidth, kScreenHeight};
    std::optional<ScopedEnv> mDisplay, mDriver;
    std::optional<SdlWindow> mWindow;  // closed before the server ends
};

class SdlWindowOnBareX : public SdlWindowOnX {
protected:
    void SetUp() override { Open(false); }
};

class SdlWindowUnderManager : public SdlWindowOnX {
protected:
    void SetUp() override { Open(true); }
};

// A shown window waits for a window manager that is not there: the request is refused, and taken
// back, so that SDL does not go on treating a window as full screen.
TEST_F(SdlWindowOnBareX, AShownWindowsFullScreenRequestIsRefusedAndUndone) {
    ShowAndWait();
    EXPECT_FALSE(mWindow->SetFullscreen(true));
    EXPECT_FALSE(mWindow->IsFullscreen());
    EXPECT_EQ(SdlFlags() & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "the request is taken back";
    EXPECT_TRUE(HasSize(kWindowWidth, kWindowHeight));
}

// Asked while hidden, the request is SDL's to carry out on showing, which with no window manager
// does not happen: SDL then believes the window covers the screen (its size and its flag), while
// the window keeps its own size on the screen.
TEST_F(SdlWindowOnBareX, AHiddenWindowsRequestNoOneCarriesOutIsNotReportedReached) {
    EXPECT_TRUE(mWindow->SetFullscreen(true)) << "a hidden window's request waits for it to show";
    ShowAndWait();
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(mWindow->GetSdlWindow(), &sdlWidth, &sdlHeight);
    EXPECT_FALSE(mWindow->IsFullscreen()) << "SDL's size " << sdlWidth << " x " << sdlHeight;
    int width = 0, height = 0;
    mWindow->GetClientSize(width, height);
    EXPECT_EQ(width, kWindowWidth);
    EXPECT_EQ(height, kWindowHeight);
}

// Kept in front while it holds the focus: a window shown over the game's is put back under it by
// a restack alone, which asks for no focus.
TEST_F(SdlWindowOnBareX, ACoveredWindowIsPutBackOnTop) {
    ShowAndWait();
    SDL_Window* other = SDL_CreateWindow("other", 100, 100, 200, 150, SDL_WINDOW_SHOWN);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(PollUntil([&] { return IsCoveredOnX(mWindow->GetSdlWindow()); })) << "the other window does not cover";
    mWindow->Raise();
    EXPECT_TRUE(PollUntil([&] { return !IsCoveredOnX(mWindow->GetSdlWindow()); })) << "still covered";
    EXPECT_TRUE(IsCoveredOnX(other)) << "the other window is now under the game's";
    SDL_DestroyWindow(other);
}

// With a window manager the request is carried out: reported reached once it is, at the screen's
// size, and undone on asking. A window manager slowed by a loaded machine may miss the wait, which
// refuses the request: it is then asked again.
TEST_F(SdlWindowUnderManager, FullScreenIsReachedAndLeft) {
    ShowAndWait();
    bool reached = false;
    PollUntil(
        [&] {
            reached = mWindow->SetFullscreen(true);
            if (reached) {
                EXPECT_TRUE(mWindow->IsFullscreen()) << "reported reached before it was";
                EXPECT_TRUE(HasSize(kScreenWidth, kScreenHeight));
            }
            return reached;
        },
        30);
    ASSERT_TRUE(reached) << "openbox did not make the window full screen";
    EXPECT_TRUE(mWindow->SetFullscreen(false));
    EXPECT_TRUE(PollUntil([&] { return !mWindow->IsFullscreen() && HasSize(kWindowWidth, kWindowHeight); }))
        << "the window is not back to its size";
}

}  // namespace
}  // namespace tw::platform
