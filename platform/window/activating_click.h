// Tells a click that brought the window to the front from an ordinary one. SDL reports no such
// thing; a window manager that focuses on click hands us the focus and then the button press a
// moment later, so the first press soon after the focus arrived is taken as the activating one.
#pragma once
#include <cstdint>

namespace tw::platform {

class ActivatingClickDetector {
public:
    // Focus and press usually arrive within a few milliseconds of each other.
    static constexpr uint32_t kWindowMs = 150;

    void OnFocusGained(uint32_t now);
    void OnFocusLost() { mFocusPending = false; }
    // True when this button press is the one that activated the window; only the first press
    // after the focus arrived can be.
    bool OnButtonDown(uint32_t now);

private:
    bool mFocusPending = false;
    uint32_t mFocusTime = 0;
};

}  // namespace tw::platform
