// Pausable millisecond stopwatch on the sound manager's time source.
#include "engine/sound/sound_clock.h"

void TSoundClock::Start() {
    if (!mPaused)
        return;
    mPaused = false;
    mStart = Now() - mHeld;
}

bool TSoundClock::Pause() {
    if (mPaused)
        return true;
    mHeld = GetTime();
    mPaused = true;
    return false;
}

void TSoundClock::Stop() {
    mHeld = 0;
    mPaused = true;
}

uint32_t TSoundClock::GetTime() const { return mPaused ? mHeld : Now() - mStart; }
