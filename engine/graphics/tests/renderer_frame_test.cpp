// The renderer's frames: presenting, flips, lost devices, viewports and render targets.
#include "engine/graphics/dx_context.h"
#include "engine/graphics/dx_texture_data.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/texture.h"
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"

using namespace tw::platform;

using RendererFrame = GraphicsTest;

namespace {

// Fills a texture's image with one ARGB value through a lock.
void FillTexture(TTexture& texture, uint32_t argb) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // A failed assertion returns from this helper only; the test that called it goes on.
    ASSERT_TRUE(texture.Lock(&pixels, &pitch));
    // The pitch counts pixels, not bytes, because it indexes a uint32_t pointer. Rows are stepped
    // by it and not by the width, as a row in memory may be longer than the picture.
    for (int y = 0; y < texture.GetHeight(); ++y)
        for (int x = 0; x < texture.GetWidth(); ++x)
            pixels[y * pitch + x] = argb;
    texture.Unlock();
}

uint32_t TexturePixel(TTexture& texture, int x, int y) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    // An ASSERT cannot be used in a function that returns a value, so a failed lock gives a number
    // that no test here expects, and the comparison fails.
    if (!texture.Lock(&pixels, &pitch))
        return 0xDEADBEEF;
    const uint32_t value = pixels[y * pitch + x];
    texture.Unlock();
    return value;
}

}  // namespace

TEST_F(RendererFrame, FramePresentsTheBackBuffer) {
    ASSERT_TRUE(OpenDisplay(false));
    // The count is compared with its value before the frame, so whatever was presented while the
    // display opened does not matter.
    const int before = Renderer().GetDisplayDevice()->PresentedFrameCount();
    ASSERT_TRUE(Facade().BeginDraw(false));
    EXPECT_TRUE(Facade().IsDrawing());
    Facade().FillRect(TRect(10, 10, 20, 20), TVec4(0, 1, 0, 1));
    Facade().EndDraw(true);
    EXPECT_FALSE(Facade().IsDrawing());
    EXPECT_EQ(Renderer().GetDisplayDevice()->PresentedFrameCount(), before + 1);
    // Read from the visible surface and not the drawing surface, so the pixel proves that the
    // frame was presented and not merely drawn.
    EXPECT_EQ(Renderer().GetContext()->GetVisibleSurface()->ReadArgb(15, 15), 0xFF00FF00u);
    EXPECT_EQ(Renderer().GetContext()->GetVisibleSurface()->ReadArgb(5, 5), 0xFF000000u);
}

TEST_F(RendererFrame, PendingFlipSkipsTheFrame) {
    ASSERT_TRUE(OpenDisplay(true));
    // With the last flip held back, BeginDraw must return false and open no scene, so the caller
    // skips the frame and needs no EndDraw. Once the flip is let go, the next attempt works.
    Renderer().GetDisplayDevice()->HoldFlipPending(true);
    EXPECT_FALSE(Facade().BeginDraw(false));
    EXPECT_FALSE(Renderer().GetPlatformData().mInScene);
    EXPECT_TRUE(Renderer().IsDeviceReady()) << "a pending flip is not a lost device";
    Renderer().GetDisplayDevice()->HoldFlipPending(false);
    EXPECT_TRUE(Facade().BeginDraw(false));
    Facade().EndDraw(true);
}

TEST_F(RendererFrame, LostDeviceRefusesFrames) {
    ASSERT_TRUE(OpenDisplay(false));
    Renderer().SetBroken();
    EXPECT_FALSE(Facade().BeginDraw(false));
    EXPECT_FALSE(Facade().IsDrawing());
}

