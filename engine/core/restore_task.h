// A task the application runs each time a lost display device is back: registered for as long as
// it lives, it runs its action every time and stays registered.
#pragma once
#include "engine/core/task.h"

#include <functional>

class TRestoreTask : public TTask {
public:
    // Registers with the application, when there is one.
    explicit TRestoreTask(std::function<void()> action);
    ~TRestoreTask() override;
    TRestoreTask(const TRestoreTask&) = delete;
    TRestoreTask& operator=(const TRestoreTask&) = delete;

    bool IsReady(TaskKind) override { return true; }
    bool Run() override;

private:
    std::function<void()> mAction;
};
