// Catching SIGTERM, SIGINT and SIGHUP as a quit request the window's queue takes.
#include "platform/window/quit_signals.h"

#include <csignal>

namespace tw::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t gCaught = 0;
struct sigaction gPrevious[3];

void Catch(int) { gCaught = 1; }

}  // namespace

QuitSignalScope::QuitSignalScope() {
    gCaught = 0;
    struct sigaction action {};
    action.sa_handler = Catch;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns at once and the loop sees the request.
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
}

QuitSignalScope::~QuitSignalScope() {
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
}

bool TakeQuitSignal() {
    if (!gCaught)
        return false;
    gCaught = 0;
    return true;
}

}  // namespace tw::platform
