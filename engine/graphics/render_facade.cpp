// The renderer front end.
#include "engine/graphics/render_facade.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"

namespace {

// Passes drawing calls to the back end renderer while tracking what it may be asked to do: the
// open 2D or 3D pass, the clip stack, the render target and the frame times. Get creates the
// single facade on first use, Find only looks, and Destroy deletes it, after which Get would build
// a new one. Vertices are accepted only between a successful Begin2d or Begin3d and its matching
// end; the two passes exclude each other. TDraw2dScope ties a 2D pass to a C++ scope.
TRenderFacade* gFacade = nullptr;

constexpr uint32_t kFrameRing = 15;

}  // namespace

TRenderFacade* TRenderFacade::Get() {
    if (!gFacade)
        gFacade = new TRenderFacade();
    return gFacade;
}

TRenderFacade* TRenderFacade::Find() { return gFacade; }

void TRenderFacade::Destroy() {
    delete gFacade;
    gFacade = nullptr;
}

TRenderFacade::TRenderFacade() : mState(std::make_unique<TRenderState>()) {
    // Without this, a Get call from inside Create would find gFacade null and construct a second
    // facade.
    gFacade = this;  // the back end's constructor may already ask for the facade
    mRenderer.reset(TRenderer::Create());
}

TRenderFacade::~TRenderFacade() {
    // The back end goes first, while mState and gFacade are still set, so its teardown can still
    // reach the facade.
    mRenderer.reset();
    mState.reset();
}

bool TRenderFacade::BeginDraw(bool waitForFlip) {
    mState->mDrawing = mRenderer->BeginDraw(waitForFlip);
    return mState->mDrawing;
}

void TRenderFacade::EndDraw(bool present) {
    TRenderState& s = *mState;
    s.mDrawing = false;

    const uint32_t now = GetDisplayHost().GetTime();
    s.mFrameTimes[s.mRingIndex] = now;
    s.mRingIndex = (s.mRingIndex + 1) % kFrameRing;
    // The index returns to 0 once in 15 calls, after the last slot is written, so the rate is
    // refreshed then and holds its value in between. Slot 0 still has the time of the oldest frame
    // in this round.
    if (s.mRingIndex == 0) {
        const uint32_t elapsed = now - s.mFrameTimes[0];
        // Frames that all fall on one clock reading would divide by zero; the former rate stays
        // instead.
        if (elapsed > 0)
            s.mFramesPerSecond = 15000.0f / float(elapsed);
    }
    if (s.mReportFrameRate && now - mLastReport > 1000)
        mLastReport = now;

    // The overlay has to be drawn before the back end's EndDraw closes the frame.
    if (s.mOverlay)
        DrawOverlay();
    mRenderer->EndDraw(present);
}

void TRenderFacade::DrawOverlay() {
    TRenderState& s = *mState;
    const TString text = TString::Format(
        "Tanglewood Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %d<tab pos='150'>TexMem: %d<br>", 4,
        0, 13, 1, double(s.mFramesPerSecond), GetGlobalSetting("current_sprite_count").ToInt(), GetMemoryInUse(),
        GetGlobalSetting("texture_ram_allocated").ToInt());
    // False when a pass is already open or the back end refuses. Only a pass opened here is closed
    // below, so a caller's own pass is left alone.
    const bool opened = Begin2d();
    FillRect(TRect(0, 0, 300, 60), TVec4(0, 0, 0, 0), nullptr);
    if (mOverlayTextDrawer) {
        mOverlayTextDrawer(text);
    } else if (!s.mOverlayTextMissingLogged) {
        // Logged once, since this would otherwise repeat every frame while the overlay is on.
        s.mOverlayTextMissingLogged = true;
        LogPrintf("TRenderFacade::EndDraw: no text layer to draw the statistics text");
    }
    if (opened)
        End2d();
}

bool TRenderFacade::Begin2d() {
    TRenderState& s = *mState;
    if (s.mIn2d) {
        LogPrintf("Begin2d called when already in Begin2d state");
        return false;
    }
    if (s.mIn3d) {
        LogPrintf("Begin2d called when already in Begin3d state");
        return false;
    }
    // The flag follows the back end's answer: after a refusal, draws are rejected and End2d does
    // not reach the renderer.
    s.mIn2d = mRenderer->Begin2d();
    return s.mIn2d;
}

void TRenderFacade::End2d() {
    if (!mState->mIn2d) {
        LogPrintf("End2d called when not in Begin2d state");
        return;
    }
    mRenderer->End2d();
    mState->mIn2d = false;
}

bool TRenderFacade::Begin3d() {
    TRenderState& s = *mState;
    if (s.mIn2d) {
        LogPrintf("Begin3d called when already in Begin2d state");
        return false;
    }
    if (s.mIn3d) {
        LogPrintf("Begin3d called when already in Begin3d state");
        return false;
    }
    s.mIn3d = mRenderer->Begin3d();
    return s.mIn3d;
}

void TRenderFacade::End3d() {
    if (!mState->mIn3d) {
        LogPrintf("End3d called when not in Begin3d state");
        return;
    }
    mRenderer->End3d();
    mState->mIn3d = false;
}

