// The one drawing interface of the engine: frames, 2D and 3D scopes with their order checks,
// vertex drawing, render options, clip rectangles, drawing into textures, frame capture and the
// statistics overlay. Device work goes to the back end (TRenderer).
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/graphics/blend_mode.h"
#include "engine/graphics/render_target_mode.h"
#include "engine/graphics/vertex_array.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TRenderer;
class TTexture;

// The drawing state the engine relies on.
struct TRenderState {
    uint32_t mRingIndex = 0;
    float mFramesPerSecond = 0;
    uint32_t mFrameTimes[15] = {};
    bool mOverlay = false;
    bool mOverlayTextMissingLogged = false;
    std::shared_ptr<TTexture> mTexture;
    std::shared_ptr<TTexture> mCaptureTexture;
    std::vector<TRect> mClipStack;
    bool mIn2d = false;
    bool mIn3d = false;
    bool mDrawing = false;
    bool mRenderTarget = false;
    bool mReportFrameRate = true;
};

class TRenderFacade {
public:
    static TRenderFacade* Get();
    static TRenderFacade* Find();  // the instance, or null without creating one
    static void Destroy();

    bool BeginDraw(bool waitForFlip);
    void EndDraw(bool present);
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();
    bool IsIn2d() const { return mState->mIn2d; }
    bool IsIn3d() const { return mState->mIn3d; }
    bool IsDrawing() const { return mState->mDrawing || mState->mRenderTarget; }

    void DrawVertices(int primitive, const TVertexArray& vertices);
    void DrawIndexedVertices(int primitive, const TVertexArray& vertices, const uint16_t* indices, uint32_t indexCount);

    void SetBlendMode(TBlendMode mode);
    void SetCullMode(int cull);
    void SetFilter(int filter);
    void SetTexture(const std::shared_ptr<TTexture>& texture);
    std::shared_ptr<TTexture> GetTexture() const { return mState->mTexture; }
    bool RequiresSquareTextures() const;

    void FillRect(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture = nullptr);

    TRect GetViewport() const;
    void PushViewport(const TRect& rect);
    void PopViewport();
    void PushClipRect(const TRect& rect);
    void PopClipRect();
    TRect GetClipRect() const;

    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture, TRenderTargetMode mode);
    void EndRenderTarget();

    // Receives a copy of the next finished frame; only a texture of the screen's size is taken.
    void SetCaptureTexture(const std::shared_ptr<TTexture>& texture);
    std::shared_ptr<TTexture> GetCaptureTexture() const { return mState->mCaptureTexture; }

    void SetOption(const TString& name, const TString& value);
    bool ToggleStats();
    float GetFramesPerSecond() const { return mState->mFramesPerSecond; }
    bool IsReportingFrameRate() const { return mState->mReportFrameRate; }

    // The text layer draws the overlay's text once it exists; until then the box is drawn alone.
    using OverlayTextDrawer = std::function<void(const TString& markup)>;
    void SetOverlayTextDrawer(OverlayTextDrawer drawer) { mOverlayTextDrawer = std::move(drawer); }

    TRenderer* GetRenderer() const { return mRenderer.get(); }

private:
    TRenderFacade();
    ~TRenderFacade();
    void DrawOverlay();

    std::unique_ptr<TRenderState> mState;
    std::unique_ptr<TRenderer> mRenderer;
    uint32_t mLastReport = 0;
    OverlayTextDrawer mOverlayTextDrawer;
};

// Opens a 2D scope for a batch of drawing and closes it once, if it opened.
class TDraw2dScope {
public:
    TDraw2dScope();
    ~TDraw2dScope();
    TDraw2dScope(const TDraw2dScope&) = delete;
    TDraw2dScope& operator=(const TDraw2dScope&) = delete;
    void End();
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen = false;
};
