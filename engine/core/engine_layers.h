// The links from the engine core up to the layers built on it (renderer, window manager, script
// host, vector-font drawer, sound manager). Each layer registers a factory at start-up; a layer
// that registered none is served by its stand-in (stand_in_layers.h).
#pragma once
#include <functional>
#include <memory>

class TTexture;
class TScriptHostLink;

class TRendererLink {
public:
    virtual ~TRendererLink() = default;
    // The device is present and not lost.
    virtual bool IsDeviceReady() = 0;
    // Tries to restore a lost device and every live asset.
    virtual void RestoreDisplay() = 0;
    virtual bool SetDisplay(int width, int height, bool fullscreen, bool hosted) = 0;
    // Whether SetDisplay shows and sizes the main window; when not, the shell does it.
    virtual bool ShowsWindow() const = 0;
    virtual bool IsFullscreen() = 0;
    virtual bool SetFullscreen(bool on) = 0;
    virtual void ToggleStatistics() = 0;
    virtual bool IsFlipDone() = 0;
    virtual void HandleOutOfVideoMemory() = 0;
    virtual void SetVsync(int interval) = 0;
    // The desktop mode changed while the window was minimised.
    virtual void RereadDesktop() = 0;
    virtual void ResetFrameCount() = 0;
    // Display-mode set-up after SetDisplay: pixel-offset calibration, then the clip rectangle.
    virtual void CalibratePixelOffset() = 0;
    virtual void ResetClip(int width, int height) = 0;

    // Mouse: the last known position, and the window procedure's updates.
    virtual void GetMousePosition(int& x, int& y) = 0;
    // The mouse moved to a client position; answers the position the engine should use.
    virtual void MouseMoved(int& x, int& y) = 0;
    virtual void MouseLeft() = 0;

    // A simple texture (the kind cursors use) loaded by name; null when it cannot be loaded.
    virtual std::shared_ptr<TTexture> LoadSimpleTexture(const char* name) {
        (void)name;
        return nullptr;
    }
    // Drawn cursor.
    virtual void SetCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool internal) = 0;
    virtual void ShowDrawnCursor(bool shown) = 0;
    // Called by the cursor thread; answers the cursor's x, or -1 when no cursor is set.
    virtual int RefreshCursor() = 0;
    // Main thread, once per event-pump pass: shows what other threads (the cursor) left on the
    // display between frames.
    virtual void ServiceDisplay() = 0;
};

class TWindowManagerLink {
public:
    virtual ~TWindowManagerLink() = default;
    // Creates the window manager's script and installs it.
    virtual void InstallScript() = 0;
    virtual TScriptHostLink* GetScript() = 0;
    // Set once the string tables are loaded: labels are string-table keys from then on.
    virtual void SetStringsLoaded(bool loaded) = 0;
    virtual bool HasRootWindow() = 0;
    virtual void CreateRootWindow(int width, int height) = 0;
    // Fills the root window's rectangle with transparent black (the first display mode).
    virtual void ClearRootWindow() = 0;
    // The whole tree must be drawn again.
    virtual void Invalidate() = 0;
    virtual bool IsMoviePlaying() = 0;
    virtual bool IsInputBlocked() = 0;
    virtual void AbortMovie() = 0;
};

class TScriptHostLink {
public:
    virtual ~TScriptHostLink() = default;
    virtual bool RunFile(const char* name) = 0;
    virtual bool RunText(const char* text) = 0;
};

class TFontDrawerLink {
public:
    virtual ~TFontDrawerLink() = default;
    // A display mode was set: the drawer is made anew and measures what the device offers.
    virtual void ProbeDevice() = 0;
};

class TSoundManagerLink {
public:
    virtual ~TSoundManagerLink() = default;
    virtual bool Init() = 0;
    // Paused while the game is hidden or inactive.
    virtual void SetActive(bool active) = 0;
    // End-of-sound callbacks and retired streams, on the main thread.
    virtual void ProcessNotifications() = 0;
    virtual float GetMasterVolume() = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

struct TEngineLayers {
    std::function<std::unique_ptr<TRendererLink>()> renderer;
    std::function<std::unique_ptr<TWindowManagerLink>()> windowManager;
    std::function<std::unique_ptr<TFontDrawerLink>()> fontDrawer;
    std::function<std::unique_ptr<TSoundManagerLink>()> soundManager;
    // Ends the online layer's background work (HTTP workers) once the game's main returned,
    // before anything they log to goes.
    std::function<void()> stopNetwork;
};

// The higher layers register before the engine entry runs; an empty factory means the stand-in.
void SetEngineLayers(const TEngineLayers& layers);
std::unique_ptr<TRendererLink> MakeRendererLink();
std::unique_ptr<TWindowManagerLink> MakeWindowManagerLink();
std::unique_ptr<TFontDrawerLink> MakeFontDrawerLink();
std::unique_ptr<TSoundManagerLink> MakeSoundManagerLink();
void StopNetworkLayer();
