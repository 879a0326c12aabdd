// A task scheduled in milliseconds against a clock.
#include "engine/core/anim_task.h"

#include "engine/core/clock.h"

#include <cstdint>

namespace {

constexpr int kMaxCatchUp = 1000;  // further behind than this, the schedule restarts from now

// Clock times wrap at 2^32: differences are taken modulo and read as signed.
int Elapsed(int now, int since) {
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(since));
}

}  // namespace

TAnimTask::TAnimTask(TClock* clock) : mClock(clock) { mDueTime = Now(); }

int TAnimTask::Now() const { return static_cast<int>(mClock ? mClock->GetTime() : GetApplicationTime()); }

bool TAnimTask::IsReady(TaskKind kind) {
    if (kind == TaskKind::kDraw)
        return mDone;
    return mDueTime != kNotScheduled && Elapsed(Now(), mDueTime) >= 0;
}

void TAnimTask::Schedule(int delay, bool repeat, bool fromNow, bool catchUp) {
    mFromNow = fromNow;
    mCatchUp = catchUp;
    if (!fromNow && mDueTime != kNotScheduled)
        mDueTime += delay;
    else
        mDueTime = Now() + delay;
    mInterval = repeat ? delay : 0;
}

void TAnimTask::Cancel() {
    mDueTime = kNotScheduled;
    mDone = false;
}

int TAnimTask::GetTimeSinceDue() const {
    if (mDueTime == kNotScheduled)
        return -1;
    return Elapsed(Now(), mDueTime);
}

void TAnimTask::SetClock(TClock* clock) {
    const int remaining = Elapsed(mDueTime, Now());
    mClock = clock;
    if (mDueTime != kNotScheduled)
        mDueTime = Now() + remaining;
}

bool TAnimTask::Run() {
    const int now = Now();
    if (Elapsed(now, mDueTime) > kMaxCatchUp)
        mDueTime = now;
    bool keepGoing;
    for (;;) {
        mDueTime = (mFromNow ? now : mDueTime) + mInterval;
        keepGoing = Animate();
        // A one-shot schedule never moves its due time forward: catching up would not end.
        if (!keepGoing || !mCatchUp || mInterval == 0)
            break;
        if (!(static_cast<uint32_t>(mDueTime) < static_cast<uint32_t>(now)))
            break;
    }
    return keepGoing;
}
