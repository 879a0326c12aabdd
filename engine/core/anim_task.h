// A task scheduled in milliseconds against a clock (the application clock when none is given).
#pragma once
#include "engine/core/task.h"

class TClock;

class TAnimTask : public TTask {
public:
    explicit TAnimTask(TClock* clock = nullptr);  // due at once

    bool IsReady(TaskKind kind) override;  // kDraw: the done flag; kDue: due
    bool Run() override;
    virtual bool Animate() = 0;  // one step; true continues

    int Now() const;
    void Schedule(int delay, bool repeat, bool fromNow, bool catchUp);
    void Cancel();
    void SetDone(bool done) { mDone = done; }
    int GetTimeSinceDue() const;  // -1 when not scheduled
    bool IsScheduled() const { return mDueTime != kNotScheduled; }
    void SetClock(TClock* clock);
    int GetDueTime() const { return mDueTime; }

private:
    static constexpr int kNotScheduled = -1;

    bool mDone = false;
    int mDueTime = kNotScheduled;
    int mInterval = 0;      // 0: one shot
    bool mFromNow = false;  // next due time counts from now, not from the last due time
    bool mCatchUp = false;  // run again until the due time is in the future
    TClock* mClock = nullptr;
};
