// A customer's voice: lines queued one after another and played without overlapping, each next
// line attached to the playing instance so that the sound system runs it on without a gap.
#pragma once
#include "engine/sound/sound_call_back.h"

#include <deque>
#include <memory>

class TSound;
class TSoundInstance;

class TSoundQueue : public TSoundCallBack {
public:
    TSoundQueue() = default;
    ~TSoundQueue() override;

    void Push(const std::shared_ptr<TSound>& sound);  // an empty handle is not queued
    std::shared_ptr<TSound> PopFront();               // empty when nothing is queued
    // Resumes the current line, or starts the first queued one.
    void Play();
    // Stops the current line; the line attached to follow it goes with it.
    void Stop();
    void OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override;

    bool IsPlaying() const { return mCurrent != nullptr; }
    const std::shared_ptr<TSoundInstance>& GetCurrent() const { return mCurrent; }
    size_t GetQueuedCount() const { return mQueue.size(); }

private:
    void Start(const std::shared_ptr<TSound>& sound);
    void AttachFollowing();

    std::shared_ptr<TSoundInstance> mCurrent;
    std::deque<std::shared_ptr<TSound>> mQueue;
    // The line playing and the one attached to follow it: an instance holds its sounds weakly.
    std::shared_ptr<TSound> mPlaying;
    std::shared_ptr<TSound> mFollowing;
};
