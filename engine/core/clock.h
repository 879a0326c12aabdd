// Pausable millisecond stopwatch on the application clock, and the application clock itself.
#pragma once
#include <cstdint>

// The application clock: the platform's wrapping millisecond counter unless a test injects
// another source (null restores the platform's).
using TTimeSource = uint32_t (*)();
uint32_t GetApplicationTime();
void SetApplicationTimeSource(TTimeSource source);

class TClock {
public:
    TClock() = default;
    virtual ~TClock() = default;

    uint32_t GetTime() const;  // the held value while paused
    void Reset(int value);
    void Start();  // start, or resume from the held value
    bool Pause();  // true when it was already paused
    void Stop();   // back to 0, paused
    bool IsPaused() const { return mPaused; }

private:
    uint32_t mStart = 0;        // application time of the last reset
    uint32_t mOffset = 0;       // what the clock showed at the last reset
    uint32_t mHeld = 0;         // shown while paused
    uint32_t mPausedTotal = 0;  // time spent paused since the last reset
    bool mPaused = true;
    bool mStarted = false;
};
