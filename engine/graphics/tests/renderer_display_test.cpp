// The renderer's display modes: windows on the desktop, full screen and their fallbacks.
#include "engine/core/safe_write.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"
#include "platform/window/headless/headless_window.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace tw::platform;

namespace {

// Searches inside each text, so a caller can give just the part that matters. With no boxes shown
// the answer is false.
bool HasBox(const std::vector<std::string>& boxes, const std::string& text) {
    for (const std::string& box : boxes)
        if (box.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

using RendererDisplay = GraphicsTest;

TEST_F(RendererDisplay, WindowOnALargerDesktop) {
    ASSERT_TRUE(OpenDisplay(false));
    EXPECT_FALSE(Renderer().IsFullScreen());
    EXPECT_TRUE(Renderer().GetContext()->IsWindowed());
    EXPECT_EQ(Drawing().Width(), 800);
    EXPECT_EQ(Drawing().Height(), 600);
    EXPECT_EQ(Drawing().FormatInfo().bitsPerPixel, 32);
    EXPECT_TRUE(mHost->boxes.empty());
    // Setting a display raises the host's reset flag, and the restore tasks have run by the time
    // OpenDisplay returns. Other tests clear the flag to find out whether the display was set
    // again.
    EXPECT_TRUE(mHost->resetPending);
    EXPECT_GE(mHost->restoreTaskRuns, 1);
}

// A window still at the desktop's corner, where it was created, is centred when the mode is set;
// one the player has moved stays, and full screen moves nothing.
TEST_F(RendererDisplay, WindowAtTheDesktopCornerIsCentredOnItsMonitor) {
    // x and y are the window's place before the display is set, the expected pair its place
    // afterwards.
    struct Case {
        int x, y;
        bool fullScreen;
        int expectedX, expectedY;
    };
    const Case cases[] = {
        {0, 0, false, 112, 84},  // (1024 - 800) / 2, (768 - 600) / 2
        {30, 40, false, 30, 40},
        {0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        HeadlessWindow window;
        // The window starts at 480x360, so the 800x600 checked below has to come from setting the
        // display.
        window.Create(WindowOptions{"Furrowdale", 480, 360});
        window.SetClientPosition(c.x, c.y);
        mHost->window = &window;
        ASSERT_TRUE(OpenDisplay(c.fullScreen));
        // Starting at -1 keeps a call that fills in nothing from passing as the corner (0, 0).
        int x = -1, y = -1, width = 0, height = 0;
        window.GetClientPosition(x, y);
        window.GetClientSize(width, height);
        EXPECT_EQ(x, c.expectedX) << c.x << "," << c.y << " " << c.fullScreen;
        EXPECT_EQ(y, c.expectedY) << c.x << "," << c.y << " " << c.fullScreen;
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
        EXPECT_TRUE(window.IsShown());
        if (!c.fullScreen) {
            EXPECT_EQ(Renderer().GetDisplayRect().left, c.expectedX) << "the display follows the window";
            EXPECT_EQ(Renderer().GetDisplayRect().top, c.expectedY);
        }
        // The facade goes while the window still exists, and the host's pointer is cleared because
        // the window is a local that ends with this pass. The next pass then opens its display
        // from the beginning.
        TRenderFacade::Destroy();
        mHost->window = nullptr;
    }
}

TEST_F(RendererDisplay, WindowAsLargeAsTheDesktopBecomesFullScreen) {
    // The desktop is exactly as large as the display asked for, and equal size already counts as
    // too small for a window. The request below is for a window, so full screen is the renderer's
    // own decision.
    Control().desktop.width = 800;
    Control().desktop.height = 600;
    ASSERT_TRUE(OpenDisplay(false));
    EXPECT_TRUE(Logged("SetDisplay Forcing Fullscreen (SMALL)"));
    EXPECT_TRUE(Renderer().IsFullScreen());
    EXPECT_FALSE(Renderer().GetContext()->IsWindowed());
    EXPECT_TRUE(Logged("Created screen at 32 bpp."));
}

TEST_F(RendererDisplay, SameModeWithoutForceChangesNothing) {
    ASSERT_TRUE(OpenDisplay(false));
    tw::platform::Surface* before = &Drawing();
    // The first OpenDisplay raised this flag, so it has to be lowered for the next check to tell
    // anything about the second call.
    mHost->resetPending = false;
    Renderer().SetDisplay(800, 600, false, false, false, false);
    EXPECT_FALSE(mHost->resetPending) << "no asset was released";
    EXPECT_EQ(&Drawing(), before);
}

TEST_F(RendererDisplay, SecondSetDisplayWhileOneRunsOnlyWaits) {
    ASSERT_TRUE(OpenDisplay(false));
    // The guard is raised by hand to stand for a call that is still running, as when setting the
    // display leads back into SetDisplay.
    Renderer().GetPlatformData().mInSetDisplay = true;
    const uint32_t before = mHost->time;
    Renderer().SetDisplay(640, 480, true, true, false, false);
    // The wait shows on the host's clock. After it the call returns without taking up the 640x480
    // full screen mode it was given, and without lowering a guard it did not raise.
    EXPECT_EQ(mHost->time - before, 50u);
    EXPECT_FALSE(Renderer().IsFullScreen());
    EXPECT_EQ(Drawing().Width(), 800);
    EXPECT_TRUE(Renderer().GetPlatformData().mInSetDisplay) << "the running call owns the guard";
}

TEST_F(RendererDisplay, SixteenColourDesktopEndsTheProgram) {
    Control().desktop.bitsPerPixel = 4;
    // The test host only records an exit and its code, so control comes back here and the checks
    // can run.
    OpenDisplay(false);
    EXPECT_TRUE(Logged("SetDisplay Forcing Fullscreen (PALLETTED)"));
    EXPECT_TRUE(HasBox(mHost->boxes, "DirectX requires that you have your screen set to 256 color mode"));
    EXPECT_TRUE(mHost->exited);
    EXPECT_EQ(mHost->exitCode, -1);
}

TEST_F(RendererDisplay, PalettedWindowFallsBackToFullScreenThenGivesUp) {
    // The device reports a palettised desktop at device creation, then full screen fails too.
    Control().createRenderDeviceResults = {DisplayResult::NoPaletteAttached, DisplayResult::Failed};
    EXPECT_FALSE(OpenDisplay(false));
    // Asserted before boxes[0] is read. The notice about the switch to full screen must be the
    // first box, while the final failure may come in any later one.
    ASSERT_GE(mHost->boxes.size(), 2u);
    EXPECT_NE(mHost->boxes[0].find("Cannot run in 256 color mode or lower in a window. Switching to full screen."),
              std::string::npos);
    EXPECT_TRUE(Logged("ERROR FALLBACK FAILED"));
    EXPECT_TRUE(HasBox(mHost->boxes, "Failed to initialize window. Please try running the game again."));
    // The program is ended by a posted quit and the fatal mark here, unlike on the 16 colour
    // desktop above, where the host's exit is called.
    EXPECT_TRUE(mHost->quitPosted);
    EXPECT_TRUE(Renderer().GetPlatformData().mFatal);
}

TEST_F(RendererDisplay, FailedFullScreenFallsBackToAWindow) {
    // One queued failure is enough to refuse full screen. OpenDisplay still returns true, because
    // a window was opened in its place.
    Control().setModeResults = {DisplayResult::Failed};
    ASSERT_TRUE(OpenDisplay(true));
    EXPECT_TRUE(Logged("Failed to create screen at 32 bpp."));
    EXPECT_TRUE(Logged("Failed to create a DirectDraw device after trying all GUIDs"));
    // Exactly two boxes in this order: first that the display is not compatible, then that full
    // screen failed. The window that follows adds none.
    ASSERT_EQ(mHost->boxes.size(), 2u);
    EXPECT_NE(mHost->boxes[0].find("Sorry, but this product isn't compatible with your display."), std::string::npos);
    EXPECT_NE(mHost->boxes[1].find("Failed to initialize full screen mode. Your video card is not supported."),
              std::string::npos);
    EXPECT_FALSE(Renderer().IsFullScreen());
    EXPECT_FALSE(Renderer().GetPlatformData().mFallbackTried) << "the fallback worked";
}

// A window that nothing makes full screen, as on an X server without a window manager.
class WindowWithoutFullScreen : public HeadlessWindow {
public:
    // Switching on gives false without reaching the base class, so the window stays as it was;
    // switching off is passed on and works as usual.
    bool SetFullscreen(bool on) override { return !on && HeadlessWindow::SetFullscreen(false); }
};

// The display takes the mode the window really shows. Refused full screen, the game runs in a
// window centred on the desktop, at the start and on Alt+Enter alike; where no window fits on the
// desktop the display stays full screen (the window is then as large as the screen anyway).
TEST_F(RendererDisplay, FullScreenTheWindowRefusesRunsInAWindow) {
    struct Case {
        int desktopWidth, desktopHeight;
        bool fullScreen;
    };
    // An 800x600 window does not fit on the first desktop, so the display counts as full screen
    // despite the refusal. On the second it fits and the display becomes windowed. Both passes ask
    // for full screen.
    for (const Case c : {Case{800, 600, true}, Case{1024, 768, false}}) {
        Control().desktop.width = c.desktopWidth;
        Control().desktop.height = c.desktopHeight;
        WindowWithoutFullScreen window;
        window.Create(WindowOptions{"Furrowdale", 480, 360});
        mHost->window = &window;
        ASSERT_TRUE(OpenDisplay(true)) << c.desktopWidth;
        EXPECT_EQ(Renderer().IsFullScreen(), c.fullScreen) << c.desktopWidth;
        EXPECT_EQ(Renderer().GetContext()->IsWindowed(), !c.fullScreen) << c.desktopWidth;
        // Compared in both directions: the line has to appear when the game ends up in a window
        // and be absent when it stays full screen.
        EXPECT_EQ(Logged("SetDisplay: the window cannot go full screen, running in a window"), !c.fullScreen);
        EXPECT_TRUE(window.IsShown());
        if (!c.fullScreen) {
            int x = -1, y = -1;
            window.GetClientPosition(x, y);
            EXPECT_EQ(x, 112);
            EXPECT_EQ(y, 84);
            EXPECT_FALSE(Renderer().SetFullScreen(true)) << "Alt+Enter: the switch did not happen";
            EXPECT_FALSE(Renderer().IsFullScreen());
            EXPECT_TRUE(Renderer().GetContext()->IsWindowed());
            // A refused switch must leave a display that can still draw, not one waiting for a
            // restore.
            EXPECT_TRUE(Renderer().IsDeviceReady());
        }
        EXPECT_TRUE(mHost->boxes.empty());
        TRenderFacade::Destroy();
        mHost->window = nullptr;
    }
}

TEST_F(RendererDisplay, FullScreenTriesSecondaryDisplays) {
    Control().adapterCount = 2;
    // Adapter 0 fails and adapter 1 works, so full screen moves on to the second one. No box
    // appears, since the search as a whole succeeded.
    Control().failingAdapters = {0};
    ASSERT_TRUE(OpenDisplay(true));
    EXPECT_TRUE(Renderer().IsFullScreen());
    EXPECT_EQ(Renderer().GetDisplayDevice()->AdapterIndex(), 1);
    EXPECT_TRUE(mHost->boxes.empty());
}

TEST_F(RendererDisplay, FailureInTheBackgroundMarksTheDeviceBroken) {
    // The same kind of failure in the foreground brings up boxes and a fallback. In the background
    // the player is shown nothing: the device is marked broken, the log says so and OpenDisplay
    // returns false.
    mHost->foreground = false;
    Control().createRenderDeviceResults = {DisplayResult::Failed};
    EXPECT_FALSE(OpenDisplay(false));
    EXPECT_TRUE(Logged("SetDisplay marking DirectX Broken: ACTIVE, BACKGROUND"));
    EXPECT_TRUE(mHost->boxes.empty());
}

TEST_F(RendererDisplay, DeviceWithSmallTexturesIsRefused) {
    // 512 is below the 1024 the context requires in each direction, so the device is refused while
    // the context is created and not later, when a large texture is loaded.
    Control().renderDevices[0].maxTextureWidth = 512;
    Control().renderDevices[0].maxTextureHeight = 512;
    mHost->foreground = false;
    EXPECT_FALSE(OpenDisplay(false));
    EXPECT_TRUE(Logged("TDXContext::Create - context does not support 1024x1024 textures! Failing!"));
}

TEST_F(RendererDisplay, SoftwareOnlyDeviceIsRefused) {
    // The rest of the device description stays as it was, so this one capability decides the
    // refusal.
    Control().renderDevices[0].hardwareRasterisation = false;
    mHost->foreground = false;
    EXPECT_FALSE(OpenDisplay(false));
    EXPECT_TRUE(Logged("TDXContext::Create failed! Could not find a hardware renderer."));
}

TEST_F(RendererDisplay, FullScreenWithLittleVideoMemoryUsesSixteenBits) {
    // 12u << 20 is 12 * 1048576 = 12582912 bytes. That is too little for 32 bits, which full
    // screen otherwise uses, so the 16 bit mode is chosen and no error is reported.
    Control().videoMemory = 12u << 20;
    ASSERT_TRUE(OpenDisplay(true));
    EXPECT_EQ(Drawing().FormatInfo().bitsPerPixel, 16);
    EXPECT_TRUE(Logged("Created screen at 16 bpp."));
}

TEST_F(RendererDisplay, SquareOnlyCapabilityReachesTheTextureLoader) {
    // A limit of 8 on the aspect ratio is enough for the facade to ask for square textures.
    Control().renderDevices[0].maxTextureAspectRatio = 8;
    ASSERT_TRUE(OpenDisplay(false));
    EXPECT_TRUE(Facade().RequiresSquareTextures());
}

TEST_F(RendererDisplay, OutOfVideoMemorySwitchesToSixteenBitsAndIsRemembered) {
    ASSERT_TRUE(OpenDisplay(false));
    // This call only marks the device as not ready and saves the setting. The display itself is
    // rebuilt later by Restore, so the saved file is read before that.
    Renderer().OutOfVideoMemory();
    EXPECT_TRUE(Logged("OutOfVideoMemory triggered!"));
    EXPECT_FALSE(Renderer().IsDeviceReady());
    const std::string saved = ReadFile("common/display.xml");
    EXPECT_NE(saved.find("Settings"), std::string::npos);
    EXPECT_NE(saved.find("LowMemoryVideo=\"1\""), std::string::npos);

    Renderer().Restore();
    EXPECT_EQ(mHost->boxes.size(), 1u);
    EXPECT_TRUE(HasBox(mHost->boxes, "Reconfiguring|Your video card doesn't have enough memory"));
    EXPECT_TRUE(Logged("SetDisplay Forcing Fullscreen (MEMORY)"));
    // Asserted before the drawing surface is used, which needs a display that was set up again.
    ASSERT_TRUE(Renderer().IsDeviceReady());
    EXPECT_EQ(Drawing().FormatInfo().bitsPerPixel, 16);
    EXPECT_FALSE(Renderer().SetFullScreen(false)) << "no window in the low-memory setting";

    Renderer().Restore();  // the box is shown once
    EXPECT_EQ(mHost->boxes.size(), 1u);

    // The next run reads the setting back.
    TRenderFacade::Destroy();
    // Destroying the facade drops the state held in memory. The line must still be absent here, so
    // that its appearance after Get proves that the new renderer read the setting from the saved
    // file.
    EXPECT_FALSE(Logged("Low memory video card setting enabled!"));
    TRenderFacade::Get();
    EXPECT_TRUE(Logged("Low memory video card setting enabled!"));
    EXPECT_TRUE(Renderer().IsLowVideoMemory());
}

// The setting is written beside the old file and renamed over it: a crash never leaves it cut.
TEST_F(RendererDisplay, TheLowMemorySettingReplacesItsFileWhole) {
    ASSERT_TRUE(OpenDisplay(false));
    std::vector<std::string> renamed;
    // The observer is told the name and path of each step of a save; only the renames are kept,
    // since they are the moment the new file takes the old one's place.
    SetSaveStepObserver([&](const char* step, const std::string& path) {
        if (std::string(step) == "rename")
            renamed.push_back(path);
    });
    Renderer().OutOfVideoMemory();
    // The observer refers to the local vector, so it is removed before that vector goes out of
    // scope.
    SetSaveStepObserver(nullptr);
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(std::filesystem::path(renamed[0]).filename(), "display.xml");
    EXPECT_NE(ReadFile("common/display.xml").find("LowMemoryVideo=\"1\""), std::string::npos);
}

TEST_F(RendererDisplay, DeviceCallsOutOfVideoMemoryReachTheApplication) {
    // Counts the reports and passes them on to TDisplayHost, so the renderer still enters its
    // low-memory state; without that call the later checks on the state would fail.
    struct CountingHost : TestDisplayHost {
        int reports = 0;
        void ReportOutOfVideoMemory() override {
            ++reports;
            TDisplayHost::ReportOutOfVideoMemory();
        }
    };
    auto counting = std::make_unique<CountingHost>();
    // The plain pointer is taken before the host is moved away, since the unique_ptr is empty
    // afterwards. mHost must follow too, because the fixture's own host has just been replaced.
    CountingHost* host = counting.get();
    SetDisplayHost(std::move(counting));
    mHost = host;
    ASSERT_TRUE(OpenDisplay(false));

    ASSERT_TRUE(Facade().BeginDraw(false));
    // Queued after BeginDraw and right before the frame's one draw call, so that it is
    // DrawVertices that gets this result.
    Control().drawResults = {DisplayResult::OutOfVideoMemory};
    TLitVertex quad[3] = {};
    Facade().Begin2d();
    Facade().DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(quad, 3));
    Facade().End2d();
    Facade().EndDraw(true);
    EXPECT_EQ(host->reports, 1);
    EXPECT_TRUE(Logged("DrawVertices out of video memory"));
    EXPECT_TRUE(Renderer().IsLowVideoMemory());

    // A texture that does not fit is reported too.
    Renderer().Restore();
    ASSERT_TRUE(Renderer().IsDeviceReady());
    // Queued only after Restore, whose own surfaces could otherwise use it up. The texture
    // creation then fails with null and brings the second report.
    Control().createSurfaceResults = {DisplayResult::OutOfVideoMemory};
    EXPECT_EQ(TTexture::Create(64, 64, true), nullptr);
    EXPECT_EQ(host->reports, 2);
}

TEST_F(RendererDisplay, RestoreBringsBackEveryLiveAsset) {
    ASSERT_TRUE(OpenDisplay(false));
    std::shared_ptr<TTexture> target = TTexture::Create(32, 32, true);
    ASSERT_TRUE(target);
    // RestoreSoonAfterADisplayChangeSetsTheDisplayAgain shows that a count of 2 frames is too
    // small and leads to SetDisplay. Three frames go past that, so this test is about a device
    // that has been working for a while.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().EndDraw(true);
    }
    const int tasksBefore = mHost->restoreTaskRuns;
    // Two separate steps: the surfaces are lost in the device, and SetBroken tells the renderer
    // that it is no longer ready.
    Renderer().GetDisplayDevice()->LoseSurfaces();
    Renderer().SetBroken();
    Renderer().Restore();
    EXPECT_TRUE(Renderer().IsDeviceReady());
    // Exactly one more run: the restore tasks must not be repeated within a single Restore.
    EXPECT_EQ(mHost->restoreTaskRuns, tasksBefore + 1);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(target->Lock(&pixels, &pitch)) << "the render target has a surface again";
    target->Unlock();
    EXPECT_TRUE(Facade().BeginDraw(false));
    Facade().EndDraw(true);
}

TEST_F(RendererDisplay, RestoreWaitsWhileInactiveInFullScreen) {
    ASSERT_TRUE(OpenDisplay(true));
    std::shared_ptr<TTexture> target = TTexture::Create(16, 16, false);
    ASSERT_TRUE(target);
    mHost->active = false;
    mHost->resetPending = false;
    const uint32_t before = mHost->time;
    Renderer().Restore();
    // Restore pauses 50 ms and returns, so a caller that tries again and again does not spin while
    // the player is in another program.
    EXPECT_EQ(mHost->time - before, 50u);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_TRUE(target->Lock(&pixels, &pitch)) << "nothing was released";
    target->Unlock();
}

TEST_F(RendererDisplay, RestoreSoonAfterADisplayChangeSetsTheDisplayAgain) {
    ASSERT_TRUE(OpenDisplay(false));
    // These two frames are the count of 2 in the message expected below. A device that fails so
    // soon after its display was set gets the display set again.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().EndDraw(true);
    }
    // Lowered because opening the display raised it; raised again, it shows that SetDisplay really
    // ran.
    mHost->resetPending = false;
    Renderer().SetBroken();
    Renderer().Restore();
    EXPECT_TRUE(Logged("TPlatformData::Restore: Working count too small (2). Calling SetDisplay()"));
    EXPECT_TRUE(mHost->resetPending) << "SetDisplay ran with force";
    EXPECT_TRUE(Renderer().IsDeviceReady());
}

TEST_F(RendererDisplay, RestoreAfterAModeChangeSetsTheDisplay) {
    ASSERT_TRUE(OpenDisplay(false));
    // One wrong-mode answer makes Restore set the display, after which the device is ready within
    // the same call.
    Control().testCooperativeResults = {DisplayResult::WrongMode};
    Renderer().SetBroken();
    Renderer().Restore();
    EXPECT_TRUE(Renderer().IsDeviceReady());

    // Here Restore cannot win the display, so it waits 100 ms on the host's clock and leaves the
    // device not ready for a later attempt.
    Control().testCooperativeResults = {DisplayResult::ExclusiveModeAlreadySet};
    Renderer().SetBroken();
    const uint32_t before = mHost->time;
    Renderer().Restore();
    EXPECT_FALSE(Renderer().IsDeviceReady()) << "another program holds the display";
    EXPECT_EQ(mHost->time - before, 100u);
}

TEST_F(RendererDisplay, ContextRefusesWhatCannotWork) {
    Control().desktop.width = 800;
    Control().desktop.height = 600;
    // The context is used on its own, without a renderer choosing the mode, so its own refusals
    // show directly.
    TDXContext context;
    EXPECT_FALSE(context.Create(false, 800, 600, 32, kContextDefault)) << "a window as large as the desktop";
    EXPECT_FALSE(context.GetDisplayDevice());
    // The same object is used again after a refused Create, and the same size that failed as a
    // window is accepted in full screen.
    EXPECT_TRUE(context.Create(true, 800, 600, 32, kContextDefault));
    EXPECT_TRUE(context.GetRenderDevice());
    context.ReleaseDevice();
    EXPECT_FALSE(context.GetRenderDevice());

    Control().desktop.bitsPerPixel = 4;
    // Full screen does not help with 4 bits per pixel. The context remembers the reason, so its
    // user can tell this refusal from the others.
    EXPECT_FALSE(context.Create(true, 800, 600, 32, kContextDefault));
    EXPECT_TRUE(context.IsPalettisedPrimary());
}
