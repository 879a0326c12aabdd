// An owning list of tasks run in passes. Tasks may add, remove or clear tasks (themselves
// included) while a pass runs: removals and deletions then wait until the pass ends.
#pragma once
#include "engine/core/task.h"

#include <list>

class TTaskList {
public:
    TTaskList() = default;
    ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    void Add(TTask* task);     // the list owns it from now on
    bool Remove(TTask* task);  // hands it back without deleting it
    void Clear();              // deletes every task
    void Run(TaskKind kind);
    bool IsEmpty() const { return mTasks.empty(); }
    int Count() const { return static_cast<int>(mTasks.size()); }

private:
    static bool Contains(const std::list<TTask*>& list, const TTask* task);

    bool mRunning = false;
    std::list<TTask*> mTasks;
    std::list<TTask*> mPendingRemovals;
    std::list<TTask*> mPendingDeletions;
};
