// The software cursor over the headless display: background saved and restored, the colour
// key, clipping at the edges, a lost device, the cursor mutex shared with the cursor thread,
// and the system cursor of a window.
#include "engine/graphics/mouse_cursor.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/graphics_link.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"
#include "platform/display/presenter.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace tw::platform;

namespace {

constexpr int kWidth = 200, kHeight = 150;

// A display the test drives, given to its own cursor only: two surfaces of the renderer's device,
// a system mouse it moves, and the scripted shell's clock and activity.
struct FakeDisplay : TestDisplayHost {
    std::shared_ptr<DisplayDevice> device;
    std::shared_ptr<Surface> visible, drawing;
    bool windowed = false, flipDone = true;
    TPoint mouse{-1, -1};
    std::vector<uint32_t> systemCursor;
    TPoint systemHotSpot;
    bool systemShown = false;
    bool hasSystemCursor = true;  // false: headless, the cursor is drawn in a window too
    int frames = 0;

    FakeDisplay() { time = 1000; }
    float GetZoom() override { return 1.0f; }
    void ReportOutOfVideoMemory() override {}
    bool IsMoviePlaying() override { return false; }
    std::shared_ptr<DisplayDevice> GetDisplayDevice(TDXContext*) override { return device; }
    std::shared_ptr<Surface> GetVisibleSurface(TDXContext*) override { return visible; }
    std::shared_ptr<Surface> GetDrawingSurface(TDXContext*) override { return drawing; }
    bool IsWindowed(TDXContext*) override { return windowed; }
    bool IsFlipDone(TDXContext*) override { return flipDone; }
    TPoint GetScreenPosition(TDXContext*) override { return TPoint(0, 0); }
    TPoint GetDesktopSize(TDXContext*) override { return TPoint(kWidth, kHeight); }
    TPoint GetSystemMousePosition(TDXContext*) override { return mouse; }
    TRect GetScreenRect(TDXContext*) override { return TRect(0, 0, kWidth, kHeight); }
    void RequestRedraw(TDXContext*) override { ++invalidations; }
    bool CopyFrontToBack(TDXContext*) override {
        // A window's frames are drawn whole: nothing to copy.
        return windowed || Succeeded(drawing->BlitFast(0, 0, visible.get(), nullptr, kBlitWait));
    }
    bool SetSystemCursor(TDXContext*, const uint32_t* argb, int hotX, int hotY) override {
        if (!hasSystemCursor)
            return false;
        systemCursor.assign(argb ? argb : nullptr, argb ? argb + 32 * 32 : nullptr);
        systemHotSpot = TPoint(hotX, hotY);
        return argb != nullptr;
    }
    void ShowSystemCursor(TDXContext*, bool shown) override { systemShown = shown; }
    int GetPresentedFrameCount(TDXContext*) override { return frames; }
};

uint32_t Background(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x33u; }

void Paint(Surface& surface) {
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            surface.WriteArgb(x, y, Background(x, y));
}

// Pixels of the surface that differ from the background.
int CountChanged(Surface& surface) {
    int changed = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            changed += surface.ReadArgb(x, y) != Background(x, y);
    return changed;
}

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class MouseCursorTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(true));
        mDisplay = std::make_unique<FakeDisplay>();
        mFake = mDisplay.get();
        mFake->device = Renderer().GetDisplayDevice();
        for (std::shared_ptr<Surface>* s : {&mFake->visible, &mFake->drawing}) {
            SurfaceDesc desc;
            desc.width = kWidth;
            desc.height = kHeight;
            desc.format = PixelFormat::X8R8G8B8;
            ASSERT_TRUE(Succeeded(mFake->device->CreateSurface(desc, s)));
            Paint(**s);
        }
        mCursor = std::make_unique<TMouseCursor>(nullptr, mFake);
        // 4 x 4: the top row is magenta, transparent at alpha 0 and at alpha 255 alike.
        PngFixture f;
        f.width = f.height = 4;
        f.colourType = 6;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool magenta = y == 0;
                const uint8_t pixel[4] = {255, uint8_t(magenta ? 0 : 255), 255, uint8_t(magenta && x < 2 ? 0 : 255)};
                f.samples.insert(f.samples.end(), pixel, pixel + 4);
            }
        WriteFile("assets/cursor.png", MakePng(f));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        mTexture = TTexture::GetSimple("cursor.png");
        ASSERT_TRUE(mTexture);
    }
    void TearDown() override {
        mCursor.reset();
        mDisplay.reset();
        mTexture.reset();
        GraphicsTest::TearDown();
    }

    std::unique_ptr<FakeDisplay> mDisplay;
    FakeDisplay* mFake = nullptr;
    std::unique_ptr<TMouseCursor> mCursor;
    std::shared_ptr<TTexture> mTexture;
};

}  // namespace

