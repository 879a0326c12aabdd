// Running copies counted by record locks on one byte of a shared file. Open-file-description
// locks: a copy's lock is its own even against another open of the file in the same process, and
// turning the lone copy's write lock into a read lock is one atomic step, so no other start can
// slip in between and find itself alone.
#include "platform/instance/running_copies.h"

#include "platform/instance/lock_files.h"
#include "platform/log/log_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tw::platform {

namespace {

// A lone copy holds the write lock only from its shell to the end of its start-up tidying.
constexpr auto kLongestWait = std::chrono::seconds(10);

bool LockByte(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

RunningCopies::~RunningCopies() {
    if (mFd >= 0)
        close(mFd);
}

bool RunningCopies::Join(const std::string& name) {
    if (mFd >= 0)
        return mHeldAlone;
    const std::string path = InstanceFilePath(name, ".copies");
    if (path.empty())
        return false;
    mFd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mFd < 0) {
        LogLine("RunningCopies::Join: cannot open %s: %s", path.c_str(), strerror(errno));
        return false;
    }
    if (LockByte(mFd, F_WRLCK)) {
        mHeldAlone = true;
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    while (!LockByte(mFd, F_RDLCK)) {
        const int error = errno;
        if ((error != EAGAIN && error != EACCES) || std::chrono::steady_clock::now() > until) {
            LogLine("RunningCopies::Join: %s stays locked (%s); this copy is not counted", path.c_str(),
                    error == EAGAIN || error == EACCES ? "another copy's start does not end" : strerror(error));
            close(mFd);
            mFd = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void RunningCopies::EndStart() {
    if (mFd >= 0 && mHeldAlone && !LockByte(mFd, F_RDLCK))
        LogLine("RunningCopies::EndStart: the lock could not be shared: %s", strerror(errno));
    mHeldAlone = false;
}

}  // namespace tw::platform
