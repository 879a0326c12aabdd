#include "platform/window/headless/headless_window.h"

#include "platform/os/os.h"

namespace tw::platform {

bool HeadlessWindow::Create(const WindowOptions& options)
{
    mTitle = options.title;
    mWidth = options.width;
    mHeight = options.height;
    mCreated = true;
    mShown = false;
    return true;
}

void HeadlessWindow::SetClientSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

void HeadlessWindow::GetClientSize(int& width, int& height) const
{
    width = mWidth;
    height = mHeight;
}

bool HeadlessWindow::LoadInputScript(const std::string& path)
{
    if (!mScript.LoadFile(path))
        return false;
    mHasScript = true;
    return true;
}

void HeadlessWindow::SetInputScript(const std::string& text)
{
    mScript.Parse(text);
    mHasScript = true;
}

void HeadlessWindow::PlayScript()
{
    if (!mHasScript || mScript.IsFinished())
        return;
    InputScript::Player player;
    player.emit = [this](const Message& message) { mQueue.push_back(message); };
    player.activate = [this](bool active) { mForeground = active; };
    player.capture = [](const std::string& path) { RequestFrameCapture(path); };
    mScript.Play(Milliseconds(), player);
}

bool HeadlessWindow::TakeMessage(Message& out)
{
    std::lock_guard lock(mMutex);
    PlayScript();
    if (mTimerMs > 0 && static_cast<int32_t>(Milliseconds() - mTimerDue) >= 0) {
        mTimerDue = Milliseconds() + static_cast<uint32_t>(mTimerMs);
        Message timer;
        timer.kind = MessageKind::Timer;
        mQueue.push_back(timer);
    }
    if (mQueue.empty()) {
        if (!mQuitPosted)
            return false;
        mQuitPosted = false;
        out = Message{};
        out.kind = MessageKind::Quit;
        out.quitCode = mQuitCode;
        return true;
    }
    out = mQueue.front();
    mQueue.pop_front();
    mKeys.Apply(out);
    return true;
}

void HeadlessWindow::Post(const Message& message)
{
    std::lock_guard lock(mMutex);
    mQueue.push_back(message);
}

void HeadlessWindow::PostQuit(int code)
{
    std::lock_guard lock(mMutex);
    mQuitPosted = true;
    mQuitCode = code;
}

bool HeadlessWindow::TakeQuit(int& code)
{
    std::lock_guard lock(mMutex);
    if (!mQuitPosted)
        return false;
    mQuitPosted = false;
    code = mQuitCode;
    return true;
}

void HeadlessWindow::WaitForMessage(int ms)
{
    {
        std::lock_guard lock(mMutex);
        if (!mQueue.empty() || mQuitPosted)
            return;
    }
    SleepMilliseconds(ms < 1 ? ms : 1);
}

void HeadlessWindow::StartTimer(int ms)
{
    std::lock_guard lock(mMutex);
    mTimerMs = ms;
    mTimerDue = Milliseconds() + static_cast<uint32_t>(ms);
}

} // namespace tw::platform
