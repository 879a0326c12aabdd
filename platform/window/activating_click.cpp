// Telling the click that brought the window to the front from an ordinary one.
#include "platform/window/activating_click.h"

namespace tw::platform {

void ActivatingClickDetector::OnFocusGained(uint32_t now) {
    mFocusPending = true;
    mFocusTime = now;
}

bool ActivatingClickDetector::OnButtonDown(uint32_t now) {
    if (!mFocusPending)
        return false;
    mFocusPending = false;
    // Unsigned difference: the clock wraps.
    return now - mFocusTime <= kWindowMs;
}

}  // namespace tw::platform
