// What the display code needs from the platform shell and the application: activity, embedding,
// zoom, message boxes, process exit, assets and the window manager. The engine's default answers
// from the running application; tests install their own to script the shell and catch boxes.
#pragma once
#include <cstdint>
#include <memory>

namespace tw::platform {
class Window;
}

// Message-box flags, as the display set-up shows them.
constexpr int kBoxOk = 0;
constexpr int kBoxIconError = 0x10;
constexpr int kBoxIconExclamation = 0x30;

class TDisplayHost {
public:
    virtual ~TDisplayHost() = default;

    // Shell state.
    virtual bool IsActive();
    virtual bool IsShown();
    virtual bool IsActivationPending();
    virtual bool IsMainWindowForeground();
    virtual bool IsEmbedded();  // zoomed into a host window
    virtual bool HasHost();     // a host window handle is present
    virtual bool IsHostAlive();
    virtual bool IsHostedPq();  // started with "-pq="
    virtual bool IsTarvoEdition();
    virtual float GetZoom();
    virtual void SetZoom(float zoom);
    virtual void SetResetPending();
    // The main window; none in tools and in tests that give none.
    virtual tw::platform::Window* GetMainWindow();
    // Sizes the main window for the new mode and shows it; a window still at the desktop's corner,
    // where it was created, is first centred on its monitor.
    virtual void ShowMainWindow(bool fullScreen, int width, int height);
    // The main window's client area top-left on the desktop; (0, 0) without a window.
    virtual void GetMainWindowPosition(int& x, int& y);

    // Application services.
    virtual uint32_t GetTime();
    virtual void Sleep(int ms);
    virtual void ReportOutOfVideoMemory();  // TApplication::HandleOutOfVideoMemory
    virtual void ReleaseAllAssets();
    virtual void RestoreAllAssets();
    virtual int CountAssets();
    virtual void RunRestoreTasks();
    virtual bool HasWindowManager();
    virtual void InvalidateWindows();
    virtual bool IsMoviePlaying();
    virtual void SelectDefaultCursor();

    // The owner is the main window when `owned`, else none.
    virtual void ShowMessageBox(const char* text, const char* title, int flags, bool owned);
    virtual void ExitProcess(int code);
    virtual void PostQuit(int code);
};

TDisplayHost& GetDisplayHost();
// Replaces the host (null restores the engine's default).
void SetDisplayHost(std::unique_ptr<TDisplayHost> host);