TEST_F(MouseCursorTest, MovingRestoresTheBackgroundAndKeysOutMagenta) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    EXPECT_EQ(mCursor->GetColourKey(), 0x00FF00FFu) << "magenta in the cursor surface's own format";
    mFake->mouse = TPoint(50, 40);
    EXPECT_EQ(mCursor->UpdateCursor(50, 40, false).x, 50);
    Surface& visible = *mFake->visible;
    EXPECT_TRUE(mCursor->IsDrawn());
    EXPECT_EQ(visible.ReadArgb(50, 40), kWhite) << "the hot spot lies on the position";
    EXPECT_EQ(visible.ReadArgb(52, 42), kWhite);
    EXPECT_EQ(visible.ReadArgb(49, 39), Background(49, 39)) << "magenta with alpha 0 is keyed out";
    EXPECT_EQ(visible.ReadArgb(51, 39), Background(51, 39)) << "so is magenta with alpha 255";
    EXPECT_EQ(CountChanged(visible), 12);

    // Overlapping move: the old cursor must not end up in the saved background.
    mCursor->UpdateCursor(51, 41, false);
    EXPECT_EQ(visible.ReadArgb(49, 40), Background(49, 40)) << "the uncovered part is put back";
    EXPECT_EQ(visible.ReadArgb(53, 43), kWhite);
    EXPECT_EQ(CountChanged(visible), 12);
    mCursor->UpdateCursor(53, 44, false);
    mCursor->UpdateCursor(150, 100, false);
    EXPECT_EQ(CountChanged(visible), 12);

    mCursor->HideCursor();
    EXPECT_FALSE(mCursor->IsDrawn());
    EXPECT_EQ(CountChanged(visible), 0) << "hiding leaves the background as it was";
}

TEST_F(MouseCursorTest, EdgesClipOrWaitForTheNextFrame) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    // Crossing the desktop edge: the refresh leaves it to the next frame.
    mCursor->UpdateCursor(0, 0, false);
    EXPECT_GT(mFake->invalidations, 0);
    EXPECT_EQ(CountChanged(*mFake->visible), 0);

    // The frame draws it clipped into the drawing surface.
    for (const TPoint& at : {TPoint(0, 0), TPoint(kWidth - 1, kHeight - 1)}) {
        Paint(*mFake->drawing);
        mFake->mouse = at;
        mCursor->BeforePresent();
        EXPECT_EQ(mFake->drawing->ReadArgb(at.x, at.y), kWhite) << at.x;
        const int expected = at.x == 0 ? 3 * 3 : 2;  // what lies inside, less the keyed top row
        EXPECT_EQ(CountChanged(*mFake->drawing), expected) << at.x;
    }
    EXPECT_EQ(CountChanged(*mFake->visible), 0);
}

