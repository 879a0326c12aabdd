// Scheduled work run by a task list: asked whether it is ready, then run.
#pragma once

class TTask {
public:
    virtual ~TTask() = default;
    virtual bool IsReady(int kind) {
        (void)kind;
        return true;
    }
    // true keeps the task; false means finished and the list deletes it.
    virtual bool Run() = 0;
};
