// The render facade: scopes, vertices, the clip stack, options, frame rate and statistics.
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"
#include "platform/display/render_device.h"

using RenderFacade = GraphicsTest;

// The two scopes exclude each other and neither nests. A refused Begin returns false, logs the
// state it met and leaves the open scope to be closed by its own End. The second half repeats this
// from the 3D side, so all four Begin refusals are covered.
TEST_F(RenderFacade, ScopeOrderErrorsAreLoggedAndIgnored) {
    ASSERT_TRUE(OpenDisplay(false));
    TRenderFacade& f = Facade();
    EXPECT_TRUE(f.Begin2d());
    EXPECT_FALSE(f.Begin2d());
    EXPECT_TRUE(Logged("Begin2d called when already in Begin2d state"));
    EXPECT_FALSE(f.Begin3d());
    EXPECT_TRUE(Logged("Begin3d called when already in Begin2d state"));
    f.End3d();
    EXPECT_TRUE(Logged("End3d called when not in Begin3d state"));
    EXPECT_TRUE(f.IsIn2d()) << "a refused call changes nothing";
    f.End2d();
    EXPECT_FALSE(f.IsIn2d());
    // The scope was closed just above, so this second End2d has nothing to end and must only log.
    f.End2d();
    EXPECT_TRUE(Logged("End2d called when not in Begin2d state"));

    EXPECT_TRUE(f.Begin3d());
    EXPECT_FALSE(f.Begin2d());
    EXPECT_TRUE(Logged("Begin2d called when already in Begin3d state"));
    EXPECT_FALSE(f.Begin3d());
    EXPECT_TRUE(Logged("Begin3d called when already in Begin3d state"));
    EXPECT_TRUE(f.IsIn3d());
    EXPECT_FALSE(f.IsIn2d());
    f.End3d();
    EXPECT_FALSE(f.IsIn3d());
}

TEST_F(RenderFacade, VerticesDrawOnlyInsideAScope) {
    ASSERT_TRUE(OpenDisplay(false));
    TRenderFacade& f = Facade();
    // Zeroed first, so that the fields not set in the loop below have a known value.
    TTransformedVertex triangle[3] = {};
    const float corners[3][2] = {{10, 10}, {30, 10}, {10, 30}};
    for (int i = 0; i < 3; ++i) {
        triangle[i].x = corners[i][0];
        triangle[i].y = corners[i][1];
        triangle[i].z = 0.5f;
        // The vertices are already in screen space: x and y are pixels, and an rhw of 1 leaves
        // them without perspective.
        triangle[i].rhw = 1;
        triangle[i].diffuse = 0xFFFF0000;
    }
    // The frame is open here but no scope is. FillRect works all the same and gives a black
    // background, on which a triangle that slipped through would show red at (12, 12).
    ASSERT_TRUE(f.BeginDraw(false));
    f.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    f.DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateTransformed(triangle, 3));
    EXPECT_TRUE(Logged("DrawVertices called when not in Begin2d or Begin3d state"));
    const uint16_t indices[3] = {0, 1, 2};
    f.DrawIndexedVertices(kPrimitiveTriangleList, TVertexArray::CreateTransformed(triangle, 3), indices, 3);
    EXPECT_TRUE(Logged("DrawIndexedVertices called when not in Begin2d or Begin3d state"));
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);

    ASSERT_TRUE(f.Begin3d());
    f.DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateTransformed(triangle, 3));
    f.End3d();
    // Moved 100 pixels right and made green, the second triangle covers (112, 12) and leaves (12,
    // 12) to the first, so both can be read from the one finished frame.
    for (TTransformedVertex& v : triangle) {
        v.x += 100;
        v.diffuse = 0xFF00FF00;
    }
    ASSERT_TRUE(f.Begin2d());
    f.DrawIndexedVertices(kPrimitiveTriangleList, TVertexArray::CreateTransformed(triangle, 3), indices, 3);
    f.End2d();
    f.EndDraw(true);
    EXPECT_EQ(Pixel(12, 12), 0xFFFF0000u) << "drawn inside a 3D scope";
    EXPECT_EQ(Pixel(112, 12), 0xFF00FF00u) << "indexed, inside a 2D scope";
    EXPECT_FALSE(Renderer().GetDevice()->GetRenderState(tw::platform::RenderState::Lighting))
        << "pre-transformed vertices are not lit";
}

TEST_F(RenderFacade, ClipStackKeepsItsBottomEntry) {
    ASSERT_TRUE(OpenDisplay(false));
    // The facade is destroyed and made again so that the clip stack is in its starting state,
    // where the right and bottom of the current rectangle are 0.
    TRenderFacade::Destroy();
    TRenderFacade& f = *TRenderFacade::Get();
    EXPECT_EQ(f.GetClipRect().right, 0);
    EXPECT_EQ(f.GetClipRect().bottom, 0);
    f.PushClipRect(TRect(0, 0, 800, 600));
    f.PushClipRect(TRect(10, 10, 20, 20));
    EXPECT_EQ(f.GetClipRect().left, 10);
    f.PopClipRect();
    EXPECT_EQ(f.GetClipRect().right, 800);
    // This is the second pop for two pushes, yet the 800 pixel rectangle remains: the first
    // rectangle pushed serves as the bottom entry, and a pop takes nothing off once only that is
    // left.
    f.PopClipRect();
    EXPECT_EQ(f.GetClipRect().right, 800) << "the bottom entry stays";
}

