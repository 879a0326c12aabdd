// Keeps the cleaning sound going: each time a piece ends, queues the next mop loop while cleaning lasts.
#pragma once
#include "engine/sound/sound_call_back.h"

#include <memory>

class ShopWorld;

class SweepLoop : public TSoundCallBack {
public:
    // The world it serves; teardown detaches it first, after which it queues nothing.
    explicit SweepLoop(ShopWorld* world = nullptr) : mWorld(world) {}
    void Detach() { mWorld = nullptr; }
    void OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound> next) override;

private:
    ShopWorld* mWorld;
    // The piece queued last: an instance only keeps a weak hold on its following sound.
    std::shared_ptr<TSound> mQueued;
};
