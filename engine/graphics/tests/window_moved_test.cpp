// A moved window: the display's rectangle follows it, and the cursor drawn at the old place is
// forgotten once, when the move is first noticed.
#include "engine/graphics/graphics_link.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/core/path_map.h"
#include "platform/window/headless/headless_window.h"

#include <string>

namespace {

// Checks how the display reacts when its window moves. The fixture opens a 320 x 240 windowed
// display on a headless window and loads a small cursor picture. The tests move the window with
// SetClientPosition, then look at the display rectangle, the result of CheckWindowMoved and
// whether the cursor still counts as drawn. Rectangles are compared as text, in the order left,
// top, right, bottom, so a mismatch shows all four numbers at once.
std::string Text(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class WindowMovedTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        mHost->window = &mWindow;
        ASSERT_TRUE(OpenDisplay(false, 320, 240));
        PngFixture f;
        f.width = f.height = 4;
        f.colourType = 6;
        // PNG colour type 6 is RGBA, so 4 x 4 pixels take 64 samples; 255 throughout gives an
        // opaque white square.
        f.samples.assign(4 * 4 * 4, 255);
        WriteFile("assets/cursor.png", MakePng(f));
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
        mTexture = TTexture::GetSimple("cursor.png");
        ASSERT_TRUE(mTexture);
    }
    void TearDown() override {
        // Without this the fixture's reference would last until the test object is destroyed,
        // after the base class has torn down.
        mTexture.reset();
        GraphicsTest::TearDown();
    }

    // Shows one frame, which takes the cursor along in a window.
    void ShowFrame() {
        ASSERT_TRUE(Renderer().BeginDraw(false));
        Renderer().EndDraw(true);
    }

    tw::platform::HeadlessWindow mWindow;
    std::shared_ptr<TTexture> mTexture;
};

}  // namespace

TEST_F(WindowMovedTest, TheDisplayRectangleFollowsTheWindow) {
    // (1024 - 320) / 2 = 352 and (768 - 240) / 2 = 264; adding the size gives 672 and 504.
    EXPECT_EQ(Text(Renderer().GetDisplayRect()), "352,264,672,504") << "centred on the 1024 x 768 desktop";
    mWindow.SetClientPosition(150, 90);
    EXPECT_EQ(Text(Renderer().GetDisplayRect()), "150,90,470,330");
}

TEST_F(WindowMovedTest, AMoveIsReportedOnceAndForgetsTheDrawnCursor) {
    TDXContext& context = *Renderer().GetContext();
    TGraphicsLink link;
    link.SetCursor(mTexture, 0, 0, false);
    int x = 40, y = 30;
    link.MouseMoved(x, y);
    ShowFrame();
    ASSERT_TRUE(context.GetCursor().IsDrawn());
    EXPECT_FALSE(Renderer().CheckWindowMoved()) << "the window has not moved";
    EXPECT_TRUE(context.GetCursor().IsDrawn());

    mWindow.SetClientPosition(25, 60);
    // This call takes the move for the context too, which is why the context's own check below
    // finds nothing new.
    EXPECT_TRUE(Renderer().CheckWindowMoved());
    EXPECT_FALSE(context.GetCursor().IsDrawn()) << "the drawn cursor stayed at the old place";
    EXPECT_FALSE(context.CheckWindowMoved()) << "the same move is reported once";
    EXPECT_EQ(Text(context.GetDisplayOrigin()), "25,60,345,300");

    // The next frame draws the cursor again.
    ShowFrame();
    EXPECT_TRUE(context.GetCursor().IsDrawn());
}

// The shell's mouse messages notice the move; the cursor thread's refreshes do not.
TEST_F(WindowMovedTest, MouseMessagesCheckForAMove) {
    TDXContext& context = *Renderer().GetContext();
    TGraphicsLink link;
    link.SetCursor(mTexture, 0, 0, false);
    int x = 40, y = 30;
    link.MouseMoved(x, y);
    ShowFrame();
    ASSERT_TRUE(context.GetCursor().IsDrawn());

    mWindow.SetClientPosition(5, 5);
    int nx = -1, ny = -1;
    link.MouseMoved(nx, ny);
    // The window has already moved here, so a cursor still drawn means the move is pending for the
    // next real message.
    EXPECT_TRUE(context.GetCursor().IsDrawn()) << "a cursor-thread refresh checks nothing";
    x = 41;
    y = 30;
    link.MouseMoved(x, y);
    EXPECT_FALSE(context.GetCursor().IsDrawn());
    EXPECT_FALSE(Renderer().CheckWindowMoved()) << "the mouse message already took the move";
}

// Full screen covers the desktop wherever the window was.
TEST_F(WindowMovedTest, FullScreenIgnoresTheWindowPosition) {
    // Moved before the switch, so a position carried over into full screen would show as 150 and
    // 90 instead of 0.
    mWindow.SetClientPosition(150, 90);
    ASSERT_TRUE(OpenDisplay(true));
    ASSERT_TRUE(Renderer().IsFullScreen());
    EXPECT_EQ(Renderer().GetDisplayRect().left, 0);
    EXPECT_EQ(Renderer().GetDisplayRect().top, 0);
    EXPECT_FALSE(Renderer().CheckWindowMoved());
}
