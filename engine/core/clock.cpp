// Pausable millisecond stopwatch.
#include "engine/core/clock.h"

#include "platform/os/os.h"

namespace {

TTimeSource gTimeSource = nullptr;

}  // namespace

uint32_t GetApplicationTime() { return gTimeSource ? gTimeSource() : tw::platform::Milliseconds(); }

void SetApplicationTimeSource(TTimeSource source) { gTimeSource = source; }

uint32_t TClock::GetTime() const {
    if (mPaused)
        return mHeld;
    return mOffset + GetApplicationTime() - mPausedTotal - mStart;  // wraps like the clock
}

void TClock::Reset(int value) {
    mStart = GetApplicationTime();
    mOffset = static_cast<uint32_t>(value);
    mHeld = static_cast<uint32_t>(value);
    mPausedTotal = 0;
}

void TClock::Start() {
    if (!mPaused)
        return;
    mPaused = false;
    if (!mStarted) {
        Reset(0);
        mStarted = true;
        return;
    }
    // Count the pause as paused time so the clock continues from the held value.
    mPausedTotal += GetTime() - mHeld;
}

bool TClock::Pause() {
    if (mPaused)
        return true;
    mHeld = GetTime();
    mPaused = true;
    return false;
}

void TClock::Stop() {
    Reset(0);
    mPaused = true;
}
