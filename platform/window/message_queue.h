// The main window's message queue, shared by the back ends: messages in order, a posted quit
// that comes after all of them, a repeating timer, and the keyboard state as of the last key
// message taken. Posting is safe from any thread; taking is for the main thread.
#pragma once
#include "platform/window/keyboard_state.h"
#include "platform/window/window.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace tw::platform {

class MessageQueue {
public:
    void Push(const Message& message);
    void PostQuit(int code);
    bool TakeQuit(int& code);
    // The oldest message, or the posted quit once nothing else waits; false when empty.
    bool Take(Message& out);
    // Nothing waits, the quit included.
    bool IsIdle();

    // Queues a timer message when one is due at `now`.
    void StartTimer(int ms, uint32_t now);
    void QueueDueTimer(uint32_t now);

    bool IsKeyHeld(int key) const { return mKeys.IsHeld(key); }

private:
    std::mutex mMutex;
    std::deque<Message> mMessages;
    bool mQuitPosted = false;
    int mQuitCode = 0;
    int mTimerMs = 0;
    uint32_t mTimerDue = 0;
    KeyboardState mKeys;
};

}  // namespace tw::platform