TEST_F(RendererFrame, EmptyAndDegenerateDrawsSucceedWithoutLosingTheDevice) {
    ASSERT_TRUE(OpenDisplay(false));
    ASSERT_TRUE(Facade().BeginDraw(false));
    ASSERT_TRUE(Facade().Begin2d());
    // Both vertices are zero, so a triangle made from them, such as 0, 1, 1, has no area.
    TLitVertex line[2] = {};
    const uint16_t indices[3] = {0, 1, 1};
    struct Case {
        const char* name;
        DisplayResult result;
    };
    // The draws run while this table is being filled, in the order written. The loop then looks at
    // the stored results, and its check of the device sees the state after all five draws.
    const Case cases[] = {
        {"no vertices", Renderer().DrawVertices(kPrimitiveTriangleFan, TVertexArray::CreateLit(line, 0))},
        {"two vertices for a triangle",
         Renderer().DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(line, 2))},
        {"null vertices", Renderer().DrawVertices(kPrimitiveTriangleFan, TVertexArray::CreateLit(nullptr, 4))},
        {"zero area triangle",
         Renderer().DrawIndexedVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(line, 2), indices, 3)},
        {"no indices",
         Renderer().DrawIndexedVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(line, 2), indices, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, DisplayResult::Ok) << c.name;
        EXPECT_TRUE(Renderer().IsDeviceReady()) << c.name;
    }
    // Index 7 lies outside the two vertices given, so the draw is refused with an error; unlike
    // the empty draws above, it does not count as a success.
    const uint16_t outside[3] = {0, 1, 7};
    EXPECT_NE(Renderer().DrawIndexedVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(line, 2), outside, 3),
              DisplayResult::Ok);
    EXPECT_TRUE(Renderer().IsDeviceReady()) << "a bad index is the caller's fault, not a lost device";

    Control().drawResults = {DisplayResult::Failed};
    // This triangle has an area, with two sides of 10 pixels, so it is a proper draw that meets
    // the queued failure.
    TLitVertex triangle[3] = {};
    triangle[1].x = 10;
    triangle[2].y = 10;
    Renderer().DrawVertices(kPrimitiveTriangleList, TVertexArray::CreateLit(triangle, 3));
    EXPECT_FALSE(Renderer().IsDeviceReady()) << "a real device failure marks it lost";
    Facade().End2d();
    Facade().EndDraw(true);
}

TEST_F(RendererFrame, ViewportIsClampedToTheTarget) {
    ASSERT_TRUE(OpenDisplay(false));
    struct Case {
        TRect rect;
        int x, y, w, h;
    };
    // The edges are clamped, not moved: -5 to 100 becomes 0 to 100, so the width is 100 and not
    // 105. In the second case 800 - 700 and 600 - 500 leave 100 each way. In the last one right is
    // less than left, which gives width 0 and not a negative number.
    const Case cases[] = {
        {TRect(-5, -5, 100, 100), 0, 0, 100, 100},
        {TRect(700, 500, 900, 700), 700, 500, 100, 100},
        {TRect(10, 20, 5, 10), 10, 20, 0, 0},
    };
    for (const Case& c : cases) {
        Renderer().SetViewport(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        const Viewport vp = Renderer().GetDevice()->GetViewport();
        EXPECT_EQ(vp.x, c.x);
        EXPECT_EQ(vp.y, c.y);
        EXPECT_EQ(vp.width, c.w);
        EXPECT_EQ(vp.height, c.h);
    }
    // The pop must bring back the rectangle set by the last case, whose left edge is 10.
    Renderer().PushViewport(TRect(1, 2, 3, 4));
    Renderer().PopViewport();
    EXPECT_EQ(Renderer().GetViewport().left, 10);
}

TEST_F(RendererFrame, FillOutsideAFrameWritesWithoutBlending) {
    ASSERT_TRUE(OpenDisplay(false));
    Facade().FillRect(TRect(0, 0, 50, 50), TVec4(1, 1, 1, 1));
    // With blending, a fill of alpha 0 would leave the white below as it is. The black result
    // shows that the colour is written directly.
    Facade().FillRect(TRect(10, 10, 20, 20), TVec4(0, 0, 0, 0));
    EXPECT_EQ(Pixel(15, 15), 0xFF000000u) << "transparent black is plain black on an opaque surface";
    EXPECT_EQ(Pixel(25, 25), 0xFFFFFFFFu);
    Facade().PushClipRect(TRect(0, 0, 30, 30));
    // The fill asks for 100x100 but is cut to the clip rectangle. Its right and bottom edges are
    // exclusive: 29 is the last red pixel and 30 keeps the earlier white. (60, 60) lies outside
    // the white square as well and was never filled.
    Facade().FillRect(TRect(0, 0, 100, 100), TVec4(1, 0, 0, 1));
    EXPECT_EQ(Pixel(29, 29), 0xFFFF0000u);
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFFFu) << "clipped";
    EXPECT_EQ(Pixel(60, 60), 0xFF000000u);
    Facade().PopClipRect();
}

