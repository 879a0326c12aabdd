// Owns the sound device and every playing stream; a worker thread decodes short sounds at their
// first play and refills the streams' buffers, and the main thread's notification pass destroys
// finished streams and runs end-of-sound callbacks.
#pragma once
#include "engine/sound/sound_clock.h"
#include "platform/audio/block_pool.h"
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class TSoundData;
class TSoundStream;
namespace tw::platform {
class SoundDevice;
}

// How a manager gets its device, its clock and its worker; the defaults are the running program's.
struct TSoundSetup {
    // Called by Init; null result: no device, streams run silently on their clocks.
    std::function<std::unique_ptr<tw::platform::SoundDevice>()> openDevice;
    TSoundTimeSource clock;  // milliseconds; empty: the application clock
    bool worker = true;      // false: the owner calls Update and RunDecodes itself (tests)
};

class TSoundManager {
public:
    TSoundManager();
    explicit TSoundManager(TSoundSetup setup);
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // The process's manager (the oldest one alive), or null.
    static TSoundManager* Get();

    // Starts the worker and opens the device; true when already started. A missing device makes
    // it false, but the worker runs anyway and sounds end on their clocks.
    bool Init();
    bool IsStarted() const { return mStarted; }
    bool IsShuttingDown() const { return mShuttingDown; }
    bool IsActive() const { return mActive; }

    // The recursive "TSoundManagerMutex": guards the streams, their buffers and the volume table.
    void Lock();
    void Unlock();

    void AddStream(const std::shared_ptr<TSoundStream>& stream);
    void RemoveStream(const std::shared_ptr<TSoundStream>& stream);  // retire: freed on the main thread
    void DropStream(const std::shared_ptr<TSoundStream>& stream);    // forget at once

    // Main thread, from the event pump when the message queue is empty.
    void ProcessNotifications();

    float GetGroupVolume(int group);
    void SetMasterVolume(float volume);
    void SetGroupVolume(int group, float volume);
    void ApplyVolumes();
    void ApplyStreamVolume(TSoundStream* stream);

    // Pauses every stream on the manager's behalf, or resumes just those it paused.
    void SetActive(bool active);

    // Under the lock: queues a short sound's first decode for the worker (once). Streams that read
    // it wait for it, and the worker services no stream while a decode is queued, so a sound
    // queued behind a playing one is decoded before the switch to it.
    void RequestDecode(const std::shared_ptr<TSoundData>& data);
    // The worker's decoding: every queued decode, each outside the lock, then the waiting streams
    // that can now be read start. The owner calls it when there is no worker.
    void RunDecodes();

    // The worker's pass: services the streams at most every 500 ms.
    void Update(bool retire);
    void ReapStreams(bool retire);

    tw::platform::SoundDevice* GetDevice() const { return mDevice.get(); }
    const TSoundTimeSource* GetTimeSource() const { return &mTimeSource; }
    size_t GetStreamCount();
    // Finished streams still waiting for the main thread's notification pass to free them.
    size_t GetRetiredCount();

private:
    void ThreadProc();
    void StartWaitingStreams();

    TSoundSetup mSetup;
    TSoundTimeSource mTimeSource;
    std::recursive_mutex mMutex;
    int mHoldCount = 0;
    std::unique_ptr<tw::platform::SoundDevice> mDevice;
    // A node for every play: from reused memory.
    using StreamList =
        std::list<std::shared_ptr<TSoundStream>, tw::platform::PoolAllocator<std::shared_ptr<TSoundStream>>>;
    StreamList mStreams;
    StreamList mRetired;
    float mMasterVolume = 1.0f;
    std::map<int, float> mGroupVolumes;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::deque<std::weak_ptr<TSoundData>> mDecodes;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    bool mWoken = false;
    TSoundClock mReapClock;
    bool mStarted = false;
    bool mThreadStarted = false;
    bool mShuttingDown = false;
    bool mActive = true;
};

// Holds the lock of the process's sound manager for a scope; nothing without a manager.
class TSoundLock {
public:
    TSoundLock();
    explicit TSoundLock(TSoundManager* manager);
    ~TSoundLock();
    TSoundLock(const TSoundLock&) = delete;
    TSoundLock& operator=(const TSoundLock&) = delete;

private:
    TSoundManager* mManager;
};
