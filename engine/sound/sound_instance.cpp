// One playback of a sound: stream and callback bookkeeping. Stop and SetCallBack go through the
// sound (sound.cpp).
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_stream.h"

bool TSoundInstance::Pause(bool pause) {
    TSoundLock lock;
    std::shared_ptr<TSoundStream> stream = mStream.lock();
    if (!stream)
        return false;
    return stream->Pause(pause);
}

std::shared_ptr<TSoundStream> TSoundInstance::GetStream() const {
    // The lock is recursive, so sound code that already holds it can call these getters.
    TSoundLock lock;
    return mStream.lock();
}

std::shared_ptr<TSound> TSoundInstance::GetSound() const {
    TSoundLock lock;
    return mSound.lock();
}

std::shared_ptr<TSound> TSoundInstance::GetFollowing() const {
    TSoundLock lock;
    return mNext.lock();
}

// The pointer is not owned. A callback being destroyed clears it from its instances under the same
// lock, so hold that lock for as long as the result is used.
TSoundCallBack* TSoundInstance::GetCallBack() const {
    TSoundLock lock;
    return mCallBack;
}

// Takes no lock, so the caller must hold it. A second call returns empty, as does a following
// sound already destroyed.
std::shared_ptr<TSound> TSoundInstance::TakeFollowing() {
    std::shared_ptr<TSound> next = mNext.lock();
    mNext.reset();
    return next;
}

void TSoundInstance::SwitchToFollowing(std::weak_ptr<TSoundStream> stream) {
    mSound = mNext;
    // With this cleared, OnStreamEnd finds no following sound and does not report it to the
    // callback as unplayed.
    mNext.reset();
    mStream = std::move(stream);
}

void TSoundInstance::AttachCallBack(TSoundCallBack* callback) {
    // Attaching the same callback again skips the removal, and the insertion below then changes
    // nothing.
    if (mCallBack && mCallBack != callback)
        mCallBack->RemoveInstance(shared_from_this());
    mCallBack = callback;
    if (callback)
        callback->AddInstance(shared_from_this());
}

void TSoundInstance::ForgetCallBack() {
    mCallBack = nullptr;
    mNext.reset();
}
