// The stepped clock: its owner's sleeps move it exactly and pass at once; other threads' do not.
#include "platform/os/stepped_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tw::platform {
namespace {

TEST(SteppedClock, TheOwnersSleepsMoveItExactlyAndPassAtOnce) {
    SteppedClock clock(0xFFFFFF00u);  // near the wrap
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        clock.Sleep(1);
    clock.Sleep(60000);
    clock.Sleep(-5);  // a negative sleep is none
    EXPECT_EQ(clock.Now(), 0xFFFFFF00u + 61000u);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30)) << "a minute asleep took no minute";
}

TEST(SteppedClock, AnotherThreadSleepsForRealAndLeavesItAlone) {
    SteppedClock clock(100);
    std::chrono::steady_clock::duration slept{};
    std::thread worker([&] {
        const auto began = std::chrono::steady_clock::now();
        clock.Sleep(30);
        slept = std::chrono::steady_clock::now() - began;
    });
    worker.join();
    EXPECT_EQ(clock.Now(), 100u);
    EXPECT_GE(slept, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace tw::platform
