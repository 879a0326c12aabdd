// What both window back ends share: the message queue behind the window and the calls that
// only pass through to it. A back end adds its own way of filling the queue.
#pragma once
#include "platform/os/os.h"
#include "platform/window/message_queue.h"
#include "platform/window/quit_signals.h"
#include "platform/window/window.h"

namespace tw::platform {

class QueuedWindow : public Window {
public:
    void Post(const Message& message) override { mQueue.Push(message); }
    void PostQuit(int code) override { mQueue.PostQuit(code); }
    bool TakeQuit(int& code) override { return mQueue.TakeQuit(code); }
    void StartTimer(int ms) override { mQueue.StartTimer(ms, Milliseconds()); }
    bool IsKeyHeld(int key) const override { return mQueue.IsKeyHeld(key); }

protected:
    // Queues the timer message when it is due and a caught termination signal's quit, then takes
    // the oldest message.
    bool TakeQueued(Message& out, uint32_t now) {
        mQueue.QueueDueTimer(now);
        if (TakeQuitSignal())
            mQueue.PostQuit(0);
        return mQueue.Take(out);
    }

    MessageQueue mQueue;
};

}  // namespace tw::platform
