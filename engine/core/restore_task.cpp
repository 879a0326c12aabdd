// Restore tasks: registration with the application for the task's lifetime.
#include "engine/core/restore_task.h"

#include "engine/core/application.h"

#include <utility>

// Hands the application a bare pointer to this task and withdraws it on destruction; with no
// application, either step is skipped.
TRestoreTask::TRestoreTask(std::function<void()> action) : mAction(std::move(action)) {
    if (TApplication* application = TApplication::Get())
        application->AddRestoreTask(this);
}

TRestoreTask::~TRestoreTask() {
    if (TApplication* application = TApplication::Get())
        application->RemoveRestoreTask(this);
}

bool TRestoreTask::Run() {
    // An empty action still counts as run.
    if (mAction)
        mAction();
    return true;
}