TEST_F(MouseCursorTest, SurvivesALostDevice) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    mCursor->UpdateCursor(50, 40, false);
    mFake->device->LoseSurfaces();
    mFake->time += 20;
    mCursor->UpdateCursor(60, 40, false);
    EXPECT_TRUE(mCursor->AreSurfacesLost());
    EXPECT_FALSE(mCursor->IsDrawn());
    EXPECT_EQ(mCursor->UpdateCursor(70, 40, false).x, 60) << "nothing is drawn while lost";

    ASSERT_TRUE(Succeeded(mFake->device->RestoreAllSurfaces()));
    mTexture->Restore();
    Paint(*mFake->drawing);
    mFake->mouse = TPoint(80, 60);
    mCursor->BeforePresent();
    EXPECT_FALSE(mCursor->AreSurfacesLost()) << "the next frame rebuilds the cursor surfaces";
    EXPECT_EQ(mFake->drawing->ReadArgb(80, 60), kWhite);
    EXPECT_EQ(CountChanged(*mFake->drawing), 12);
}

TEST_F(MouseCursorTest, CursorThreadGivesUpWhileTheMainThreadHoldsTheMutex) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    Paint(*mFake->visible);
    mFake->mouse = TPoint(90, 40);
    mFake->time += 100;

    std::atomic<bool> done{false};
    {
        std::lock_guard<std::recursive_timed_mutex> held(mCursor->GetMutex());
        std::thread cursorThread([&] {
            mCursor->UpdateCursor(-1, -1, false);
            done = true;
        });
        // The refresh returns on its own while the lock is still held here.
        const auto start = std::chrono::steady_clock::now();
        while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(done) << "the cursor thread waited for the lock";
        cursorThread.join();
        // The main thread re-enters the same mutex through nested cursor calls.
        mCursor->EraseCursorFromDrawingSurface();
    }
    EXPECT_EQ(CountChanged(*mFake->visible), 0) << "the busy refresh was skipped";

    std::thread cursorThread([&] { mCursor->UpdateCursor(-1, -1, false); });
    cursorThread.join();
    EXPECT_EQ(mFake->visible->ReadArgb(90, 40), kWhite) << "a free mutex lets the refresh draw";

    // A restore under the held mutex re-enters it to set the picture again.
    std::lock_guard<std::recursive_timed_mutex> held(mCursor->GetMutex());
    mFake->mouse = TPoint(120, 60);
    mCursor->RestoreMouseImage();
    EXPECT_EQ(mFake->visible->ReadArgb(120, 60), kWhite);
    EXPECT_EQ(mFake->visible->ReadArgb(90, 40), Background(90, 40));
}

TEST_F(MouseCursorTest, RefreshesAreThrottledAndFollowTheSystemMouse) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    EXPECT_EQ(mCursor->UpdateCursor(-1, -1, false).x, -1) << "no refresh before the position is known";
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    mFake->mouse = TPoint(100, 40);
    mFake->time += 5;
    mCursor->UpdateCursor(-1, -1, false);
    EXPECT_EQ(mFake->visible->ReadArgb(100, 40), Background(100, 40)) << "within 16 ms of the last draw";
    mFake->time += 16;
    EXPECT_EQ(mCursor->UpdateCursor(-1, -1, false).x, 100);
    EXPECT_EQ(mFake->visible->ReadArgb(100, 40), kWhite);
    EXPECT_EQ(mFake->visible->ReadArgb(50, 40), Background(50, 40));
}

TEST_F(MouseCursorTest, HidingAndShowingKeepsThePictureAndHotSpot) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 2, 3, false));
    mCursor->SetCursorVisible(false);
    EXPECT_FALSE(mCursor->GetCursorTexture());
    mCursor->SetCursorVisible(true);
    EXPECT_EQ(mCursor->GetCursorTexture(), mTexture);
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    EXPECT_EQ(mFake->visible->ReadArgb(48, 38), kWhite) << "hot spot (2, 3) still applies";
    EXPECT_EQ(mFake->visible->ReadArgb(47, 38), Background(47, 38));
}

