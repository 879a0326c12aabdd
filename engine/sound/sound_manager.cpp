// Owns the sound device and every playing stream; see the header.
#include "engine/sound/sound_manager.h"
#include "engine/core/clock.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_stream.h"
#include "platform/audio/sound_device.h"
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

TSoundManager* gSoundManager = nullptr;

constexpr uint32_t kServiceIntervalMs = 500;
constexpr auto kWorkerSleep = std::chrono::milliseconds(50);

}  // namespace

TSoundManager::TSoundManager() : TSoundManager(TSoundSetup{}) {}

TSoundManager::TSoundManager(TSoundSetup setup)
    : mSetup(std::move(setup)),
      mTimeSource(mSetup.clock ? mSetup.clock : GetApplicationTime),
      mReapClock(&mTimeSource) {
    if (!gSoundManager)
        gSoundManager = this;
}

TSoundManager::~TSoundManager() {
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mStop = true;
    }
    {
        std::lock_guard<std::mutex> wake(mWakeMutex);
        mWoken = true;
    }
    mWake.notify_one();
    if (mThread.joinable())
        mThread.join();
    // From here on the game hears of no more ends.
    mShuttingDown = true;
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        // Move the lists out first: destroying a stream runs its end notifications, which may
        // touch the lists again.
        auto retired = std::move(mRetired);
        mRetired.clear();
        retired.clear();
        auto streams = std::move(mStreams);
        mStreams.clear();
        streams.clear();
        mRetired.clear();
        mGroupVolumes.clear();
        // Decodes never run leave their sounds as they were: a later manager may decode them.
        for (const auto& weak : mDecodes)
            if (auto data = weak.lock())
                data->CancelDecodeQueued();
        mDecodes.clear();
    }
    mDevice.reset();
    if (gSoundManager == this)
        gSoundManager = nullptr;
}

TSoundManager* TSoundManager::Get() { return gSoundManager; }

bool TSoundManager::Init() {
    if (mStarted)
        return true;
    if (mSetup.worker && !mThreadStarted) {
        mThreadStarted = true;
        mThread = std::thread(&TSoundManager::ThreadProc, this);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mReapClock.Stop();
        mReapClock.Start();
    }
    auto device = mSetup.openDevice ? mSetup.openDevice() : tw::platform::SoundDevice::Open();
    if (!device)
        return false;
    device->SetPrimaryFormat(tw::platform::PcmFormat{44100, 2, 16});
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mDevice = std::move(device);
    mStarted = true;
    return true;
}

void TSoundManager::Lock() {
    mMutex.lock();
    ++mHoldCount;
}

void TSoundManager::Unlock() {
    --mHoldCount;
    mMutex.unlock();
}

void TSoundManager::AddStream(const std::shared_ptr<TSoundStream>& stream) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mStreams.push_back(stream);
}

void TSoundManager::RemoveStream(const std::shared_ptr<TSoundStream>& stream) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = std::find(mStreams.begin(), mStreams.end(), stream);
    if (it == mStreams.end())
        return;
    mRetired.push_back(stream);
    mStreams.erase(it);
}

void TSoundManager::DropStream(const std::shared_ptr<TSoundStream>& stream) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The caller still holds the stream, so it is not destroyed inside these erasures.
    mStreams.remove(stream);
    mRetired.remove(stream);
}

void TSoundManager::ProcessNotifications() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Work on copies: callbacks run from here may play, stop or retire streams.
    {
        auto retired = std::move(mRetired);
        mRetired.clear();
        retired.clear();  // finished streams die here, on the main thread, announcing their end
    }
    std::vector<std::shared_ptr<TSoundStream>> pending;
    for (const auto& stream : mStreams)
        if (stream->GetPendingNotify())
            pending.push_back(stream);
    for (const auto& stream : pending) {
        // An earlier callback may have stopped this stream or taken its notification already.
        auto notify = stream->GetPendingNotify();
        if (notify)
            notify->OnStreamEnd(stream.get());
    }
}

float TSoundManager::GetGroupVolume(int group) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    auto it = mGroupVolumes.find(group);
    return it == mGroupVolumes.end() ? mMasterVolume : mMasterVolume * it->second;
}

