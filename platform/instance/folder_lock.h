// An exclusive lock on a folder, shared by the programs that write in it. The folder itself is
// locked, so no file of the lock's own stands among the files it guards.
#pragma once
#include <chrono>
#include <string>

namespace tw::platform {

class FolderLock {
public:
    enum class Result { Acquired, Busy, Failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Waits at most `wait` while another holder keeps the folder (Busy after that). Failed, with a
    // log line, when the folder cannot be opened or locked at all. Held until Release or
    // destruction; every holder, in this process or another, excludes the others.
    Result Acquire(const std::string& folder, std::chrono::milliseconds wait);
    void Release();
    bool IsHeld() const { return mFd >= 0; }

private:
    int mFd = -1;
};

}  // namespace tw::platform
