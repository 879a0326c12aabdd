// An owning list of tasks run in passes.
#include "engine/core/task_list.h"

#include "engine/core/task.h"

#include <algorithm>
#include <iterator>

// Runs the tasks it owns in list order and deletes each one whose Run returns false. During a pass
// mRunning makes Remove and Clear only note tasks in the two pending lists, which Run works off
// after its loop; outside a pass both act at once.
TTaskList::~TTaskList() { Clear(); }

bool TTaskList::Contains(const std::list<TTask*>& list, const TTask* task) {
    return std::find(list.begin(), list.end(), task) != list.end();
}

void TTaskList::Add(TTask* task) {
    if (task)
        mTasks.push_back(task);
}

bool TTaskList::Remove(TTask* task) {
    const auto found = std::find(mTasks.begin(), mTasks.end(), task);
    if (found == mTasks.end())
        return false;
    // The node stays in mTasks until the pass ends; Run passes over it by comparing pointers,
    // without calling the task.
    if (mRunning)
        mPendingRemovals.push_back(task);
    else
        mTasks.erase(found);
    return true;
}

void TTaskList::Clear() {
    if (mRunning) {
        for (TTask* task : mTasks) {
            mPendingRemovals.push_back(task);
            mPendingDeletions.push_back(task);
        }
        return;
    }
    for (TTask* task : mTasks)
        if (!Contains(mPendingRemovals, task) && !Contains(mPendingDeletions, task))
            delete task;
    for (TTask* task : mPendingDeletions)
        delete task;
    mTasks.clear();
    mPendingRemovals.clear();
    mPendingDeletions.clear();
}

void TTaskList::Run(TaskKind kind) {
    mRunning = true;
    // The successor is taken before a task runs, so tasks appended meanwhile are reached.
    for (auto it = mTasks.begin(); it != mTasks.end();) {
        const auto next = std::next(it);
        TTask* task = *it;
        if (!Contains(mPendingRemovals, task) && task->IsReady(kind) && !task->Run()) {
            mTasks.erase(it);
            // The task may have been noted during its own Run; dropping the note prevents a second
            // delete below.
            mPendingDeletions.remove(task);
            mPendingRemovals.remove(task);  // it is gone already
            delete task;
        }
        it = next;
    }
    // Must be cleared before the replay, or Remove would queue the tasks again instead of erasing
    // them.
    mRunning = false;

    std::list<TTask*> removals;
    removals.swap(mPendingRemovals);
    for (TTask* task : removals)
        Remove(task);
    std::list<TTask*> deletions;
    deletions.swap(mPendingDeletions);
    for (TTask* task : deletions)
        delete task;
}
