// End-of-sound callback: called on the main thread, with the sound lock held, when an instance it
// is attached to ends or hands its stream to the sound queued after it.
#pragma once
#include <memory>
#include <set>

class TSound;
class TSoundInstance;

class TSoundCallBack {
public:
    TSoundCallBack() = default;
    // Detaches from every instance, so a callback may be destroyed while they play.
    virtual ~TSoundCallBack();
    TSoundCallBack(const TSoundCallBack&) = delete;
    TSoundCallBack& operator=(const TSoundCallBack&) = delete;

    // next: the sound that was queued and did not play (the stream stopped first), or empty.
    virtual void OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) = 0;

    void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
    void RemoveInstance(const std::shared_ptr<TSoundInstance>& instance);
    bool HasInstance(const std::shared_ptr<TSoundInstance>& instance) const;

private:
    std::set<std::weak_ptr<TSoundInstance>, std::owner_less<std::weak_ptr<TSoundInstance>>> mInstances;
};
