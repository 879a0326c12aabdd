// The window without a display, fed by tests or an input script.
#include "platform/window/headless/headless_window.h"

#include "platform/os/os.h"

namespace tw::platform {

// Stands in for a real window by keeping its state in plain fields and its input in the inherited
// queue. TakeMessage first plays the script, whose player pushes messages, changes the foreground
// flag or requests a frame capture, and then takes the oldest queued message. BringToFront and
// Minimise change the flags and queue the messages that go with the change.
bool HeadlessWindow::Create(const WindowOptions& options) {
    mTitle = options.title;
    mWidth = options.width;
    mHeight = options.height;
    mCreated = true;
    mShown = false;
    return true;
}

void HeadlessWindow::SetClientSize(int width, int height) {
    mWidth = width;
    mHeight = height;
}

void HeadlessWindow::GetClientSize(int& width, int& height) const {
    width = mWidth;
    height = mHeight;
}

bool HeadlessWindow::LoadInputScript(const std::string& path) {
    if (!mScript.LoadFile(path))
        return false;
    mHasScript = true;
    return true;
}

void HeadlessWindow::SetInputScript(const std::string& text) {
    mScript.Parse(text);
    mHasScript = true;
}

void HeadlessWindow::PlayScript() {
    if (!mHasScript || mScript.IsFinished())
        return;
    InputScript::Player player;
    player.emit = [this](const Message& message) { mQueue.Push(message); };
    player.activate = [this](bool active) { mForeground = active; };
    player.capture = [](const std::string& path) { RequestFrameCapture(FromStartFolder(path)); };
    mScript.Play(Milliseconds(), player);
}

void HeadlessWindow::BringToFront() {
    ++mBroughtToFront;
    Message message;
    // A minimised window that is still in the foreground gets only the Size message; one already
    // restored and active gets none, though the call is counted.
    if (mMinimised) {
        mMinimised = false;
        mShown = true;
        message.kind = MessageKind::Size;
        mQueue.Push(message);
    }
    if (!mForeground) {
        mForeground = true;
        message.kind = MessageKind::ActivateApp;
        message.active = true;
        mQueue.Push(message);
    }
}

void HeadlessWindow::Minimise() {
    mShown = false;
    mMinimised = true;
    Message message;
    message.kind = MessageKind::Size;
    message.minimised = true;
    mQueue.Push(message);
}

bool HeadlessWindow::TakeMessage(Message& out) {
    PlayScript();
    return TakeQueued(out, Milliseconds());
}

void HeadlessWindow::WaitForMessage(int ms) {
    // Sleeps 1 ms at most, however long the wait asked for: script commands fall due by the clock
    // and only TakeMessage plays them, so an idle queue may fill soon.
    if (mQueue.IsIdle())
        SleepMilliseconds(ms < 1 ? ms : 1);
}

}  // namespace tw::platform
