// The window on a real display through SDL2.
#pragma once
#include "platform/window/activating_click.h"
#include "platform/window/queued_window.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace tw::platform {

// SDL's drivers that show nothing ("offscreen", "dummy") count only when SDL_VIDEODRIVER (`chosen`)
// names one; the others show a real window.
bool IsVisibleVideoDriver(const char* driver, const char* chosen);

// Whether a window with these SDL window flags is restored before it is raised: a minimised one,
// which may also be hidden (unmapped) or still shown (a manager that keeps it mapped), and never
// one that is only hidden.
bool NeedsRestoring(uint32_t sdlFlags);

class SdlWindow : public QueuedWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() override;

    bool Create(const WindowOptions& options) override;
    void SetTitle(const std::string& title) override;
    void SetClientSize(int width, int height) override;
    void GetClientSize(int& width, int& height) const override;
    void GetClientPosition(int& x, int& y) const override;
    ScreenRect GetFrameRect() const override;
    void MoveFrameTo(int x, int y) override;
    bool GetMonitorArea(bool workArea, ScreenRect& area) const override;
    void Show(bool shown) override;
    bool IsShown() const override;
    bool SetFullscreen(bool on) override;
    bool IsFullscreen() const override;
    bool IsForeground() const override;
    void Raise() override;
    void BringToFront() override;
    void Minimise() override;

    bool TakeMessage(Message& out) override;
    void WaitForMessage(int ms) override;

    void CaptureMouse(bool on) override;
    void TakeKeyboardFocus() override;
    void TrackHover() override;
    void TrackLeave() override { mTrackLeave = true; }

    bool SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() override;

    // The display layer presents into this window.
    SDL_Window* GetSdlWindow() const { return mWindow; }

private:
    // Asks the display for the window's size, one round trip under X: done on the window's own
    // events and after the requests that change it, never per present or mouse event.
    void Measure();
    // A window position as a position in the picture, which scaled full screen letterboxes.
    void ToPicture(int& x, int& y) const;
    // Appends the messages an SDL event makes to `batch`.
    void Translate(const SDL_Event& event, std::vector<Message>& batch);

    SDL_Window* mWindow = nullptr;
    bool mVideoStarted = false;
    ActivatingClickDetector mActivatingClick;
    bool mHoverArmed = false, mTrackLeave = false;
    uint32_t mLastMoveAt = 0;
    bool mStackChecked = false;
    uint32_t mStackCheckedAt = 0;
    int mMouseX = 0, mMouseY = 0;  // in the picture
    int mPictureWidth = 0, mPictureHeight = 0;  // the client size asked for: the game's picture
    int mWidth = 0, mHeight = 0;                // the client size as last measured
};

}  // namespace tw::platform
