// The single-instance lock: an exclusive lock on a file named after the instance.
#include "platform/instance/instance_lock.h"

#include "platform/instance/lock_files.h"
#include "platform/log/log_sink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tw::platform {

// Closing the descriptor gives up the lock; the file stays, as removing it could let two copies
// lock different files of one name.
InstanceLock::~InstanceLock() {
    if (mFd >= 0)
        close(mFd);
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    // Once held, the lock answers for any name: a second call does not compare it.
    if (mFd >= 0)
        return Result::Acquired;
    const std::string path = InstanceFilePath(name, ".lock");
    if (path.empty())
        return Result::Failed;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogLine("InstanceLock::Acquire: cannot open %s: %s", path.c_str(), strerror(errno));
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may overwrite errno; EWOULDBLOCK means another open holds the
        // lock, even one in this process.
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return Result::AlreadyRunning;
        LogLine("InstanceLock::Acquire: cannot lock %s: %s", path.c_str(), strerror(error));
        return Result::Failed;
    }
    mFd = fd;
    return Result::Acquired;
}

}  // namespace tw::platform