void TRenderFacade::DrawVertices(int primitive, const TVertexArray& vertices) {
    if (!mState->mIn2d && !mState->mIn3d) {
        LogPrintf("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    mRenderer->DrawVertices(primitive, vertices);
}

void TRenderFacade::DrawIndexedVertices(int primitive, const TVertexArray& vertices, const uint16_t* indices,
                                        uint32_t indexCount) {
    if (!mState->mIn2d && !mState->mIn3d) {
        LogPrintf("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return;
    }
    mRenderer->DrawIndexedVertices(primitive, vertices, indices, indexCount);
}

void TRenderFacade::SetBlendMode(TBlendMode mode) { mRenderer->SetBlendMode(mode); }

void TRenderFacade::SetCullMode(int cull) { mRenderer->SetCullMode(cull); }

void TRenderFacade::SetFilter(int filter) { mRenderer->SetFilter(filter); }

void TRenderFacade::SetTexture(const std::shared_ptr<TTexture>& texture) {
    // A simple texture is replaced by null, so the back end draws untextured and never receives
    // one here.
    mState->mTexture = texture && texture->IsSimple() ? nullptr : texture;
    mRenderer->SetTexture(mState->mTexture);
}

bool TRenderFacade::RequiresSquareTextures() const { return mRenderer->RequiresSquareTextures(); }

void TRenderFacade::FillRect(const TRect& rect, const TVec4& colour, const std::shared_ptr<TTexture>& texture) {
    if (texture) {
        mRenderer->FillRect(rect, colour, texture);
        return;
    }
    // An untextured rectangle is relative to the viewport, so it is shifted to absolute
    // coordinates and then clipped. With viewport (100, 50, 300, 250), the rectangle (150, 0, 250,
    // 20) moves to (250, 50, 350, 70) and is cut to (250, 50, 300, 70). Textured fills above go
    // through unchanged.
    const TRect viewport = mRenderer->GetViewport();
    const TRect moved(rect.left + viewport.left, rect.top + viewport.top, rect.right + viewport.left,
                      rect.bottom + viewport.top);
    TRect clipped;
    clipped.Intersect(moved, viewport);
    mRenderer->FillRect(clipped, colour, nullptr);
}

TRect TRenderFacade::GetViewport() const { return mRenderer->GetViewport(); }

void TRenderFacade::PushViewport(const TRect& rect) { mRenderer->PushViewport(rect); }

void TRenderFacade::PopViewport() { mRenderer->PopViewport(); }

void TRenderFacade::PushClipRect(const TRect& rect) {
    mState->mClipStack.push_back(rect);
    mRenderer->SetClipRect(rect);
}

void TRenderFacade::PopClipRect() {
    std::vector<TRect>& stack = mState->mClipStack;
    // The bottom rectangle is never popped, because there would be none beneath it to restore; an
    // extra pop does nothing.
    if (stack.size() < 2)
        return;
    stack.pop_back();
    mRenderer->SetClipRect(stack.back());
}

TRect TRenderFacade::GetClipRect() const {
    return mState->mClipStack.empty() ? TRect(0, 0, 0, 0) : mState->mClipStack.back();
}

bool TRenderFacade::BeginRenderTarget(const std::shared_ptr<TTexture>& texture, TRenderTargetMode mode) {
    if (!texture || texture->IsSimple())
        return false;
    // A target cannot begin inside a frame or inside another target. While one is active mDrawing
    // is set as well, and EndRenderTarget clears both.
    if (mState->mDrawing || mState->mRenderTarget)
        return false;
    const bool ok = mRenderer->BeginRenderTarget(texture, mode);
    mState->mRenderTarget = ok;
    mState->mDrawing = ok;
    return ok;
}

void TRenderFacade::EndRenderTarget() {
    mRenderer->EndRenderTarget();
    mState->mRenderTarget = false;
    mState->mDrawing = false;
}

void TRenderFacade::SetCaptureTexture(const std::shared_ptr<TTexture>& texture) {
    if (!texture) {
        mState->mCaptureTexture.reset();
        return;
    }
    int width = 0, height = 0;
    bool fullScreen = false;
    mRenderer->GetDisplayInfo(&width, &height, &fullScreen);
    // Only a texture of exactly the display's size is taken; for any other, the previous capture
    // texture stays. Null, handled above, is the way to clear it.
    if (texture->GetWidth() == width && texture->GetHeight() == height)
        mState->mCaptureTexture = texture;
}

void TRenderFacade::SetOption(const TString& name, const TString& value) {
    if (name == "fps")
        mState->mReportFrameRate = value.ToInt() != 0;
    // The back end receives every option, "fps" included.
    mRenderer->SetOption(name, value);
}

bool TRenderFacade::ToggleStats() {
    mState->mOverlay = !mState->mOverlay;
    return mState->mOverlay;
}

// When Begin2d refuses, as in a nested scope, mOpen is false and this scope will not end the outer
// pass.
TDraw2dScope::TDraw2dScope() : mOpen(TRenderFacade::Get()->Begin2d()) {}

TDraw2dScope::~TDraw2dScope() { End(); }

void TDraw2dScope::End() {
    if (mOpen)
        TRenderFacade::Get()->End2d();
    // Clearing the flag lets End be called early: the destructor's call then does nothing.
    mOpen = false;
}
