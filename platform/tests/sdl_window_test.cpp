// The SDL window's placement on SDL's dummy video driver: created at the desktop's corner, moved by
// its frame, and the monitor it lies on.
#include "platform/window/sdl/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tw::platform {
namespace {

class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(mWindow.Create(WindowOptions{"test", 480, 360}));
    }
    SdlWindow mWindow;
};

// A second start restores a minimised window before raising it where no window manager does that
// for it: minimised windows count whether the manager unmapped them (hidden too) or keeps them
// mapped; a window that is only hidden (never shown yet) is not minimised.
TEST(SdlWindowBringToFront, RestoresWhatIsMinimisedAndNothingElse) {
    const struct {
        uint32_t flags;
        bool restored;
        const char* what;
    } cases[] = {
        {SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN, true, "minimised and unmapped"},
        {SDL_WINDOW_MINIMIZED | SDL_WINDOW_SHOWN, true, "minimised, kept mapped"},
        {SDL_WINDOW_HIDDEN, false, "hidden, not minimised"},
        {SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP, false, "shown full screen"},
        {SDL_WINDOW_SHOWN, false, "shown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NeedsRestoring(c.flags), c.restored) << c.what;
}

TEST_F(SdlWindowTest, StartsAtTheCornerAndMovesByItsFrame) {
    const ScreenRect created = mWindow.GetFrameRect();
    EXPECT_EQ(created.left, 0);
    EXPECT_EQ(created.top, 0);
    EXPECT_EQ(created.right - created.left, 480);
    EXPECT_EQ(created.bottom - created.top, 360);

    mWindow.MoveFrameTo(112, 84);
    int x = -1, y = -1;
    mWindow.GetClientPosition(x, y);
    EXPECT_EQ(x, 112);
    EXPECT_EQ(y, 84);
    const ScreenRect moved = mWindow.GetFrameRect();
    EXPECT_EQ(moved.left, 112);
    EXPECT_EQ(moved.right - moved.left, 480) << "moving keeps the size";
}

TEST_F(SdlWindowTest, ReportsTheMonitorItLiesOn) {
    ScreenRect whole, work;
    ASSERT_TRUE(mWindow.GetMonitorArea(false, whole));
    ASSERT_TRUE(mWindow.GetMonitorArea(true, work));
    EXPECT_GT(whole.right - whole.left, 0);
    EXPECT_GT(whole.bottom - whole.top, 0);
    // The work area lies inside the monitor.
    EXPECT_GE(work.left, whole.left);
    EXPECT_GE(work.top, whole.top);
    EXPECT_LE(work.right, whole.right);
    EXPECT_LE(work.bottom, whole.bottom);
}

// Scaled full screen: an 800 x 600 picture fills a 1024 x 768 window, and the mouse reaches the
// game in the picture's pixels.
TEST_F(SdlWindowTest, MousePositionsArriveInThePicture) {
    mWindow.SetClientSize(800, 600);
    SDL_SetWindowSize(mWindow.GetSdlWindow(), 1024, 768);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 1023;
    motion.motion.y = 767;
    SDL_PushEvent(&motion);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 640;
    press.button.y = 480;
    SDL_PushEvent(&press);

    Message message;
    std::vector<Message> mouse;
    while (mWindow.TakeMessage(message))
        if (message.kind == MessageKind::MouseMove || message.kind == MessageKind::ButtonDown)
            mouse.push_back(message);
    ASSERT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse[0].x, 799);
    EXPECT_EQ(mouse[0].y, 599);
    EXPECT_EQ(mouse[1].x, 500);
    EXPECT_EQ(mouse[1].y, 375);
}

TEST(SdlWindowUncreated, KnowsNoPlaceAndNoMonitor) {
    SdlWindow window;
    ScreenRect area;
    EXPECT_FALSE(window.GetMonitorArea(false, area));
    const ScreenRect frame = window.GetFrameRect();
    EXPECT_EQ(frame.right - frame.left, 0);
    window.MoveFrameTo(10, 10);  // nothing to move, and no crash
}

}  // namespace
}  // namespace tw::platform
