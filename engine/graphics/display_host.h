// Everything the graphics layer asks of the engine around it: the platform shell's state
// (activity, embedding, zoom), the application's services (time, assets, the window manager,
// message boxes, exit) and, for the mouse cursor, its display context's surfaces, the mouse and the
// window system's cursor. The engine's default answers from the running application and the
// context; tests install their own to script the shell and the display.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include <cstdint>
#include <memory>

class TDXContext;
namespace tw::platform {
class DisplayDevice;
class Surface;
class Window;
}  // namespace tw::platform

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
    // where it was created, is first centred on its monitor. False when the window could not be
    // made full screen (it is left shown as a window).
    virtual bool ShowMainWindow(bool fullScreen, int width, int height);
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

    // The cursor's view of the display context it belongs to (null context: none, as in tools).
    virtual std::shared_ptr<tw::platform::DisplayDevice> GetDisplayDevice(TDXContext* context);
    virtual std::shared_ptr<tw::platform::Surface> GetVisibleSurface(TDXContext* context);
    virtual std::shared_ptr<tw::platform::Surface> GetDrawingSurface(TDXContext* context);
    virtual bool IsWindowed(TDXContext* context);
    virtual bool IsFlipDone(TDXContext* context);
    // The display's top-left on the desktop and the desktop's size, in desktop pixels.
    virtual TPoint GetScreenPosition(TDXContext* context);
    virtual TPoint GetDesktopSize(TDXContext* context);
    // The mouse as the system knows it, in game coordinates.
    virtual TPoint GetSystemMousePosition(TDXContext* context);
    // The window manager's screen, in game coordinates.
    virtual TRect GetScreenRect(TDXContext* context);
    // From any thread: the window tree is drawn again once the main thread next handles the mouse.
    virtual void RequestRedraw(TDXContext* context);
    virtual bool CopyFrontToBack(TDXContext* context);
    virtual void EvictManagedTextures();
    // The window system's cursor: a 32 x 32 ARGB picture with its hot spot (null pixels: none),
    // and whether it shows over the window.
    virtual bool SetSystemCursor(TDXContext* context, const uint32_t* argb, int hotX, int hotY);
    virtual void ShowSystemCursor(TDXContext* context, bool shown);
    // Frames shown so far: a new frame replaces the picture under a drawn cursor.
    virtual int GetPresentedFrameCount(TDXContext* context);
};

TDisplayHost& GetDisplayHost();
// Replaces the host (null restores the engine's default).
void SetDisplayHost(std::unique_ptr<TDisplayHost> host);
