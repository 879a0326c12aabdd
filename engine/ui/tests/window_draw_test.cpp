// Drawing on the headless display: frame pacing, the cleared screen, images and covering windows.
#include "engine/core/event.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"

#include <memory>

namespace {

class WindowDrawTest : public GraphicsTest {
protected:
    static inline uint32_t sNow = 1000;
    static uint32_t Now() { return sNow; }

    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay());
        mManager = std::make_unique<TWindowManager>();
        mManager->SetTimeSource(&Now);
        mScreen = new TScreen();
        mManager->SetRootWindow(mScreen);
        mScreen->SetSize(800, 600);
        sNow = 1000;
    }
    void TearDown() override {
        mManager.reset();
        GraphicsTest::TearDown();
    }
    void Send(int code, int x = 0, int y = 0) {
        TEvent event;
        event.code = code;
        event.x = x;
        event.y = y;
        mManager->HandleEvent(&event);
    }
    void Idle() { Send(kEventIdle); }
    // A solid texture of the given colour (ARGB).
    std::shared_ptr<TTexture> Solid(int width, int height, uint32_t argb) {
        std::shared_ptr<TTexture> texture = TTexture::Create(width, height, false);
        uint32_t* pixels = nullptr;
        int pitch = 0;
        EXPECT_TRUE(texture->Lock(&pixels, &pitch));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * pitch + x] = argb;
        texture->Unlock();
        return texture;
    }

    std::unique_ptr<TWindowManager> mManager;
    TScreen* mScreen = nullptr;
};

TEST_F(WindowDrawTest, FramesArePacedAndNeedARedrawRequest) {
    bool fast = true;
    mManager->SetFastPacingQuery([&] { return fast; });
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 1);
    Idle();  // nothing asked for a redraw
    EXPECT_EQ(mManager->GetFramesDrawn(), 1);

    mManager->Invalidate();
    sNow += 5;
    Idle();  // 5 ms after the last frame: too soon
    EXPECT_EQ(mManager->GetFramesDrawn(), 1);
    sNow += 7;
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 2);

    fast = false;  // in the background: one frame per 200 ms
    mManager->Invalidate();
    sNow += 199;
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 2);
    sNow += 1;
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 3);
}

TEST_F(WindowDrawTest, PacingSurvivesTheClockWrap) {
    sNow = 0xFFFFFFF0u;
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 1);
    mManager->Invalidate();
    sNow += 20;  // wrapped past zero, 20 ms later
    Idle();
    EXPECT_EQ(mManager->GetFramesDrawn(), 2);
}

TEST_F(WindowDrawTest, ImageScalesAndRotatesAQuarterTurnClockwise) {
    TImage* image = new TImage();
    mScreen->AddChild(image, false);
    image->MoveTo(100, 100);
    // Left half red, right half blue.
    std::shared_ptr<TTexture> texture = TTexture::Create(100, 50, false);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture->Lock(&pixels, &pitch));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[y * pitch + x] = x < 50 ? 0xFFFF0000u : 0xFF0000FFu;
    texture->Unlock();
    image->SetTexture(texture, 1.5f);
    EXPECT_EQ(image->GetWidth(), 150);
    EXPECT_EQ(image->GetHeight(), 75);
    image->SetRotated(true);
    EXPECT_EQ(image->GetWidth(), 75);
    EXPECT_EQ(image->GetHeight(), 150);
    Idle();
    // Turned clockwise, the picture's left half (red) is on top and its right half at the bottom.
    EXPECT_EQ(Pixel(100 + 37, 100 + 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(100 + 37, 100 + 130) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(WindowDrawTest, ModalsBelowAreDrawnUnlessTopOnlyOrCovered) {
    TImage* below = new TImage();
    mScreen->AddChild(below, false);
    below->SetTexture(Solid(32, 32, 0xFF00FF00u), 1.0f);
    TModalWindow* dialog = new TModalWindow();
    mManager->PushModal(dialog);
    mManager->SetTopModalOnly(true);
    Idle();
    EXPECT_NE(Pixel(10, 10) & 0xFFFFFF, 0x00FF00u);

    mManager->SetTopModalOnly(false);
    mManager->Invalidate();
    sNow += 20;
    Idle();
    EXPECT_EQ(Pixel(10, 10) & 0xFFFFFF, 0x00FF00u);

    // A window of the screen's size that is not loaded with alpha covers its modal window.
    TImage* cover = new TImage();
    dialog->AddChild(cover, false);
    cover->SetTexture(Solid(800, 600, 0xFF202020u), 1.0f);
    EXPECT_NE(dialog->GetFlags() & kWindowCovers, 0u);
    cover->SetSize(400, 300);
    EXPECT_EQ(dialog->GetFlags() & kWindowCovers, 0u);
}

// A script's FillRect reads an edge no int holds as a missing one: 0.
TEST_F(WindowDrawTest, ScriptFillRectReadsAnEdgeNoIntHoldsAsMissing) {
    mManager->SetScript(std::make_unique<TWindowScript>());
    mManager->GetScript()->DoLuaString("FillRect({0/0, 10, 50, 40}, {1, 0, 0, 1})");
    EXPECT_EQ(Pixel(0, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(49, 39) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(Pixel(50, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(Pixel(20, 40) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(CountLogged("TWindowScript::FillRect: "), 1);
}

TEST_F(WindowDrawTest, ButtonMaskAtDoubleScaleSamplesTheScaledPoint) {
    TButton* button = new TButton();
    mScreen->AddChild(button, false);
    button->SetSize(100, 40);
    std::shared_ptr<TTexture> mask = TTexture::Create(50, 20, false);
    ASSERT_TRUE(mask);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(mask->Lock(&pixels, &pitch));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            pixels[y * pitch + x] = (x == 30 && y == 15) ? 0xFF00FF00u : 0xFF101010u;
    mask->Unlock();
    button->SetMask(mask);
    Send(kEventMouseMove, 60, 30);  // samples mask pixel (30, 15): bright, a hit
    EXPECT_EQ(button->GetState(), kButtonHovered);
    Send(kEventMouseMove, 62, 30);  // pixel (31, 15) is dark: the pointer counts as gone
    EXPECT_EQ(button->GetState(), kButtonIdle);
    Send(kEventMouseDown, 62, 30);
    Send(kEventMouseUp, 62, 30);
    EXPECT_EQ(button->GetState(), kButtonIdle);
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
}

}  // namespace
