// The cursor over the renderer's display context, the system cursor through SDL, and the link
// that routes the shell's cursor calls to it.
#include "engine/graphics/cursor_link.h"
#include "engine/core/asset_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/display_host.h"
#include "engine/graphics/dx_context.h"
#include "engine/graphics/model.h"
#include "engine/graphics/renderer.h"
#include "platform/display/display_device.h"
#include <SDL.h>

using namespace tw::platform;

class TRendererCursorDisplay : public TCursorDisplay {
public:
    explicit TRendererCursorDisplay(TCursorGraphicsLink* link) : mLink(link) {}
    ~TRendererCursorDisplay() override
    {
        if (mSdlCursor)
            SDL_FreeCursor(mSdlCursor);
    }

    std::shared_ptr<DisplayDevice> GetDevice() override
    {
        TDXContext* context = Context();
        return context ? context->GetDisplayDevice() : nullptr;
    }
    std::shared_ptr<Surface> GetVisibleSurface() override
    {
        TDXContext* context = Context();
        return context ? context->GetVisibleSurface() : nullptr;
    }
    std::shared_ptr<Surface> GetDrawingSurface() override
    {
        TDXContext* context = Context();
        return context ? context->GetDrawingSurface() : nullptr;
    }
    bool IsWindowed() override
    {
        TDXContext* context = Context();
        return !context || context->IsWindowed();
    }
    bool IsFlipDone() override
    {
        TDXContext* context = Context();
        return context && context->IsFlipDone();
    }
    bool IsShellActive() override { return GetDisplayHost().IsActive(); }
    bool IsHostedPq() override { return GetDisplayHost().IsHostedPq(); }
    float GetZoom() override { return GetDisplayHost().GetZoom(); }
    // In full screen the display is the desktop; in a window only the thread's refresh draws.
    TPoint GetScreenPosition() override { return TPoint(0, 0); }
    TPoint GetDesktopSize() override
    {
        const std::shared_ptr<Surface> visible = GetVisibleSurface();
        return visible ? TPoint(visible->Width(), visible->Height()) : TPoint(0, 0);
    }
    TPoint GetSystemMousePosition() override { return TPoint(mLink->mMouseX.load(), mLink->mMouseY.load()); }
    TRect GetScreenRect() override
    {
        const std::shared_ptr<Surface> drawing = GetDrawingSurface();
        const float zoom = GetZoom() > 0 ? GetZoom() : 1.0f;
        return drawing ? TRect(0, 0, int(float(drawing->Width()) / zoom), int(float(drawing->Height()) / zoom))
                       : TRect(0, 0, 0, 0);
    }
    // The window tree belongs to the main thread: the request waits for its next mouse call.
    void InvalidateWindows() override { mLink->mInvalidatePending = true; }
    uint32_t GetTime() override { return GetDisplayHost().GetTime(); }
    bool CopyFrontToBack() override
    {
        TDXContext* context = Context();
        return context && context->CopyFrontToBack();
    }
    void EvictManagedTextures() override {}   // the in-memory device manages no textures
    void ReportOutOfVideoMemory() override { GetDisplayHost().ReportOutOfVideoMemory(); }
    bool IsMoviePlaying() override { return GetDisplayHost().IsMoviePlaying(); }
    bool SetSystemCursor(const uint32_t* argb, int hotX, int hotY) override
    {
        if (!(SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO))
            return false;   // headless: no system cursor
        SDL_Cursor* cursor = nullptr;
        if (argb) {
            SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
            if (picture) {
                for (int y = 0; y < 32; ++y)
                    SDL_memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch, argb + y * 32, 32 * 4);
                cursor = SDL_CreateColorCursor(picture, hotX, hotY);
                SDL_FreeSurface(picture);
            }
            if (cursor)
                SDL_SetCursor(cursor);
        }
        if (!cursor)
            SDL_SetCursor(SDL_GetDefaultCursor());
        if (mSdlCursor)
            SDL_FreeCursor(mSdlCursor);
        mSdlCursor = cursor;
        return cursor != nullptr;
    }
    void ShowSystemCursor(bool shown) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO)
            SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }
    int GetPresentedFrameCount() override
    {
        const std::shared_ptr<DisplayDevice> device = GetDevice();
        return device ? device->PresentedFrameCount() : 0;
    }

private:
    static TDXContext* Context()
    {
        TRenderer* renderer = TRenderer::Get();
        return renderer ? renderer->GetContext() : nullptr;
    }

    TCursorGraphicsLink* mLink;
    SDL_Cursor* mSdlCursor = nullptr;
};

void RegisterGraphicsAssetLoaders()
{
    const TAssetLoader animation = [](const TString& name) -> std::shared_ptr<TAsset> {
        return TAnimatedTexture::Get(name);
    };
    RegisterAssetLoader("xml", animation);
    RegisterAssetLoader("anm", animation);
    RegisterAssetLoader("mesh", [](const TString& name) -> std::shared_ptr<TAsset> { return TModel::Get(name); });
}

std::unique_ptr<TRendererLink> MakeCursorGraphicsLink()
{
    return std::make_unique<TCursorGraphicsLink>();
}

TCursorGraphicsLink::TCursorGraphicsLink()
    : mCursor(std::make_unique<TMouseCursor>(std::make_unique<TRendererCursorDisplay>(this)))
{
    RegisterGraphicsAssetLoaders();
}

TCursorGraphicsLink::~TCursorGraphicsLink() = default;

void TCursorGraphicsLink::InvalidateIfAsked()
{
    if (mInvalidatePending.exchange(false))
        GetDisplayHost().InvalidateWindows();
}

void TCursorGraphicsLink::GetMousePosition(int& x, int& y)
{
    TGraphicsLink::GetMousePosition(x, y);
}

void TCursorGraphicsLink::MouseMoved(int& x, int& y)
{
    TGraphicsLink::MouseMoved(x, y);
    mMouseX = x;
    mMouseY = y;
    if (mHasCursor)
        mCursor->UpdateCursor(x, y, false);
    InvalidateIfAsked();
}

void TCursorGraphicsLink::MouseLeft()
{
    TGraphicsLink::MouseLeft();
    mCursor->HideCursor();
}

void TCursorGraphicsLink::ResetMouseState()
{
    TGraphicsLink::ResetMouseState();
    mCursor->ResetMouse();
}

void TCursorGraphicsLink::SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal)
{
    TRenderer* renderer = TRenderer::Get();
    if (!renderer || !renderer->IsDeviceReady())
        return;
    mCursor->SetMouseTexture(texture, hotX, hotY, internal);
    mHasCursor = mCursor->GetCursorTexture() != nullptr || mCursor->HasSystemCursor();
    InvalidateIfAsked();
}

void TCursorGraphicsLink::ShowDrawnCursor(bool shown)
{
    mCursor->SetCursorVisible(shown);
    mHasCursor = mCursor->GetCursorTexture() != nullptr || mCursor->HasSystemCursor();
}

int TCursorGraphicsLink::RefreshCursor()
{
    if (!mHasCursor)
        return -1;
    const TPoint p = mCursor->UpdateCursor(-1, -1, false);
    return p.x < 0 ? 0 : p.x;
}
