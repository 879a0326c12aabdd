// A second start asks the running copy to bring its window to the front: one datagram on a Unix
// socket beside the instance lock ("<name>.front"), on which only the lock's holder listens.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>

namespace tw::platform {

class FrontRequestListener {
public:
    FrontRequestListener() = default;
    ~FrontRequestListener();
    FrontRequestListener(const FrontRequestListener&) = delete;
    FrontRequestListener& operator=(const FrontRequestListener&) = delete;

    // Listens for `name`'s requests. The caller holds the instance lock, so a socket or a link at
    // the path was left by a copy that ended: it is removed (a link, never what it points to).
    // False, with a log line, when this copy cannot listen; the game runs on without it.
    bool Listen(const std::string& name);
    // True when this user asked since the last call and the request starts a burst: requests
    // that follow each other within a second are one, answered once however long they go on.
    // Never waits: each call empties the queue; what is not a request (longer, other bytes,
    // another user's) is read, dropped and answers nothing.
    bool TakeRequest();
    bool IsListening() const { return mFd >= 0; }

private:
    void Close();

    int mFd = -1;
    std::string mPath;
    // The socket's file as bound: at the end only that file is removed.
    dev_t mDevice = 0;
    ino_t mInode = 0;
    bool mAskedBefore = false;
    std::chrono::steady_clock::time_point mLastAsked;
};

// Asks the copy holding `name`'s instance lock to come to the front, waiting up to two seconds for
// room while its queue is full. False, with a log line, when no copy of this user listens there.
bool AskToComeToFront(const std::string& name);

}  // namespace tw::platform