TEST_F(MouseCursorTest, WindowUsesTheSystemCursor) {
    mFake->windowed = true;
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    ASSERT_EQ(mFake->systemCursor.size(), 32u * 32u);
    EXPECT_EQ(mFake->systemCursor[1 * 32 + 1], kWhite);
    EXPECT_EQ(mFake->systemCursor[0] >> 24, 0u) << "the system cursor keeps the picture's alpha";
    EXPECT_EQ(mFake->systemCursor[4] >> 24, 0u) << "outside the picture is clear";
    EXPECT_EQ(mFake->systemHotSpot.x, 1);
    EXPECT_TRUE(mFake->systemShown);
    EXPECT_TRUE(mCursor->HasSystemCursor());

    mFake->mouse = TPoint(70, 30);
    EXPECT_EQ(mCursor->UpdateCursor(-1, -1, false).x, 70);
    EXPECT_EQ(CountChanged(*mFake->visible), 0) << "nothing is drawn over a window";
    mCursor->ApplyCursor(false);
    EXPECT_FALSE(mFake->systemShown);

    ASSERT_TRUE(mCursor->SetMouseTexture(nullptr, 0, 0, false));
    EXPECT_TRUE(mFake->systemCursor.empty());
    EXPECT_FALSE(mCursor->HasSystemCursor());
}

// Alt+Enter either way: the first frame in the new mode shows the cursor that mode uses, the system
// one in a window and the drawn one in full screen; a hidden cursor stays hidden.
TEST_F(MouseCursorTest, TheCursorFollowsEverySwitchOfMode) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    EXPECT_FALSE(mFake->systemShown) << "full screen draws its own";
    mFake->mouse = TPoint(50, 40);

    mFake->windowed = true;
    mCursor->BeforePresent();
    EXPECT_TRUE(mFake->systemShown) << "the window's first frame shows the system cursor";
    EXPECT_EQ(CountChanged(*mFake->drawing), 0) << "and draws none";

    mFake->windowed = false;
    mCursor->BeforePresent();
    EXPECT_FALSE(mFake->systemShown);
    EXPECT_EQ(mFake->drawing->ReadArgb(50, 40), kWhite) << "full screen's first frame draws it";

    mFake->windowed = true;
    mCursor->UpdateCursor(60, 40, false);
    EXPECT_TRUE(mFake->systemShown) << "a mouse move shows it as well";
    mCursor->ApplyCursor(false);
    mFake->windowed = false;
    mCursor->BeforePresent();
    mFake->windowed = true;
    mCursor->BeforePresent();
    EXPECT_FALSE(mFake->systemShown) << "hidden stays hidden";
}

// Without a system cursor a window gets the drawn one with each frame; the window's copy of the
// frame keeps it, the drawing surface is clean again for the next frame.
TEST_F(MouseCursorTest, AWindowShowsTheCursorInTheFrameAndKeepsTheDrawingSurfaceClean) {
    mFake->windowed = true;
    mFake->hasSystemCursor = false;
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    EXPECT_EQ(CountChanged(*mFake->visible), 0) << "a window waits for the next frame";

    mCursor->BeforePresent();
    EXPECT_EQ(mFake->drawing->ReadArgb(50, 40), kWhite);
    ASSERT_TRUE(Succeeded(mFake->visible->BlitFast(0, 0, mFake->drawing.get(), nullptr, kBlitWait)));
    ++mFake->frames;
    mCursor->AfterPresent();
    EXPECT_EQ(CountChanged(*mFake->drawing), 0) << "the picture under the cursor is back";
    EXPECT_EQ(mFake->visible->ReadArgb(50, 40), kWhite);
    EXPECT_TRUE(mCursor->IsDrawn()) << "still on the shown picture";

    // A copy of the front is not needed in a window and leaves both surfaces alone.
    EXPECT_TRUE(mCursor->CopyFrontToBack());
    EXPECT_EQ(CountChanged(*mFake->drawing), 0);
    EXPECT_TRUE(mCursor->IsDrawn());
}

