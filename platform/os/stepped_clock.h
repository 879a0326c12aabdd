// A millisecond clock moved only by one thread's sleeps, which then pass at once: a scripted run
// sees the same times however fast or slow its frames are drawn.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

namespace tw::platform {

class SteppedClock {
public:
    // The clock starts at `start`; the calling thread is the one whose sleeps move it.
    explicit SteppedClock(uint32_t start);

    uint32_t Now() const { return mNow.load(); }
    // The owner's sleep moves the clock and returns at once; any other thread sleeps for real and
    // leaves the clock alone, so a wait on a worker never ends early.
    void Sleep(int ms);

private:
    std::thread::id mOwner;
    std::atomic<uint32_t> mNow;
};

}  // namespace tw::platform
