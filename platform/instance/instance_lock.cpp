// The single-instance lock: an exclusive lock on a file named after the instance.
#include "platform/instance/instance_lock.h"

#include "platform/log/log_sink.h"
#include "platform/os/os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tw::platform {

InstanceLock::~InstanceLock() {
    if (mFd >= 0)
        close(mFd);
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    if (mFd >= 0)
        return Result::Acquired;
    std::string folder;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        folder = runtime;
    else
        folder = "/tmp/tanglewood-" + std::to_string(getuid());
    if (!MakeFolders(folder)) {
        LogLine("InstanceLock::Acquire: cannot create %s", folder.c_str());
        return Result::Failed;
    }
    std::string safeName = name;
    for (char& c : safeName)
        if (c == '/')
            c = '_';
    std::string path = folder + "/" + safeName + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogLine("InstanceLock::Acquire: cannot open %s: %s", path.c_str(), strerror(errno));
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