TEST_F(MouseCursorTest, ANewFrameTakesTheCursorAlong) {
    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    // A frame is shown: the picture under the cursor is new and holds no cursor.
    Paint(*mFake->visible);
    mFake->visible->WriteArgb(52, 42, 0xFF123456u);
    ++mFake->frames;
    mFake->time += 20;
    mCursor->UpdateCursor(-1, -1, false);
    EXPECT_EQ(mFake->visible->ReadArgb(50, 40), kWhite) << "drawn again at the same place";
    mCursor->UpdateCursor(100, 40, false);
    EXPECT_EQ(mFake->visible->ReadArgb(52, 42), 0xFF123456u) << "the new frame's picture is put back";
    EXPECT_EQ(CountChanged(*mFake->visible), 13);
}

// The link the shell drives, over the renderer's own full-screen display and its cursor.
TEST_F(MouseCursorTest, ShellCallsDrawTheCursorBetweenFrames) {
    TGraphicsLink link;
    EXPECT_EQ(link.RefreshCursor(), -1) << "no cursor set: the thread slows down";
    link.SetCursor(mTexture, 1, 1, false);
    TDXContext& context = *Renderer().GetContext();
    std::shared_ptr<Surface> visible = context.GetVisibleSurface();
    ASSERT_TRUE(visible);
    int x = 50, y = 40;
    link.MouseMoved(x, y);
    EXPECT_EQ(visible->ReadArgb(50, 40), kWhite) << "in full screen the mouse message draws at once";

    ASSERT_TRUE(Facade().BeginDraw(false));
    Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 1, 1));
    Facade().EndDraw(true);
    visible = context.GetVisibleSurface();
    EXPECT_EQ(visible->ReadArgb(50, 40), kWhite) << "the frame is shown with the cursor in it";
    EXPECT_EQ(visible->ReadArgb(49, 39), 0xFF0000FFu) << "magenta keyed out";

    // The mouse moves on while no frame is drawn: the cursor thread follows it.
    context.MouseMoved(90, 40);
    mHost->time += 20;
    int answer = -2;
    std::thread cursorThread([&] { answer = link.RefreshCursor(); });
    cursorThread.join();
    EXPECT_EQ(answer, 90);
    EXPECT_EQ(visible->ReadArgb(90, 40), kWhite) << "the cursor thread draws between frames";
    EXPECT_EQ(visible->ReadArgb(50, 40), 0xFF0000FFu) << "the frame's picture is put back";

    // The next frame starts from the shown picture without the cursor, which stays drawn.
    ASSERT_TRUE(Renderer().BeginDraw(true));
    EXPECT_EQ(context.GetDrawingSurface()->ReadArgb(90, 40), 0xFF0000FFu);
    EXPECT_EQ(visible->ReadArgb(90, 40), kWhite);
    EXPECT_TRUE(context.GetCursor().IsDrawn());
    Renderer().EndDraw(true);
    visible = context.GetVisibleSurface();
    EXPECT_EQ(visible->ReadArgb(90, 40), kWhite);
    EXPECT_EQ(visible->ReadArgb(50, 40), 0xFF0000FFu) << "no second cursor";
}

