// The SDL window keeps its size, measured on its own events and after the requests that change it:
// a mouse event or a present asks the X server nothing, while clicks still land where the presenter
// draws the picture after a resize or a full-screen switch. On a private Xvfb (1024 x 768), bare
// and with openbox; skipped where they are not installed. With the display tests because it
// presents.
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/display/tests/display_test_support.h"
#include "platform/display/tests/window_pixel.h"
#include "platform/module/system_library.h"
#include "platform/tests/private_x_server.h"
#include "platform/window/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>
// Last: it brings in Xlib's macros.
#include <SDL_syswm.h>

// SDL opens D-Bus with its X11 driver and leaves it open until a full SDL_Quit, which the window
// (ending only its video subsystem) does not make: D-Bus's buffers are no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace tw::platform::testing {
namespace {

using tw::testing_support::PollUntil;
using tw::testing_support::PrivateXServer;
using tw::testing_support::ScopedEnv;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kPictureWidth = 480, kPictureHeight = 360;
constexpr uint32_t kRed = 0xFF0000;

using Point = std::pair<int, int>;

// Xlib, from the copy SDL loaded: the test counts the requests on SDL's own connection.
template <typename Function>
Function X11(const char* name) {
    static SystemLibrary library("libX11.so.6");
    return reinterpret_cast<Function>(library.Open() ? library.Find(name) : nullptr);
}

class SdlWindowSizeOnX : public DisplayFixture {
protected:
    void Open(bool withManager) {
        const std::string why = mServer.Start(withManager);
        if (!why.empty())
            GTEST_SKIP() << why;
        mDisplayVariable.emplace("DISPLAY", mServer.Display());
        mDriver.emplace("SDL_VIDEODRIVER", "x11");
        mWindow.emplace();
        ASSERT_TRUE(mWindow->Create(WindowOptions{"test", kPictureWidth, kPictureHeight}));
        mWindow->SetClientSize(kPictureWidth, kPictureHeight);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(mWindow->GetSdlWindow(), &info) && info.subsystem == SDL_SYSWM_X11);
        mX = info.info.x11.display;
        mXWindow = info.info.x11.window;
        mNextRequest = X11<decltype(&XNextRequest)>("XNextRequest");
        ASSERT_NE(mNextRequest, nullptr);

        mPresenter.emplace(*mWindow);
        mPicture = Make(SurfaceKind::Offscreen, kPictureWidth, kPictureHeight, PixelFormat::X8R8G8B8);
        ASSERT_EQ(mPicture->ColorFill(nullptr, kRed), DisplayResult::Ok);
        mWindow->Show(true);
        ASSERT_TRUE(PollUntil([&] { return mWindow->IsShown(); })) << "the window did not show";
        Drain();
    }
    void TearDown() override {
        mPresenter.reset();
        mWindow.reset();
        DisplayFixture::TearDown();
    }

    // The requests this process has sent the X server so far.
    unsigned long Requests() const { return mNextRequest(mX); }

    // Takes every waiting message; the mouse's, in the picture, go to `mouse`.
    void Drain(std::vector<Message>* mouse = nullptr) {
        Message message;
        while (mWindow->TakeMessage(message))
            if (mouse && (message.kind == MessageKind::MouseMove || message.kind == MessageKind::ButtonDown))
                mouse->push_back(message);
    }

    // Where in the picture the game gets a click at a window position.
    Point Click(int x, int y) {
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        press.button.state = SDL_PRESSED;
        press.button.x = x;
        press.button.y = y;
        SDL_PushEvent(&press);
        std::vector<Message> mouse;
        Drain(&mouse);
        // The real pointer may move the mouse too.
        Point at{-1, -1};
        for (const Message& message : mouse)
            if (message.kind == MessageKind::ButtonDown)
                at = Point{message.x, message.y};
        return at;
    }

    bool HasSize(int width, int height) const {
        int w = 0, h = 0;
        mWindow->GetClientSize(w, h);
        return w == width && h == height;
    }

    // A pixel of what the window shows, 0xRRGGBB.
    uint32_t Shown(int x, int y) const { return WindowPixel(mWindow->GetSdlWindow(), x, y); }

