// One playback: a two-second device buffer refilled half at a time from a spooler, with an optional
// queued source that takes over without a gap. Without a device it runs silently on its clock.
#pragma once
#include "engine/sound/sound_clock.h"
#include <cstdint>
#include <memory>

class TSoundManager;
class TSoundInstance;
class TSoundStream;
class TStreamSpooler;
namespace tw::platform {
class SoundBuffer;
}

// Hears, on the main thread, that a source stopped playing on a stream.
class TStreamNotify {
public:
    virtual ~TStreamNotify() = default;
    virtual void OnStreamEnd(TSoundStream* stream) = 0;
};

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
    // Makes the stream and registers it with the manager, which owns it from then on.
    static std::shared_ptr<TSoundStream> Create(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler,
                                                bool loop, int group, std::weak_ptr<TStreamNotify> notify);
    virtual ~TSoundStream();
    TSoundStream(const TSoundStream&) = delete;
    TSoundStream& operator=(const TSoundStream&) = delete;

    // False without a device or when the device refuses; the stream then runs on its clock.
    bool CreateBuffer(int rate, int channels, int bits, float seconds);
    void Play(bool oneShot);
    bool Pause(bool pause);
    void SetSystemPause(bool pause);
    void SetVolume(float volume);
    void Stop(bool retire);

    // A stream whose samples are still being decoded keeps silent, neither playing nor ending,
    // until StartWaiting makes its buffer and plays it as Play would have (paused when paused
    // meanwhile, once through when it fits the buffer and nothing was queued behind it).
    void WaitForSamples(int rate, int channels, float seconds, double length);
    bool IsWaiting() const { return mWaiting; }
    // The rate and channel count its buffer has, or will have once its samples are ready; false
    // when it has no buffer.
    bool GetSampleFormat(int* rate, int* channels) const;
    // Its source and the queued one can be read.
    bool IsReady() const;
    void StartWaiting();

    // Takes the spooler (leaving spooler empty) when the stream accepts it as the next source.
    bool Queue(std::weak_ptr<TStreamNotify> notify, std::unique_ptr<TStreamSpooler>& spooler);
    void SwitchToNext();

    // False when the stream has finished.
    bool Service(bool initial);

    void SetInstance(const std::shared_ptr<TSoundInstance>& instance);
    std::shared_ptr<TSoundInstance> GetInstance() const { return mInstance.lock(); }
    std::shared_ptr<TStreamNotify> GetNotify() const { return mNotify.lock(); }
    std::shared_ptr<TStreamNotify> GetPendingNotify() const { return mPendingNotify.lock(); }
    void SetPendingNotify(std::weak_ptr<TStreamNotify> notify) { mPendingNotify = std::move(notify); }

    void ReleaseBuffer();

    TSoundManager* GetManager() const { return mManager; }
    int GetGroup() const { return mGroup; }
    float GetSeconds() const { return mSeconds; }
    bool IsOneShot() const { return mOneShot; }
    bool IsPaused() const { return mPaused; }
    tw::platform::SoundBuffer* GetBuffer() const { return mBuffer.get(); }

private:
    struct Key {
        explicit Key() = default;
    };

public:
    // Through Create only (the key is private).
    TSoundStream(Key, TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler, bool loop, int group,
                 std::weak_ptr<TStreamNotify> notify);

private:
    bool ServiceBuffer(bool initial);
    bool ServiceClock();
    bool FillHalf(uint32_t offset);

    TSoundManager* mManager;
    std::unique_ptr<TStreamSpooler> mSpooler;
    std::unique_ptr<TStreamSpooler> mQueuedSpooler;
    std::weak_ptr<TStreamNotify> mNotify;
    std::weak_ptr<TStreamNotify> mQueuedNotify;
    std::weak_ptr<TStreamNotify> mPendingNotify;
    std::unique_ptr<tw::platform::SoundBuffer> mBuffer;
    std::weak_ptr<TSoundInstance> mInstance;
    bool mEnded = true;     // the current source has delivered its last byte
    bool mOneShot = false;  // the whole sound sits in the buffer, played once
    uint32_t mBytes = 0;
    float mSeconds = 0.0f;
    int64_t mTail = 0;  // bytes still to play after the source ended
    int mGroup;
    bool mLoop;
    bool mPaused = false;
    bool mManagerPaused = false;  // paused by the manager, or waiting for it to become active
    bool mBufferCreated = false;
    TSoundClock mClock;
    int mLastHalf = 0;  // 1 or 2; 0 before the first fill
    bool mWaiting = false;
    int mWaitRate = 0;
    int mWaitChannels = 0;
    float mWaitSeconds = 0.0f;
    double mWaitLength = 0.0;
};
