// A folder locked with flock on the folder's own descriptor: the lock belongs to that open, so two
// holders in one process exclude each other as two processes do, and it goes with the process.
#include "platform/instance/folder_lock.h"

#include "platform/log/log_sink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tw::platform {

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
    if (mFd >= 0)
        close(mFd);  // closing the only descriptor of the open releases its lock
    mFd = -1;
}

FolderLock::Result FolderLock::Acquire(const std::string& folder, std::chrono::milliseconds wait) {
    if (mFd >= 0)
        return Result::Acquired;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        LogLine("FolderLock::Acquire: cannot open %s: %s", folder.c_str(), strerror(errno));
        return Result::Failed;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            LogLine("FolderLock::Acquire: cannot lock %s: %s", folder.c_str(), strerror(error));
            close(fd);
            return Result::Failed;
        }
        if (std::chrono::steady_clock::now() >= until) {
            close(fd);
            return Result::Busy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    mFd = fd;
    return Result::Acquired;
}

}  // namespace tw::platform
