// Termination signals (SIGTERM, SIGINT, SIGHUP) as a quit request: the window's queue takes it
// with its next message and the game ends as a confirmed quit does, with its saves written.
#pragma once

namespace tw::platform {

// Catches the signals for its lifetime; the handlers before it come back at its end.
class QuitSignalScope {
public:
    QuitSignalScope();
    ~QuitSignalScope();
    QuitSignalScope(const QuitSignalScope&) = delete;
    QuitSignalScope& operator=(const QuitSignalScope&) = delete;
};

// True once for each caught signal since the last call.
bool TakeQuitSignal();

}  // namespace tw::platform
