// The 3D render device: states, texture stage 0, transforms, viewport and primitive drawing into
// a render-target surface with its depth buffer, following Direct3D 7 rasterisation rules:
// pixel centres on integer coordinates, top-left fill rule, texel centres at (i + 0.5) / size,
// lines drawn by the diamond-exit rule. The viewport always clips, and an empty one draws nothing.
#pragma once
#include "platform/display/display_device.h"
#include "platform/display/geometry.h"
#include "platform/display/render_state.h"
#include "platform/display/vertex.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace tw::platform {

struct PixelPipeline;
class ColourShades;
class SpriteBlit;

class RenderDevice {
public:
    RenderDevice(std::shared_ptr<DisplayDevice> owner, const RenderDeviceCaps& caps, std::shared_ptr<Surface> target);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    const RenderDeviceCaps& Caps() const { return mCaps; }
    std::shared_ptr<Surface> GetRenderTarget() const { return mTarget; }

    DisplayResult BeginScene();
    DisplayResult EndScene();

    // Clears the viewport (the target with kClearTarget, the depth buffer with kClearDepth).
    DisplayResult Clear(uint32_t flags, uint32_t argb, float z);

    DisplayResult SetRenderState(RenderState state, uint32_t value);
    uint32_t GetRenderState(RenderState state) const { return mStates[static_cast<size_t>(state)]; }
    DisplayResult SetTextureStageState(int stage, TextureStageState state, uint32_t value);
    uint32_t GetTextureStageState(TextureStageState state) const { return mStageStates[static_cast<size_t>(state)]; }
    // Texture of stage 0 (nullptr: none; the TEXTURE argument then reads opaque white).
    DisplayResult SetTexture(int stage, std::shared_ptr<Surface> texture);
    std::shared_ptr<Surface> GetTexture() const { return mTexture; }

    DisplayResult SetTransform(TransformKind kind, const Matrix4& matrix);
    // Refused (InvalidParams) when the viewport reaches outside the render target.
    DisplayResult SetViewport(const Viewport& viewport);
    const Viewport& GetViewport() const { return mViewport; }
    DisplayResult SetMaterial(const Material& material);

    // Zero or degenerate primitives succeed and draw nothing.
    DisplayResult DrawPrimitive(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t count);
    DisplayResult DrawIndexedPrimitive(PrimitiveType type, VertexFormat format, const void* vertices,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);

    // Number of quads drawn through the exact-texel blit path (for tests and the benchmark).
    uint64_t FastQuadCount() const { return mFastQuads; }
    // How many of those repeated the blit before them in all but where they lie, and were drawn
    // from what it decided (sprites and particles); tests and the benchmark see the short cut.
    uint64_t RepeatedBlitCount() const { return mRepeatedBlits; }
    // Tests turn the blit path off to compare it with the triangle path.
    void SetFastPathsEnabled(bool enabled);
    // Number of triangle pairs drawn as aligned quads; tests turn that path off to compare.
    uint64_t AlignedQuadCount() const { return mAlignedQuadCount; }
    void SetAlignedQuadsEnabled(bool enabled) { mAlignedQuads = enabled; }
    // Screen-space line lists go through the one-colour run path; tests turn it off to compare.
    void SetColourRunsEnabled(bool enabled) { mColourRuns = enabled; }

private:
    DisplayResult CheckUsable();
    bool TryQuad(PrimitiveType type, VertexFormat format, const void* vertices);
    DisplayResult Draw(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
                       const uint16_t* indices, uint32_t count);
    void Prepare();
    DisplayResult DrawGeneral(PrimitiveType type, VertexFormat format, const void* vertices, uint32_t vertexCount,
                              const uint16_t* indices, uint32_t count);

    std::shared_ptr<DisplayDevice> mOwner;
    DisplaySystem& mSystem;  // its test control scripts results
    RenderDeviceCaps mCaps;
    std::shared_ptr<Surface> mTarget;
    std::shared_ptr<Surface> mTexture;
    bool mInScene = false;
    std::array<uint32_t, static_cast<size_t>(RenderState::Count)> mStates{};
    std::array<uint32_t, static_cast<size_t>(TextureStageState::Count)> mStageStates{};
    std::array<Matrix4, 3> mTransforms{};
    Viewport mViewport;
    Material mMaterial;
    uint64_t mFastQuads = 0;
    uint64_t mRepeatedBlits = 0;
    bool mFastPaths = true;
    uint64_t mAlignedQuadCount = 0;
    bool mAlignedQuads = true;
    bool mColourRuns = true;
    // Pixel states and the combined transform are rebuilt only after a change.
    std::unique_ptr<PixelPipeline> mPipe;
    bool mPipeDirty = true;
    std::unique_ptr<ColourShades> mShades;  // colours shaded for the run path under these states
    std::unique_ptr<SpriteBlit> mSprites;   // the last blit, for quads repeating it elsewhere
    Matrix4 mCombined;
    bool mCombinedDirty = true;
    // When the combined transform keeps w = 1: model -> screen as sx = row 0 . (x, y, z, 1), etc.
    bool mAffine = false;
    double mScreen[3][4] = {};
};

}  // namespace tw::platform
