// The running copies of a game, of every kind: those held to one copy by the instance lock and
// those started beside others. Each holds a shared lock on "<name>.copies" while it runs. A copy
// that finds no other may tidy up after earlier runs (start the log afresh, remove what cut-short
// saves left behind); until it ends its start it holds the lock alone, so a copy starting
// meanwhile waits instead of writing into what is being tidied.
#pragma once
#include <string>

namespace tw::platform {

class RunningCopies {
public:
    RunningCopies() = default;
    ~RunningCopies();
    RunningCopies(const RunningCopies&) = delete;
    RunningCopies& operator=(const RunningCopies&) = delete;

    // Counts this copy in. True when no other copy of the name runs. When the lock file cannot
    // be had, or a lone copy's start takes too long, the answer is false: the safe side.
    bool Join(const std::string& name);
    // The start is done: copies waiting in Join go on. Joined, this copy stays counted.
    void EndStart();

private:
    int mFd = -1;
    bool mHeldAlone = false;
};

}  // namespace tw::platform