TEST_F(RenderFacade, OptionsReachTheBackEnd) {
    ASSERT_TRUE(OpenDisplay(false));
    TRenderFacade& f = Facade();
    EXPECT_TRUE(f.IsReportingFrameRate());
    f.SetOption("fps", "0");
    EXPECT_FALSE(f.IsReportingFrameRate());
    f.SetOption("new_subtractive", "1");
    EXPECT_TRUE(Renderer().GetPlatformData().mNewSubtractive);
    f.SetOption("texture_rectangle", "1");  // known to the game, ignored here
    // A value of 2 switches this option on, just as 1 does for the one above.
    f.SetOption("new_render_blend", "2");
    EXPECT_TRUE(Renderer().GetPlatformData().mNewRenderBlend);
    f.SetOption("antialias", "0");
    EXPECT_FALSE(Renderer().GetPlatformData().mAntialias);
}

TEST_F(RenderFacade, FrameRateOverFifteenFrames) {
    ASSERT_TRUE(OpenDisplay(false));
    TRenderFacade& f = Facade();
    const uint32_t start = mHost->time;
    for (int frame = 0; frame < 15; ++frame) {
        // Read before the frame begins, so the last pass still sees 0 after 14 complete frames.
        EXPECT_EQ(f.GetFramesPerSecond(), 0.0f) << "not before the 15th frame";
        // The host's clock is set by hand. Frame 0 falls at start and frame 14 at start + 14 * 250
        // / 14 = 250 ms, and the expected rate is 15 / 0.25 s = 60, counting frames and not the 14
        // gaps between them.
        mHost->time = start + uint32_t(frame * 250 / 14);  // 15 frames in 250 ms
        f.BeginDraw(false);
        f.EndDraw(true);
    }
    EXPECT_FLOAT_EQ(f.GetFramesPerSecond(), 60.0f);
}

TEST_F(RenderFacade, StatisticsOverlayDrawsItsBox) {
    ASSERT_TRUE(OpenDisplay(false));
    TRenderFacade& f = Facade();
    // ToggleStats returns the new state: true here, false when it is called again below.
    EXPECT_TRUE(f.ToggleStats());
    // Two frames are drawn so that a message repeated per frame would be counted twice by the
    // check below.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(f.BeginDraw(false));
        f.FillRect(TRect(0, 0, 800, 600), TVec4(1, 1, 1, 1));
        f.EndDraw(true);
    }
    // The box covers x 0 to 299 and y 0 to 59. It is drawn after the white fill, or the fill would
    // hide it; the pixels just right of and just below its last corner stay white.
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(299, 59), 0xFF000000u);
    EXPECT_EQ(Pixel(300, 59), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(299, 60), 0xFFFFFFFFu);
    EXPECT_EQ(CountLogged("no text layer to draw the statistics text"), 1) << "said once";

    TString shown;
    f.SetOverlayTextDrawer([&](const TString& markup) { shown = markup; });
    ASSERT_TRUE(f.BeginDraw(false));
    f.EndDraw(true);
    // Find gives a position: 0 means that the markup starts with this line, while the check after
    // it accepts the counters anywhere.
    EXPECT_EQ(shown.Find("Tanglewood Version 4.0.13.1<br>"), 0);
    EXPECT_GE(shown.Find("<tab pos='150'>Sprites: 0<br>Mem: 0<tab pos='150'>TexMem: 0<br>"), 0);

    EXPECT_FALSE(f.ToggleStats());
    ASSERT_TRUE(f.BeginDraw(false));
    f.FillRect(TRect(0, 0, 800, 600), TVec4(1, 1, 1, 1));
    f.EndDraw(true);
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu) << "gone the next frame";
}

TEST_F(RenderFacade, ScopeObjectClosesWhatItOpened) {
    ASSERT_TRUE(OpenDisplay(false));
    {
        TDraw2dScope scope;
        EXPECT_TRUE(scope.IsOpen());
        EXPECT_TRUE(Facade().IsIn2d());
        // This object is destroyed before the outer one. If it called End2d although its Begin2d
        // was refused, it would close the outer scope, and the outer End2d would then be logged as
        // an error; the count of 0 at the end rules that out.
        TDraw2dScope nested;  // refused: already in 2D
        EXPECT_FALSE(nested.IsOpen());
    }
    EXPECT_FALSE(Facade().IsIn2d());
    EXPECT_EQ(CountLogged("End2d called when not in Begin2d state"), 0);
}
