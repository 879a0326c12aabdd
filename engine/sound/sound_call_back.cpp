// End-of-sound callback bookkeeping.
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_manager.h"
#include <vector>

TSoundCallBack::~TSoundCallBack() {
    TSoundLock lock;
    // Straight to the instances: their sounds may be gone already.
    std::vector<std::weak_ptr<TSoundInstance>> instances(mInstances.begin(), mInstances.end());
    mInstances.clear();
    // Entries whose instance is gone fail to lock and are skipped, and an instance that points to
    // another callback keeps it. ForgetCallBack also drops the following sound queued on the
    // instance.
    for (const auto& weak : instances)
        if (auto instance = weak.lock())
            if (instance->GetCallBack() == this)
                instance->ForgetCallBack();
}

// The set compares weak references by owner, so adding an instance twice leaves one entry, and
// being in the set does not keep the instance alive.
void TSoundCallBack::AddInstance(const std::shared_ptr<TSoundInstance>& instance) { mInstances.insert(instance); }

void TSoundCallBack::RemoveInstance(const std::shared_ptr<TSoundInstance>& instance) { mInstances.erase(instance); }

bool TSoundCallBack::HasInstance(const std::shared_ptr<TSoundInstance>& instance) const {
    return mInstances.count(instance) != 0;
}
