// Shared set-up for the display device tests: a windowed device with an off-screen target.
#pragma once
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"
#include "platform/display/surface.h"
#include <gtest/gtest.h>
#include <memory>

namespace tw::platform::testing {

// Gives each display test a fresh device and helpers that build surfaces and a render device on
// it. SetUp must run before Make, and MakeRenderDevice before State or Stage, because each uses
// what the earlier one created.
class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The display system is shared between tests, so results scripted by one must not reach
        // the next; TearDown resets them again.
        DisplaySystem::Get().ResetTestControl();
        ASSERT_EQ(DisplaySystem::Get().CreateDevice(0, &mDevice), DisplayResult::Ok);
    }
    void TearDown() override { DisplaySystem::Get().ResetTestControl(); }

    std::shared_ptr<Surface> Make(SurfaceKind kind, int w, int h, PixelFormat f, int mips = 1) {
        SurfaceDesc d;
        d.kind = kind;
        d.width = w;
        d.height = h;
        d.format = f;
        d.mipLevels = mips;
        d.renderTarget = kind == SurfaceKind::Offscreen;
        std::shared_ptr<Surface> s;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(mDevice->CreateSurface(d, &s), DisplayResult::Ok);
        return s;
    }

    // A render device on a w x h X8R8G8B8 target (with a 16-bit depth buffer), inside a scene.
    void MakeRenderDevice(int w, int h, PixelFormat format = PixelFormat::X8R8G8B8) {
        mTarget = Make(SurfaceKind::Offscreen, w, h, format);
        mDepth = Make(SurfaceKind::DepthBuffer, w, h, PixelFormat::Depth16);
        ASSERT_EQ(mTarget->AttachDepthBuffer(mDepth), DisplayResult::Ok);
        ASSERT_EQ(mDevice->CreateRenderDevice(0, mTarget, &mRender), DisplayResult::Ok);
        ASSERT_EQ(mRender->BeginScene(), DisplayResult::Ok);
        mRender->SetRenderState(RenderState::ZEnable, 0);
        mRender->SetRenderState(RenderState::Lighting, 0);
        mRender->SetRenderState(RenderState::CullMode, static_cast<uint32_t>(CullMode::None));
    }

    // Takes uint32_t values exactly; enums and plain int literals go to the template below, which
    // casts them.
    void State(RenderState s, uint32_t v) { mRender->SetRenderState(s, v); }
    template <typename E>
    void State(RenderState s, E v) {
        mRender->SetRenderState(s, static_cast<uint32_t>(v));
    }
    template <typename E>
    void Stage(TextureStageState s, E v) {
        mRender->SetTextureStageState(0, s, static_cast<uint32_t>(v));
    }

    std::shared_ptr<DisplayDevice> mDevice;
    std::shared_ptr<Surface> mTarget, mDepth;
    // Declared last, so it is destroyed before the surfaces and the device.
    std::unique_ptr<RenderDevice> mRender;
};

inline TransformedVertex TV(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0, float z = 0.5f) {
    // The fourth value is fixed at 1, and the specular colour is black with alpha 0xFF.
    return TransformedVertex{x, y, z, 1.0f, diffuse, 0xFF000000u, u, v};
}

}  // namespace tw::platform::testing
