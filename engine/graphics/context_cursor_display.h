// What the display context's cursor sees: the context's surfaces and mouse, the display host's
// shell state, and the window system's cursor for a window.
#pragma once
#include "engine/graphics/mouse_cursor.h"
#include "platform/display/sdl/system_cursor.h"

class TDXContext;

class TContextCursorDisplay : public TCursorDisplay {
public:
    explicit TContextCursorDisplay(TDXContext* context) : mContext(context) {}

    std::shared_ptr<tw::platform::DisplayDevice> GetDevice() override;
    std::shared_ptr<tw::platform::Surface> GetVisibleSurface() override;
    std::shared_ptr<tw::platform::Surface> GetDrawingSurface() override;
    bool IsWindowed() override;
    bool IsFlipDone() override;
    bool IsShellActive() override;
    bool IsHostedPq() override;
    float GetZoom() override;
    TPoint GetScreenPosition() override;
    TPoint GetDesktopSize() override;
    TPoint GetSystemMousePosition() override;
    TRect GetScreenRect() override;
    void InvalidateWindows() override;
    uint32_t GetTime() override;
    bool CopyFrontToBack() override;
    void EvictManagedTextures() override {}  // the in-memory device manages no textures
    void ReportOutOfVideoMemory() override;
    bool IsMoviePlaying() override;
    bool SetSystemCursor(const uint32_t* argb, int hotX, int hotY) override;
    void ShowSystemCursor(bool shown) override;
    int GetPresentedFrameCount() override;

private:
    TDXContext* mContext;  // owns the cursor that owns this
    tw::platform::SystemCursor mSystemCursor;
};
