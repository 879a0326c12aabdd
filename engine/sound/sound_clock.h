// Pausable millisecond stopwatch on the sound manager's time source (a test can inject that).
#pragma once
#include <cstdint>
#include <functional>

using TSoundTimeSource = std::function<uint32_t()>;

class TSoundClock {
public:
    explicit TSoundClock(const TSoundTimeSource* source) : mSource(source) {}
    void Start();  // start, or resume from the value shown while paused
    bool Pause();  // true when it was paused already
    void Stop();   // back to 0, paused
    uint32_t GetTime() const;

private:
    uint32_t Now() const { return (*mSource)(); }

    const TSoundTimeSource* mSource;
    uint32_t mStart = 0;
    uint32_t mHeld = 0;
    bool mPaused = true;
};