TEST_F(RendererFrame, RenderTargetModes) {
    ASSERT_TRUE(OpenDisplay(false));
    // A 4x4 texture holding 0x80102030 gets a red fill (alpha 0.5) over its left half while the
    // back buffer holds blue; `drawn` is texel (1, 1) afterwards, `undrawn` texel (3, 3).
    struct Case {
        TRenderTargetMode mode;
        uint32_t drawn, undrawn;
        const char* what;
    };
    using enum TRenderTargetMode;
    // The fill replaces what is below it, so red at alpha 0.5 comes out as pure red and not as a
    // mix with blue. For the mask, 0.5 * 255 is 127, or 0x7F, at the drawn texel and 0 at the
    // other, while the colour 102030 stays in both.
    const Case cases[] = {
        {kOpaque, 0xFFFF0000, 0xFF0000FF, "draws over the back buffer as it is, opaque result"},
        {kKeepAlpha, 0xFFFF0000, 0xFF0000FF, "nothing before drawing, alpha as copied"},
        {kOverTexture, 0xFFFF0000, 0xFF102030, "starts from the texture's picture, opaque result"},
        {kAlphaMask, 0x7F102030, 0x00102030, "only the alpha changes, to the drawn coverage"},
    };
    Facade().PushClipRect(TRect(0, 0, 800, 600));
    for (const Case& c : cases) {
        // Each mode gets a new texture, because ending the target overwrites the picture that the
        // next case would start from.
        std::shared_ptr<TTexture> texture = TTexture::Create(4, 4, true);
        ASSERT_TRUE(texture);
        FillTexture(*texture, 0x80102030);
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 1, 1));
        ASSERT_TRUE(Facade().BeginRenderTarget(texture, c.mode)) << c.what;
        EXPECT_FALSE(Facade().BeginRenderTarget(texture, c.mode)) << "one target at a time";
        ASSERT_TRUE(Facade().Begin2d());
        Facade().FillRect(TRect(0, 0, 2, 4), TVec4(1, 0, 0, 0.5f));
        Facade().End2d();
        Facade().EndRenderTarget();
        // BeginRenderTarget opens a frame by itself, with no BeginDraw before it, so
        // EndRenderTarget has to close that frame too.
        EXPECT_FALSE(Facade().IsDrawing());
        EXPECT_EQ(TexturePixel(*texture, 1, 1), c.drawn) << c.what;
        EXPECT_EQ(TexturePixel(*texture, 3, 3), c.undrawn) << c.what;
    }
}

TEST_F(RendererFrame, RenderTargetRefusedWhileAFrameIsOpen) {
    ASSERT_TRUE(OpenDisplay(false));
    std::shared_ptr<TTexture> texture = TTexture::Create(8, 8, true);
    ASSERT_TRUE(Facade().BeginDraw(false));
    EXPECT_FALSE(Facade().BeginRenderTarget(texture, TRenderTargetMode::kOpaque));
    EXPECT_TRUE(Facade().IsDrawing());
    // The refused texture must not be kept as the target of the frame that is still open, which
    // goes on to the screen as before.
    EXPECT_FALSE(Renderer().GetPlatformData().mTargetTexture);
    Facade().EndDraw(true);
}