// Present holds the cursor mutex while the frame is shown: a cursor-thread refresh arriving then
// gives up instead of drawing into the frame or waiting for it.
TEST_F(MouseCursorTest, PresentAndTheCursorThreadShareOneMutex) {
    struct RefreshDuringPresent : Presenter {
        TGraphicsLink* link = nullptr;
        int answer = -2;
        std::chrono::steady_clock::duration waited{};
        void FramePresented(const Surface&) override {
            if (!link || answer != -2)
                return;
            const auto start = std::chrono::steady_clock::now();
            std::thread cursorThread([&] { answer = link->RefreshCursor(); });
            cursorThread.join();
            waited = std::chrono::steady_clock::now() - start;
        }
        void FrontChanged(const Surface&) override {}
        void CaptureNextFrame(const std::string&) override {}
    };
    TGraphicsLink link;
    TDXContext& context = *Renderer().GetContext();
    EXPECT_EQ(&context.GetCursorMutex(), &context.GetCursor().GetMutex());
    link.SetCursor(mTexture, 1, 1, false);
    int x = 50, y = 40;
    link.MouseMoved(x, y);

    auto presenter = std::make_shared<RefreshDuringPresent>();
    presenter->link = &link;
    const std::shared_ptr<Presenter> previous = DisplaySystem::Get().GetPresenter();
    DisplaySystem::Get().SetPresenter(presenter);
    context.MouseMoved(120, 80);
    mHost->time += 20;
    ASSERT_TRUE(Renderer().BeginDraw(true));
    Renderer().EndDraw(true);
    DisplaySystem::Get().SetPresenter(previous);

    EXPECT_EQ(presenter->answer, 0) << "the refresh found the mutex taken and skipped";
    EXPECT_LT(presenter->waited, std::chrono::seconds(1));
    const std::shared_ptr<Surface> visible = context.GetVisibleSurface();
    EXPECT_EQ(visible->ReadArgb(120, 80), kWhite) << "the frame carries the cursor at the new place";
    EXPECT_NE(visible->ReadArgb(50, 40), kWhite);

    // Once the frame is out the refresh runs again.
    context.MouseMoved(150, 90);
    mHost->time += 20;
    std::thread cursorThread([&] { presenter->answer = link.RefreshCursor(); });
    cursorThread.join();
    EXPECT_EQ(presenter->answer, 150);
    EXPECT_EQ(visible->ReadArgb(150, 90), kWhite);
    EXPECT_NE(visible->ReadArgb(120, 80), kWhite);
}

TEST_F(MouseCursorTest, EveryEarlyReturnReleasesTheMutex) {
    auto mutexFree = [&] {
        bool free = false;
        std::thread other([&] {
            if (mCursor->GetMutex().try_lock_for(std::chrono::milliseconds(1))) {
                free = true;
                mCursor->GetMutex().unlock();
            }
        });
        other.join();
        return free;
    };
    // Without a cursor surface the refresh returns early.
    EXPECT_EQ(mCursor->UpdateCursor(10, 10, true).x, 10);
    EXPECT_TRUE(mutexFree()) << "no cursor surface";

    ASSERT_TRUE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    mFake->flipDone = false;
    mFake->mouse = TPoint(50, 40);
    mCursor->UpdateCursor(50, 40, false);
    EXPECT_EQ(CountChanged(*mFake->visible), 0) << "a pending flip leaves drawing to the frame";
    EXPECT_TRUE(mutexFree()) << "flip pending";
    mFake->flipDone = true;

    mFake->device->LoseSurfaces();
    mCursor->UpdateCursor(60, 40, false);
    EXPECT_TRUE(mCursor->AreSurfacesLost());
    EXPECT_TRUE(mutexFree()) << "surface lost while drawing";
    ASSERT_TRUE(Succeeded(mFake->device->RestoreAllSurfaces()));

    // A texture whose surface is gone cannot become the cursor.
    std::shared_ptr<TTexture> released = TTexture::GetSimple("cursor.png?alpha");
    ASSERT_TRUE(released);
    released->ReleaseDeviceData();
    EXPECT_FALSE(mCursor->SetMouseTexture(released, 0, 0, false));
    EXPECT_TRUE(Logged("Cursor surface missing!"));
    EXPECT_TRUE(mutexFree()) << "cursor surface missing";

    // Copying the front fails when the surfaces are lost.
    mFake->device->LoseSurfaces();
    EXPECT_FALSE(mCursor->SetMouseTexture(mTexture, 1, 1, false));
    EXPECT_TRUE(mutexFree()) << "copy front to back failed";
}
