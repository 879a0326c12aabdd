// Scheduled work run by a task list: asked whether it is ready, then run.
#pragma once

// The passes a task list runs: the tasks that are due (on every idle event, and the restore
// tasks after a display restore), and the tasks that asked to run just before a frame is drawn.
enum class TaskKind { kDue, kDraw };

class TTask {
public:
    virtual ~TTask() = default;
    virtual bool IsReady(TaskKind kind) {
        (void)kind;
        return true;
    }
    // true keeps the task; false means finished and the list deletes it.
    virtual bool Run() = 0;
};
