// The SDL presenter letterboxes the front surface into the window (SDL's dummy video driver).
#include "platform/display/sdl/sdl_presenter.h"
#include "platform/display/tests/display_test_support.h"
#include "platform/display/tests/window_pixel.h"
#include "platform/display/window_presentation.h"
#include "platform/window/sdl/sdl_window.h"
#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tw::platform::testing {
namespace {

// Drives the display system through a real SDL window on the dummy video driver and reads pixels
// back from it to see what was presented. The fixture test blits to a primary surface, then
// changes that surface from another thread and services the presenter by hand. The second test
// attaches a window and compares the reported desktop with SDL's own mode. Both work on the one
// process-wide DisplaySystem, so each puts its settings back before its window is destroyed.
class SdlPresenterTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // SDL reads this when its video subsystem starts, so it must be set before Create.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(mWindow.Create(WindowOptions{"test", 100, 100}));
    }
    void TearDown() override {
        // The presenter was built on mWindow, which is destroyed after TearDown; replacing it here
        // keeps the display system from holding it past that.
        DisplaySystem::Get().SetPresenter(std::make_shared<HeadlessPresenter>());
        DisplayFixture::TearDown();
    }
    SdlWindow mWindow;
};

TEST_F(SdlPresenterTest, FramesFillTheWindowKeepingTheirShape) {
    auto presenter = std::make_shared<SdlPresenter>(mWindow);
    SDL_Window* window = mWindow.GetSdlWindow();
    DisplaySystem::Get().SetPresenter(presenter);
    SurfaceDesc d;
    d.kind = SurfaceKind::Primary;
    d.width = 40;
    d.height = 20;
    std::shared_ptr<Surface> primary;
    ASSERT_EQ(mDevice->CreateSurface(d, &primary), DisplayResult::Ok);
    auto drawing = Make(SurfaceKind::Offscreen, 40, 20, PixelFormat::X8R8G8B8);
    drawing->ColorFill(nullptr, 0xFF0000);
    ASSERT_EQ(primary->Blit(nullptr, drawing.get(), nullptr, kBlitPresent), DisplayResult::Ok);
    EXPECT_EQ(WindowPixel(window, 50, 10), 0x000000u);  // bar above: 40 x 20 shows as 100 x 50
    // The scale is min(100/40, 100/20) = 2.5, leaving (100 - 50) / 2 = 25 rows of bar, so the
    // picture covers rows 25 to 74.
    EXPECT_EQ(WindowPixel(window, 0, 25), 0xFF0000u);
    EXPECT_EQ(WindowPixel(window, 99, 74), 0xFF0000u);
    EXPECT_EQ(WindowPixel(window, 50, 75), 0x000000u);

    // Another thread (the cursor) changes the front: shown at the next service call.
    std::thread([&] { primary->ColorFill(nullptr, 0x0000FF); }).join();
    // The thread has already been joined, so red here shows that the fill alone presents nothing.
    EXPECT_EQ(WindowPixel(window, 50, 50), 0xFF0000u);
    DisplaySystem::Get().ServicePresenter();
    EXPECT_EQ(WindowPixel(window, 50, 50), 0x0000FFu);
}

// A real window measures display set-up against the screen it lies on, not the stand-in's default.
TEST(SdlDesktop, AttachingAWindowReportsItsScreen) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("TW_PLATFORM", "sdl", 1);
    DisplaySystem::Get().TestControl().desktop = DesktopInfo{320, 200, 8};
    {
        SdlWindow window;
        ASSERT_TRUE(window.Create(WindowOptions{"test", 100, 100}));
        AttachDisplayToWindow(&window);
        SDL_DisplayMode mode;
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
        const DesktopInfo desktop = DisplaySystem::Get().GetDesktop();
        EXPECT_EQ(desktop.width, mode.w);
        EXPECT_EQ(desktop.height, mode.h);
        EXPECT_EQ(desktop.ColorCount(), -1) << "not palettised";
        // Detached while the window still exists, as it is destroyed at the end of this block.
        AttachDisplayToWindow(nullptr);
    }
    DisplaySystem::Get().ResetTestControl();
    setenv("TW_PLATFORM", "headless", 1);
}

}  // namespace
}  // namespace tw::platform::testing
