// The engine's own mouse cursor: a picture blitted onto the display surfaces with the background
// underneath saved and restored, refreshed from the main thread and from the shell's cursor
// thread under one recursive, timed cursor mutex; in a window the system (SDL) cursor shows the
// same picture instead.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "platform/display/display_result.h"
#include <cstdint>
#include <memory>
#include <mutex>

class TDXContext;
class TDisplayHost;
class TTexture;
namespace tw::platform {
class DisplayDevice;
class Surface;
}  // namespace tw::platform

class TMouseCursor {
public:
    // The cursor of the context; it asks the display host (the engine's, unless one is given)
    // about the context's surfaces, the mouse and the shell.
    explicit TMouseCursor(TDXContext* context, TDisplayHost* host = nullptr);
    ~TMouseCursor();
    TMouseCursor(const TMouseCursor&) = delete;
    TMouseCursor& operator=(const TMouseCursor&) = delete;

    // The cursor mutex; re-entered by the main thread's nested cursor calls.
    std::recursive_timed_mutex& GetMutex() { return mMutex; }

    bool SetMouseTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool hardware);
    // (-1, -1): the cursor thread's refresh, which waits at most 5 ms for the mutex.
    TPoint UpdateCursor(int x, int y, bool force);
    void HideCursor();
    void EraseCursorFromDrawingSurface();
    void ResetMouse();
    // The window moved: the drawn cursor is no longer where it was drawn; re-read the mouse.
    void WindowMoved();
    TPoint GetMousePosition();
    bool ApplyCursor(bool shown);
    void SetCursorVisible(bool shown);
    // After a device restore (and from Present when the surfaces were lost): rebuilds them.
    void RestoreMouseImage();
    // The display's part of a frame: with the mutex held, rebuild lost surfaces and draw the
    // cursor into the drawing surface before it is shown.
    void BeforePresent();
    // After the frame is shown: in a window the drawn cursor is taken out of the drawing surface
    // again (it stays on the shown picture), so the next frame starts clean.
    void AfterPresent();
    // Full screen: the shown picture is copied into the drawing surface and the cursor erased
    // from the copy; it stays drawn, since it is still on the shown picture.
    bool CopyFrontToBack();
    std::shared_ptr<TTexture> GetCursorTexture() const;

    // State for the display code and tests.
    bool IsDrawn() const { return mDrawn; }
    bool AreSurfacesLost() const { return mSurfacesLost; }
    bool HasSystemCursor() const { return mHasSystemCursor; }
    uint32_t GetColourKey() const { return mColourKey; }

private:
    bool SetSystemCursorFrom(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
    bool MakeCursorSurfaces(const std::shared_ptr<TTexture>& texture);
    bool CreateSaveSurface(const std::shared_ptr<tw::platform::DisplayDevice>& device,
                           std::shared_ptr<tw::platform::Surface>* out, tw::platform::DisplayResult* result);
    TPoint DrawAt(const TPoint& position, bool force, const std::shared_ptr<tw::platform::Surface>& target);
    bool InsideDesktop(bool realCoordinates);
    void PutBackSaved(const std::shared_ptr<tw::platform::Surface>& target);
    bool Lost(tw::platform::DisplayResult result);

    TDisplayHost& Host();

    TDXContext* mContext;  // owns this cursor; null in tests that give a host of their own
    TDisplayHost* mHost;
    std::recursive_timed_mutex mMutex;

    int mSaveIndex = 0;
    uint32_t mLastRefresh = 0;
    bool mDrawToDrawingSurface = false;
    std::shared_ptr<tw::platform::Surface> mSave[2];
    std::shared_ptr<tw::platform::Surface> mCursorSurface;
    std::shared_ptr<tw::platform::Surface> mDrawnOn;  // where the drawn cursor is
    bool mDrawn = false;
    bool mNoSaveSurfaces = false;
    bool mSurfacesLost = false;
    TPoint mMouse{-1, -1};
    TPoint mLastDrawn{-1, -1};
    TPoint mHotOffset{0, 0};
    int mWidth = 0, mHeight = 0;
    bool mPositionKnown = false;
    uint32_t mColourKey = 0;
    std::shared_ptr<TTexture> mTexture;
    std::shared_ptr<TTexture> mHiddenTexture;
    std::shared_ptr<TTexture> mSystemTexture;
    TPoint mSystemHotSpot{0, 0};
    bool mHasSystemCursor = false;
    bool mCursorShown = true;    // as last applied
    int mSystemCursorMode = -1;  // the mode it was applied in: 1 a window, 0 full screen
    bool mRestoring = false;
    bool mListenerAdded = false;
    int mDrawnFrame = 0;  // the frame the drawn cursor is part of
    TRect mDrawnRect;     // where the drawn cursor covers the target
    TRect mDrawnLocal;    // the same pixels in the save surface
};
