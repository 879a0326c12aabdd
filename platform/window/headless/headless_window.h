// The window without a display: a queue that tests or an input script fill.
#pragma once
#include "platform/window/headless/input_script.h"
#include "platform/window/queued_window.h"

namespace tw::platform {

class HeadlessWindow : public QueuedWindow {
public:
    bool Create(const WindowOptions& options) override;
    void SetTitle(const std::string& title) override { mTitle = title; }
    void SetClientSize(int width, int height) override;
    void GetClientSize(int& width, int& height) const override;
    void GetClientPosition(int& x, int& y) const override {
        x = mX;
        y = mY;
    }
    // No frame: the window is its client area.
    ScreenRect GetFrameRect() const override { return ScreenRect{mX, mY, mX + mWidth, mY + mHeight}; }
    void MoveFrameTo(int x, int y) override { SetClientPosition(x, y); }
    // Without a display there is no monitor; callers fall back to the display device's desktop.
    bool GetMonitorArea(bool, ScreenRect&) const override { return false; }
    void Show(bool shown) override {
        mShown = shown;
        mMinimised = false;
    }
    bool IsShown() const override { return mShown; }
    bool SetFullscreen(bool on) override {
        mFullscreen = on;
        return true;
    }
    bool IsFullscreen() const override { return mFullscreen; }
    bool IsForeground() const override { return mForeground; }
    // Counted.
    void Raise() override { ++mRaised; }
    // Recorded; restores and activates as a window manager would, each with its message.
    void BringToFront() override;
    void Minimise() override;

    bool TakeMessage(Message& out) override;
    void WaitForMessage(int ms) override;

    void CaptureMouse(bool on) override { mCaptured = on; }
    void TakeKeyboardFocus() override {}
    void TrackHover() override {}
    void TrackLeave() override {}

    bool SetClipboardText(const std::string& text) override {
        mClipboard = text;
        return true;
    }
    std::string GetClipboardText() override { return mClipboard; }

    bool LoadInputScript(const std::string& path);
    void SetInputScript(const std::string& text);

    // For tests.
    void SetClientPosition(int x, int y) {
        mX = x;
        mY = y;
    }
    const std::string& GetTitle() const { return mTitle; }
    int GetBroughtToFrontCount() const { return mBroughtToFront; }
    int GetRaisedCount() const { return mRaised; }
    // The focus changes without its message yet, as a display's flag may run ahead of it.
    void SetForegroundAheadOfItsMessage(bool foreground) { mForeground = foreground; }

private:
    void PlayScript();

    InputScript mScript;
    bool mHasScript = false;
    std::string mTitle;
    std::string mClipboard;
    int mWidth = 0, mHeight = 0;
    int mX = 0, mY = 0;
    bool mCreated = false, mShown = false, mFullscreen = false, mForeground = true, mCaptured = false;
    bool mMinimised = false;
    int mBroughtToFront = 0;
    int mRaised = 0;
};

}  // namespace tw::platform
