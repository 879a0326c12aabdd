// The click that activates the window, swallowed only just after the focus arrives.
#include "platform/window/activating_click.h"

#include <gtest/gtest.h>

using tw::platform::ActivatingClickDetector;

TEST(ActivatingClick, OnlyTheFirstPressSoonAfterTheFocusArrived) {
    ActivatingClickDetector detector;
    EXPECT_FALSE(detector.OnButtonDown(100));  // focus never arrived

    detector.OnFocusGained(1000);
    EXPECT_TRUE(detector.OnButtonDown(1003));   // the click that focused the window
    EXPECT_FALSE(detector.OnButtonDown(1010));  // a second click is an ordinary one

    detector.OnFocusGained(2000);
    EXPECT_FALSE(detector.OnButtonDown(2000 + ActivatingClickDetector::kWindowMs + 1));  // focus came from elsewhere
    EXPECT_FALSE(detector.OnButtonDown(2001));                                           // and it was used up

    detector.OnFocusGained(3000);
    detector.OnFocusLost();
    EXPECT_FALSE(detector.OnButtonDown(3001));  // focus went again before the press
}

TEST(ActivatingClick, ClockWrapAndPressInTheSameMillisecond) {
    ActivatingClickDetector detector;
    detector.OnFocusGained(0xFFFFFFF0u);
    EXPECT_TRUE(detector.OnButtonDown(0x10u));  // 32 ms later across the wrap
    detector.OnFocusGained(500);
    EXPECT_TRUE(detector.OnButtonDown(500));
    detector.OnFocusGained(500);
    EXPECT_FALSE(detector.OnButtonDown(499 - ActivatingClickDetector::kWindowMs));  // press older than the focus
}
