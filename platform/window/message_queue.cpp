// The main window's message queue: ordered messages, a posted quit, a timer and the key state.
#include "platform/window/message_queue.h"

namespace tw::platform {

// Holds messages in order behind one mutex, which each function here locks. Take hands out the
// oldest and turns a posted quit into a Quit message only once no message is left, while TakeQuit
// takes the quit at once. Key state changes as a message is taken, not as it is pushed.
void MessageQueue::Push(const Message& message) {
    std::lock_guard lock(mMutex);
    mMessages.push_back(message);
}

void MessageQueue::PostQuit(int code) {
    std::lock_guard lock(mMutex);
    mQuitPosted = true;
    mQuitCode = code;
}

bool MessageQueue::TakeQuit(int& code) {
    std::lock_guard lock(mMutex);
    if (!mQuitPosted)
        return false;
    mQuitPosted = false;
    code = mQuitCode;
    return true;
}

bool MessageQueue::Take(Message& out) {
    std::lock_guard lock(mMutex);
    if (mMessages.empty()) {
        if (!mQuitPosted)
            return false;
        mQuitPosted = false;
        out = Message{};
        out.kind = MessageKind::Quit;
        out.quitCode = mQuitCode;
        return true;
    }
    out = mMessages.front();
    mMessages.pop_front();
    mKeys.Apply(out);
    return true;
}

bool MessageQueue::IsIdle() {
    std::lock_guard lock(mMutex);
    return mMessages.empty() && !mQuitPosted;
}

void MessageQueue::StartTimer(int ms, uint32_t now) {
    std::lock_guard lock(mMutex);
    mTimerMs = ms;
    mTimerDue = now + static_cast<uint32_t>(ms);
}

void MessageQueue::QueueDueTimer(uint32_t now) {
    std::lock_guard lock(mMutex);
    // A period of 0 or less means no timer. The signed difference keeps the test right when the
    // clock wraps.
    if (mTimerMs <= 0 || static_cast<int32_t>(now - mTimerDue) < 0)
        return;
    // Counted from now, so a late call queues one message, not a burst: a 50 ms timer due at 100
    // and checked at 230 is next due at 280.
    mTimerDue = now + static_cast<uint32_t>(mTimerMs);
    Message timer;
    timer.kind = MessageKind::Timer;
    mMessages.push_back(timer);
}

}  // namespace tw::platform
