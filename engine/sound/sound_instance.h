// One playback of a sound: the handle through which the game pauses, stops or chains it.
#pragma once
#include <memory>

class TSound;
class TSoundCallBack;
class TSoundStream;

class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
    TSoundInstance() = default;
    virtual ~TSoundInstance() = default;
    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    bool Pause(bool pause);  // false when the instance no longer plays
    bool Stop();
    // The callback hears of the end on the main thread; a following sound is queued to play on
    // without a gap. Neither given: both are cleared.
    void SetCallBack(TSoundCallBack* callback, const std::shared_ptr<TSound>& next);
    void SetCallBack(const std::shared_ptr<TSoundCallBack>& callback, const std::shared_ptr<TSound>& next);

    // Under the sound lock: the worker moves an instance on to its following sound.
    std::shared_ptr<TSoundStream> GetStream() const;
    std::shared_ptr<TSound> GetSound() const;
    std::shared_ptr<TSound> GetFollowing() const;
    TSoundCallBack* GetCallBack() const;

    // The sound code's own bookkeeping, under the sound lock.
    void SetStream(std::weak_ptr<TSoundStream> stream) { mStream = std::move(stream); }
    void SetSound(std::weak_ptr<TSound> sound) { mSound = std::move(sound); }
    void SetFollowing(std::weak_ptr<TSound> next) { mNext = std::move(next); }
    std::shared_ptr<TSound> TakeFollowing();
    // The stream switched to the queued sound: it becomes this instance's sound.
    void SwitchToFollowing(std::weak_ptr<TSoundStream> stream);
    // Records the callback, leaving the set of the previous one and joining the new one's.
    void AttachCallBack(TSoundCallBack* callback);
    // Forgets callback and following sound without touching any callback's set.
    void ForgetCallBack();

private:
    std::weak_ptr<TSoundStream> mStream;
    std::weak_ptr<TSound> mSound;
    std::weak_ptr<TSound> mNext;
    TSoundCallBack* mCallBack = nullptr;
};
