// A customer's voice lines, one after another.
#include "game/actors/sound_queue.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_instance.h"

TSoundQueue::~TSoundQueue() {
    mQueue.clear();
    mCurrent.reset();
    mFollowing.reset();
    mPlaying.reset();
}

void TSoundQueue::Push(const std::shared_ptr<TSound>& sound) {
    if (sound)
        mQueue.push_back(sound);
}

std::shared_ptr<TSound> TSoundQueue::PopFront() {
    if (mQueue.empty())
        return nullptr;
    std::shared_ptr<TSound> sound = std::move(mQueue.front());
    mQueue.pop_front();
    return sound;
}

void TSoundQueue::Play() {
    if (mCurrent) {
        mCurrent->Pause(false);
        return;
    }
    Start(PopFront());
}

void TSoundQueue::Start(const std::shared_ptr<TSound>& sound) {
    mFollowing.reset();
    mPlaying.reset();
    if (!sound)
        return;
    mCurrent = sound->Play(false);
    if (!mCurrent)
        return;
    mPlaying = sound;
    AttachFollowing();
}

void TSoundQueue::AttachFollowing() {
    mFollowing = PopFront();
    mCurrent->SetCallBack(this, mFollowing);
}

void TSoundQueue::Stop() {
    std::shared_ptr<TSoundInstance> stopping = std::move(mCurrent);
    mCurrent.reset();
    mFollowing.reset();
    mPlaying.reset();
    // Its end reaches OnSoundEnd as an instance that is no longer current and is let go.
    if (stopping)
        stopping->Stop();
}

void TSoundQueue::OnSoundEnd(std::shared_ptr<TSoundInstance> instance, std::shared_ptr<TSound>) {
    if (!instance || instance != mCurrent)
        return;  // a stopped line: what was attached to it went with it
    if (HasInstance(instance)) {
        // The instance switched to its following line and plays on: it stays current, and the
        // next queued line is attached behind it instead of starting over it.
        mPlaying = std::move(mFollowing);
        if (!mQueue.empty())
            AttachFollowing();
        return;
    }
    // Over: a following line that did not play ended with it.
    mCurrent.reset();
    Start(PopFront());
}
