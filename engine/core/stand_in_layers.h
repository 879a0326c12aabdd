// Stand-ins for the layers above the core that a program has not registered (the core's own
// tests, or the window tests, which run without sound). Each says once in the log that it stands
// in and does nothing it would have to claim, except what keeps the engine running: the display
// counts as ready, the shell shows the window itself, and the mouse position is kept for events.
#pragma once
#include "engine/core/engine_layers.h"

#include <memory>

class TStandInRenderer : public TRendererLink {
public:
    bool IsDeviceReady() override { return true; }
    void RestoreDisplay() override {}
    bool SetDisplay(int width, int height, bool fullscreen, bool hosted) override;
    bool ShowsWindow() const override { return false; }
    bool IsFullscreen() override { return false; }
    bool SetFullscreen(bool on) override;
    void ToggleStatistics() override;
    bool IsFlipDone() override { return true; }
    void HandleOutOfVideoMemory() override {}
    void SetVsync(int) override {}
    void RereadDesktop() override {}
    void ResetFrameCount() override {}
    void CalibratePixelOffset() override {}
    void ResetClip(int, int) override {}
    void GetMousePosition(int& x, int& y) override;
    void MouseMoved(int& x, int& y) override;
    void MouseLeft() override {}
    void SetCursor(const std::shared_ptr<TTexture>&, int, int, bool) override {}
    void ShowDrawnCursor(bool) override {}
    int RefreshCursor() override { return -1; }
    void ServiceDisplay() override {}

private:
    int mMouseX = 0, mMouseY = 0;
};

class TStandInScriptHost : public TScriptHostLink {
public:
    bool RunFile(const char* name) override;
    bool RunText(const char* text) override;
};

class TStandInWindowManager : public TWindowManagerLink {
public:
    void InstallScript() override;
    TScriptHostLink* GetScript() override { return mScript.get(); }
    void SetStringsLoaded(bool) override {}
    bool HasRootWindow() override { return false; }
    void CreateRootWindow(int, int) override;
    void ClearRootWindow() override {}
    void Invalidate() override {}
    bool IsMoviePlaying() override { return false; }
    bool IsInputBlocked() override { return false; }
    void AbortMovie() override {}

private:
    std::unique_ptr<TStandInScriptHost> mScript;
};

class TStandInFontDrawer : public TFontDrawerLink {
public:
    void ProbeDevice() override;
};

class TStandInSoundManager : public TSoundManagerLink {
public:
    bool Init() override;
    void SetActive(bool) override {}
    void ProcessNotifications() override {}
    float GetMasterVolume() override { return mVolume; }
    void SetMasterVolume(float volume) override { mVolume = volume; }

private:
    float mVolume = 1.0f;
};
