// The graphics layer as the engine core sees it: the renderer link the core's platform shell drives
// (display mode, restore, full screen, statistics, mouse), registered at start-up. The shell's
// cursor calls and the cursor thread's refresh reach the display context's TMouseCursor. What the
// graphics layer asks back goes through TDisplayHost.
#pragma once
#include "engine/core/engine_layers.h"
#include <atomic>
#include <memory>

class TMouseCursor;

class TGraphicsLink final : public TRendererLink {
public:
    TGraphicsLink();
    ~TGraphicsLink() override;

    bool IsDeviceReady() override;
    void RestoreDisplay() override;
    bool SetDisplay(int width, int height, bool fullscreen, bool hosted) override;
    bool ShowsWindow() const override { return true; }
    bool IsFullscreen() override;
    bool SetFullscreen(bool on) override;
    void ToggleStatistics() override;
    bool IsFlipDone() override;
    void HandleOutOfVideoMemory() override;
    void SetVsync(int interval) override;
    void RereadDesktop() override;
    void ResetFrameCount() override;
    void CalibratePixelOffset() override;
    void ResetClip(int width, int height) override;
    void GetMousePosition(int& x, int& y) override;
    void MouseMoved(int& x, int& y) override;
    void MouseLeft() override;
    std::shared_ptr<TTexture> LoadSimpleTexture(const char* name) override;
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) override;
    void ShowDrawnCursor(bool shown) override;
    int RefreshCursor() override;  // the cursor thread
    void ServiceDisplay() override;

private:
    static TMouseCursor* Cursor();  // the renderer's, null without a renderer
    static void InvalidateIfAsked();

    bool mAttachedToWindow = false;
    std::atomic<bool> mHasCursor{false};
};

// The factory the engine's layer table takes.
std::unique_ptr<TRendererLink> MakeGraphicsLink();
