// Single-instance rule: an exclusive lock on a file named after the instance.
#pragma once
#include <string>

namespace tw::platform {

class InstanceLock {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Locks "<name>.lock" in the instance folder (see lock_files.h), never through a link at that
    // name; held until destruction.
    Result Acquire(const std::string& name);

private:
    int mFd = -1;
};

}  // namespace tw::platform
