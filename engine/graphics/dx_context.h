// The display context: the display (device, visible and drawing surfaces), the render device, the
// device choice and the desktop mode. Creates the display for a mode, releases it on every change,
// and presents each frame (flip in full screen, blit in a window).
#pragma once
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/graphics/mouse_cursor.h"
#include "platform/display/display_device.h"
#include "platform/display/render_device.h"
#include "platform/display/sdl/system_cursor.h"
#include <atomic>
#include <memory>
#include <mutex>

// Flags of TDXContext::Create.
constexpr int kContextDefault = 1;
constexpr int kContextEmbedded = 2;
constexpr int kContextAntialias = 4;

// The display device with its visible and drawing surfaces.
class CDisplay {
public:
    virtual ~CDisplay();
    virtual void Cleanup();

    // The high 16 bits of flags pick a display adapter (0 = the default one).
    tw::platform::DisplayResult CreateFullScreen(int width, int height, int depth, int flags);
    tw::platform::DisplayResult CreateWindowed(int width, int height, bool videoMemory, int flags);
    tw::platform::DisplayResult CreateSurface(int width, int height, tw::platform::PixelFormat format,
                                              tw::platform::SurfaceKind kind, tw::platform::MemoryKind memory,
                                              std::shared_ptr<tw::platform::Surface>* out);
    tw::platform::DisplayResult Present();
    // Refreshes the window rectangle; true when it changed.
    bool UpdateBounds();

    const std::shared_ptr<tw::platform::DisplayDevice>& GetDevice() const { return mDevice; }
    const std::shared_ptr<tw::platform::Surface>& GetVisibleSurface() const { return mVisible; }
    const std::shared_ptr<tw::platform::Surface>& GetDrawingSurface() const { return mDrawing; }
    bool IsWindowed() const { return mWindowed; }
    const TRect& GetWindowRect() const { return mWindowRect; }

private:
    tw::platform::DisplayResult TryFullScreen(int adapter, int width, int height, int depth, int flags);

    std::shared_ptr<tw::platform::DisplayDevice> mDevice;
    std::shared_ptr<tw::platform::Surface> mVisible;
    std::shared_ptr<tw::platform::Surface> mDrawing;
    TRect mWindowRect;
    bool mWindowed = false;
    bool mCreatedOnce = false;
};

class TDXContext {
public:
    TDXContext();
    virtual ~TDXContext();

    bool Create(bool fullScreen, int width, int height, int depth, int flags);
    void ReleaseDevice();
    void ReadDesktopMode();
    void ClearZBuffer();
    bool IsFlipDone();
    // Full screen: the shown picture becomes the start of the next frame, without the cursor.
    bool CopyFrontToBack();
    // The copy alone, for the cursor (which holds its mutex around it).
    bool BlitFrontToBack();
    // Draws the cursor into the frame, shows it, and leaves the drawing surface clean.
    tw::platform::DisplayResult Present();

    tw::platform::RenderDevice* GetRenderDevice() const { return mRenderDevice.get(); }
    const std::shared_ptr<tw::platform::DisplayDevice>& GetDisplayDevice() const { return mDisplay.GetDevice(); }
    const std::shared_ptr<tw::platform::Surface>& GetDrawingSurface() const { return mDisplay.GetDrawingSurface(); }
    const std::shared_ptr<tw::platform::Surface>& GetVisibleSurface() const { return mDisplay.GetVisibleSurface(); }
    const tw::platform::RenderDeviceCaps& GetDeviceCaps() const { return mDeviceCaps; }
    bool IsHardwareDevice() const { return mHardwareDevice; }
    bool IsWindowed() const { return mDisplay.IsWindowed(); }
    TRect GetDisplayOrigin();
    // Refreshes the window rectangle; when the window moved, the cursor drawn at the old place is
    // forgotten and the mouse position read again. True when it moved.
    bool CheckWindowMoved();

    void SetDesktopMode(int colourCount, int width, int height);
    int GetDesktopColourCount() const { return mDesktopColours; }
    int GetDesktopWidth() const { return mDesktopWidth; }
    int GetDesktopHeight() const { return mDesktopHeight; }
    bool IsPalettisedPrimary() const { return mPalettisedPrimary; }
    bool WindowDoesNotFit() const { return mWindowDoesNotFit; }
    void SetVSync(bool on) { mVSync = on; }

    // The mouse position in game coordinates, as the shell last reported it.
    // The cursor thread reads it too.
    void MouseMoved(int x, int y) {
        mMouseX = x;
        mMouseY = y;
    }
    void MouseLeft() { mMouseX = mMouseY = -1; }
    void GetMousePosition(int* x, int* y) const {
        *x = mMouseX;
        *y = mMouseY;
    }

    TMouseCursor& GetCursor() { return *mCursor; }
    // The window system's cursor over a window, which the drawn cursor hands its picture.
    tw::platform::SystemCursor& GetSystemCursor() { return mSystemCursor; }
    // Serialises the surfaces with the shell's cursor thread; re-entered by nested cursor calls.
    std::recursive_timed_mutex& GetCursorMutex() { return mCursor->GetMutex(); }
    // The cursor asks for a window redraw from any thread; the main thread takes the request.
    void RequestInvalidate() { mInvalidatePending = true; }
    bool TakeInvalidateRequest() { return mInvalidatePending.exchange(false); }

private:
    bool ChooseDevice(int depth, bool embedded);
    void LogDeviceIdentifier();

    TString mInfo;
    CDisplay mDisplay;
    std::unique_ptr<tw::platform::RenderDevice> mRenderDevice;
    tw::platform::RenderDeviceCaps mDeviceCaps;
    int mDeviceIndex = -1;
    bool mHardwareDevice = false;
    bool mPalettisedPrimary = false;
    bool mWindowDoesNotFit = false;
    bool mBackBufferInVideoMemory = false;
    int mDesktopColours = -1;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    tw::platform::DisplayMode mDisplayMode;
    tw::platform::PixelFormat mDepthFormat = tw::platform::PixelFormat::Unknown;
    std::shared_ptr<tw::platform::Surface> mDepthBuffer;
    uint32_t mCursorColourKey = 0;
    bool mVSync = false;
    std::atomic<int> mMouseX{-1};
    std::atomic<int> mMouseY{-1};
    std::atomic<bool> mInvalidatePending{false};
    tw::platform::SystemCursor mSystemCursor;
    std::unique_ptr<TMouseCursor> mCursor;  // last: it reaches the display through this context
};