    PrivateXServer mServer{kScreenWidth, kScreenHeight};
    std::optional<ScopedEnv> mDisplayVariable, mDriver;
    std::optional<SdlWindow> mWindow;  // closed before the server ends
    std::optional<SdlPresenter> mPresenter;
    std::shared_ptr<Surface> mPicture;  // all red
    Display* mX = nullptr;
    ::Window mXWindow = 0;
    decltype(&XNextRequest) mNextRequest = nullptr;
};

class SdlWindowOnBareX : public SdlWindowSizeOnX {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Open(false);
    }
};

class SdlWindowUnderManager : public SdlWindowSizeOnX {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        Open(true);
    }
};

TEST_F(SdlWindowOnBareX, MouseEventsAndPresentsMakeNoRoundTrip) {
    constexpr int kEvents = 50;
    const unsigned long beforeMouse = Requests();
    for (int i = 0; i < kEvents; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = motion.motion.y = i;
        SDL_PushEvent(&motion);
    }
    std::vector<Message> mouse;
    Drain(&mouse);
    ASSERT_EQ(mouse.size(), size_t(kEvents));
    EXPECT_LE(Requests() - beforeMouse, 1u) << "for " << kEvents << " mouse events (one: SDL's screen-saver keep-alive)";

    // Against SDL's own update of the same window, which a present makes once.
    constexpr int kFrames = 10;
    mPresenter->FramePresented(*mPicture);  // SDL makes the window's framebuffer
    const unsigned long beforeUpdates = Requests();
    for (int i = 0; i < kFrames; ++i)
        SDL_UpdateWindowSurface(mWindow->GetSdlWindow());
    const unsigned long updates = Requests() - beforeUpdates;
    const unsigned long beforePresents = Requests();
    for (int i = 0; i < kFrames; ++i)
        mPresenter->FramePresented(*mPicture);
    EXPECT_EQ(Requests() - beforePresents, updates) << "for " << kFrames << " presents";
}

// Resized from outside (as a window manager or a tool would) to 960 x 480: the 4:3 picture shows
// 640 x 480 between bars 160 wide, and clicks map through the same place.
TEST_F(SdlWindowOnBareX, AResizeIsMeasuredOnItsEventAndClicksLandWhereThePictureShows) {
    const auto resize = X11<decltype(&XResizeWindow)>("XResizeWindow");
    const auto flush = X11<decltype(&XFlush)>("XFlush");
    ASSERT_TRUE(resize && flush);
    resize(mX, mXWindow, 960, 480);
    flush(mX);
    ASSERT_TRUE(PollUntil([&] {
        Drain();
        return HasSize(960, 480);
    })) << "the resize was not measured";

    mPresenter->FramePresented(*mPicture);
    EXPECT_EQ(Shown(159, 240), 0u);
    EXPECT_EQ(Shown(160, 0), kRed);
    EXPECT_EQ(Shown(799, 479), kRed);
    EXPECT_EQ(Shown(800, 240), 0u);
    EXPECT_EQ(Click(160, 0), Point(0, 0));
    EXPECT_EQ(Click(799, 479), Point(kPictureWidth - 1, kPictureHeight - 1));
}

// The size is right as soon as a request returns, before any of its events is taken: the picture
// fills the screen, and the window's own size comes back on leaving. A window manager slowed by a
// loaded machine may miss the wait, which refuses the request: it is then asked again.
TEST_F(SdlWindowUnderManager, TheSizeIsRightAsSoonAsAFullScreenRequestReturns) {
    ASSERT_TRUE(PollUntil([&] { return mWindow->SetFullscreen(true); }, 30)) << "openbox did not make it full screen";
    EXPECT_TRUE(HasSize(kScreenWidth, kScreenHeight));
    mPresenter->FramePresented(*mPicture);
    EXPECT_EQ(Shown(0, 0), kRed);
    EXPECT_EQ(Shown(kScreenWidth - 1, kScreenHeight - 1), kRed);
    EXPECT_EQ(Click(kScreenWidth - 1, kScreenHeight - 1), Point(kPictureWidth - 1, kPictureHeight - 1));

    ASSERT_TRUE(mWindow->SetFullscreen(false));
    EXPECT_TRUE(HasSize(kPictureWidth, kPictureHeight));
    EXPECT_EQ(Click(kPictureWidth - 1, kPictureHeight - 1), Point(kPictureWidth - 1, kPictureHeight - 1));
    EXPECT_TRUE(HasSize(kPictureWidth, kPictureHeight)) << "after the request's events";
}

}  // namespace
}  // namespace tw::platform::testing
