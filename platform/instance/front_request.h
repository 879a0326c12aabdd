// A second start asks the running copy to bring its window to the front: one datagram on a Unix
// socket beside the instance lock ("<name>.front"), on which only the lock's holder listens.
#pragma once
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
    // True when this user asked at least once since the last call. Never waits; what is not a
    // request (longer, other bytes, another user's) is read, dropped and answers nothing.
    bool TakeRequest();
    bool IsListening() const { return mFd >= 0; }

private:
    void Close();

    int mFd = -1;
    std::string mPath;
};

// Asks the copy holding `name`'s instance lock to come to the front. False, with a log line, when
// no copy of this user listens there.
bool AskToComeToFront(const std::string& name);

}  // namespace tw::platform
