// Waiting for a vertical blank, paced by the application clock at 60 Hz.
#include "engine/graphics/vertical_blank.h"
#include "engine/graphics/display_host.h"

namespace {

constexpr uint64_t kBlanksPerSecond = 60;
constexpr uint64_t kMsPerSecond = 1000;

}  // namespace

uint32_t NextVerticalBlank(uint32_t now) {
    // Blank k lies at k * 1000 / 60 ms; it counts as reached on the whole millisecond at or after it.
    const uint64_t next = uint64_t(now) * kBlanksPerSecond / kMsPerSecond + 1;
    const uint64_t at = (next * kMsPerSecond + kBlanksPerSecond - 1) / kBlanksPerSecond;
    return static_cast<uint32_t>(at);  // wraps with the clock
}

void WaitForVerticalBlank(TDisplayHost& host) {
    const uint32_t start = host.GetTime();
    const uint32_t wait = NextVerticalBlank(start) - start;  // 1..17 ms
    // Elapsed time rather than a target, so a clock wrapping past zero still ends the wait.
    for (uint32_t elapsed = 0; elapsed < wait; elapsed = host.GetTime() - start)
        host.Sleep(int(wait - elapsed));
}