TEST_F(RendererFrame, CaptureTextureReceivesTheFinishedFrame) {
    ASSERT_TRUE(OpenDisplay(false));
    std::shared_ptr<TTexture> wrongSize = TTexture::Create(64, 64, false);
    Facade().SetCaptureTexture(wrongSize);
    // A texture that is not the size of the display is not taken, so the getter still gives null.
    EXPECT_FALSE(Facade().GetCaptureTexture());
    std::shared_ptr<TTexture> capture = TTexture::Create(800, 600, false);
    ASSERT_TRUE(capture);
    Facade().SetCaptureTexture(capture);
    ASSERT_TRUE(Facade().BeginDraw(false));
    Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 1, 1));
    Facade().FillRect(TRect(100, 200, 110, 210), TVec4(1, 1, 0, 1));
    Facade().EndDraw(true);
    // A capture serves one frame: EndDraw fills the texture and lets go of it, and a caller who
    // wants another frame has to set it again.
    EXPECT_FALSE(Facade().GetCaptureTexture());
    // The mask drops the alpha byte, so only the colours are compared. (105, 205) is inside the
    // yellow square and (50, 50) on the blue around it.
    EXPECT_EQ(TexturePixel(*capture, 105, 205) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(TexturePixel(*capture, 50, 50) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(RendererFrame, CalibrationFindsTheHalfPixelOffset) {
    ASSERT_TRUE(OpenDisplay(false));
    // Starts from a wrong value, so the -0.5 expected below has to come from the calibration and
    // cannot be left over from before.
    Renderer().GetPlatformData().mPixelOffset = 0.3f;
    Renderer().CalibratePixelOffset();
    EXPECT_FLOAT_EQ(Renderer().GetPixelOffset(), -0.5f);
    EXPECT_TRUE(Renderer().GetPlatformData().mCalibrated);
    EXPECT_EQ(Pixel(400, 300), 0xFF000000u) << "the screen is left black";
}

TEST_F(RendererFrame, BlendModesSetTheDeviceStates) {
    ASSERT_TRUE(OpenDisplay(false));
    RenderDevice& dev = *Renderer().GetDevice();
    const auto rs = [&](RenderState s) { return dev.GetRenderState(s); };
    const auto ts = [&](TextureStageState s) { return dev.GetTextureStageState(s); };
    Renderer().SetBlendMode(kBlendOpaque);
    EXPECT_EQ(rs(RenderState::AlphaBlendEnable), 0u);
    // An opaque draw takes its alpha from the constant factor and not from the texture; the normal
    // mode below switches back to the texture.
    EXPECT_EQ(ts(TextureStageState::AlphaArg1), uint32_t(TextureArg::TFactor));
    EXPECT_EQ(ts(TextureStageState::AlphaOp), uint32_t(TextureOp::SelectArg1));
    Renderer().SetBlendMode(kBlendNormal);
    EXPECT_EQ(rs(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(rs(RenderState::SourceBlend), uint32_t(BlendFactor::SrcAlpha));
    EXPECT_EQ(rs(RenderState::DestBlend), uint32_t(BlendFactor::InvSrcAlpha));
    EXPECT_EQ(ts(TextureStageState::AlphaArg1), uint32_t(TextureArg::Texture));
    Renderer().SetBlendMode(kBlendSubtractive);
    EXPECT_EQ(rs(RenderState::SourceBlend), uint32_t(BlendFactor::Zero));
    EXPECT_EQ(rs(RenderState::DestBlend), uint32_t(BlendFactor::InvSrcColor));
    Renderer().SetBlendMode(7);  // unknown: factors stay, stages are applied again
    // This factor was set by the subtractive mode just before, so the check depends on the order
    // of the calls above.
    EXPECT_EQ(rs(RenderState::DestBlend), uint32_t(BlendFactor::InvSrcColor));
    EXPECT_EQ(ts(TextureStageState::ColorOp), uint32_t(TextureOp::Modulate));
    EXPECT_EQ(rs(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(rs(RenderState::AlphaRef), 1u);
}

TEST_F(RendererFrame, MaskTargetOnASixteenBitDisplayTakesTheRedChannel) {
    Control().videoMemory = 12u << 20;  // too little for 32 bits in full screen
    ASSERT_TRUE(OpenDisplay(true));
    ASSERT_EQ(Drawing().FormatInfo().bitsPerPixel, 16);
    std::shared_ptr<TTexture> texture = TTexture::Create(4, 4, true);
    ASSERT_TRUE(texture);
    FillTexture(*texture, 0x80102030);
    ASSERT_EQ(TexturePixel(*texture, 0, 0), 0x80102030u) << "four bits a channel hold these values";
    ASSERT_TRUE(Facade().BeginRenderTarget(texture, TRenderTargetMode::kAlphaMask));
    ASSERT_TRUE(Facade().Begin2d());
    // White has full red, so the red channel stands for full coverage. The texture reads back only
    // the upper four bits of each channel, which turns an alpha of 255 into 0xF0 and not 0xFF.
    Facade().FillRect(TRect(0, 0, 2, 4), TVec4(1, 1, 1, 1));
    Facade().End2d();
    Facade().EndRenderTarget();
    EXPECT_EQ(TexturePixel(*texture, 1, 1), 0xF0102030u) << "full coverage: red 31 of 31 is alpha 255, kept in 4 bits";
    // Nothing was drawn over this texel, so its coverage is 0: the old alpha of 0x80 is replaced
    // and the colour stays.
    EXPECT_EQ(TexturePixel(*texture, 3, 3), 0x00102030u);
}
