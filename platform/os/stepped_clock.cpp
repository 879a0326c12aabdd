// The stepped clock of scripted headless runs.
#include "platform/os/stepped_clock.h"

#include <chrono>

namespace tw::platform {

// Keeps a simulated time that only the constructing thread's sleeps advance.
SteppedClock::SteppedClock(uint32_t start) : mOwner(std::this_thread::get_id()), mNow(start) {}

void SteppedClock::Sleep(int ms) {
    const int span = ms > 0 ? ms : 0;
    if (std::this_thread::get_id() != mOwner) {
        std::this_thread::sleep_for(std::chrono::milliseconds(span));
        return;
    }
    mNow += static_cast<uint32_t>(span);
    // The owner never really waits, so this offers other threads a turn to run.
    std::this_thread::yield();
}

}  // namespace tw::platform