void TSoundManager::SetMasterVolume(float volume) {
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mMasterVolume = volume;
    }
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int group, float volume) {
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        mGroupVolumes[group] = volume;
    }
    ApplyVolumes();
}

void TSoundManager::ApplyVolumes() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (const auto& stream : mStreams)
        ApplyStreamVolume(stream.get());
}

void TSoundManager::ApplyStreamVolume(TSoundStream* stream) {
    const float volume = GetGroupVolume(stream->GetGroup());
    // A different value first, so the device takes the exact one even when it holds it already.
    stream->SetVolume(volume < 0.5f ? volume + 0.05f : volume - 0.05f);
    stream->SetVolume(volume);
}

void TSoundManager::SetActive(bool active) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mActive = active;
    // Resuming may start callbacks of nobody; still, iterate over a copy to stay safe.
    std::vector<std::shared_ptr<TSoundStream>> streams(mStreams.begin(), mStreams.end());
    for (const auto& stream : streams) {
        stream->SetSystemPause(!active);
        if (active)
            ApplyStreamVolume(stream.get());
    }
}

void TSoundManager::RequestDecode(const std::shared_ptr<TSoundData>& data) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!data || !data->MarkDecodeQueued())
        return;
    mDecodes.push_back(data);
    {
        std::lock_guard<std::mutex> wake(mWakeMutex);
        mWoken = true;
    }
    mWake.notify_one();
}

void TSoundManager::RunDecodes() {
    while (!mStop) {
        std::weak_ptr<TSoundData> weak;
        std::shared_ptr<TSoundData> data;
        std::vector<uint8_t> bytes;
        {
            std::lock_guard<std::recursive_mutex> lock(mMutex);
            if (mDecodes.empty())
                break;
            weak = mDecodes.front();
            mDecodes.pop_front();
            data = weak.lock();
            if (!data || !data->TakeForDecode(bytes))
                continue;
        }
        // Decoded without the lock: the main thread plays and stops sounds meanwhile. A sound
        // dropped meanwhile has its data freed here, after the decode.
        PcmBuffer pcm;
        int64_t pcmBytes = 0;
        const bool whole = data->DecodeImage(bytes, &mStop, pcm, pcmBytes);
        data.reset();
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        data = weak.lock();
        if (!data)
            continue;
        if (whole)
            data->FinishDecode(std::move(pcm), pcmBytes);
        else
            data->AbandonDecode(std::move(bytes));
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!mStop && mDecodes.empty())
        StartWaitingStreams();
}

void TSoundManager::StartWaitingStreams() {
    std::vector<std::shared_ptr<TSoundStream>> waiting;
    for (const auto& stream : mStreams)
        if (stream->IsWaiting() && stream->IsReady())
            waiting.push_back(stream);
    for (const auto& stream : waiting)
        stream->StartWaiting();
}

void TSoundManager::Update(bool retire) { ReapStreams(retire); }

void TSoundManager::ReapStreams(bool retire) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mReapClock.GetTime() <= kServiceIntervalMs)
        return;
    mReapClock.Stop();
    mReapClock.Start();
    bool restart = true;
    while (restart) {
        restart = false;
        for (auto it = mStreams.begin(); it != mStreams.end(); ++it) {
            std::shared_ptr<TSoundStream> stream = *it;
            if (stream->Service(false))
                continue;
            if (retire)
                RemoveStream(stream);
            else
                DropStream(stream);
            restart = true;
            break;
        }
    }
}

size_t TSoundManager::GetStreamCount() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mStreams.size();
}

size_t TSoundManager::GetRetiredCount() {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mRetired.size();
}

void TSoundManager::ThreadProc() {
    while (!mStop) {
        RunDecodes();
        Lock();
        // A decode queued since: it goes first, so that no stream reads samples still missing.
        if (!mStop && mDecodes.empty())
            Update(true);
        Unlock();
        std::unique_lock<std::mutex> wake(mWakeMutex);
        mWake.wait_for(wake, kWorkerSleep, [this] { return mWoken; });
        mWoken = false;
    }
}

TSoundLock::TSoundLock() : TSoundLock(TSoundManager::Get()) {}

TSoundLock::TSoundLock(TSoundManager* manager) : mManager(manager) {
    if (mManager)
        mManager->Lock();
}

TSoundLock::~TSoundLock() {
    if (mManager)
        mManager->Unlock();
}
