// A sound asset and the playing, stopping and chaining of its instances.
#include "engine/sound/sound.h"
#include "engine/core/asset_manager.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/sound/sound_call_back.h"
#include "engine/sound/sound_data.h"
#include "engine/sound/sound_instance.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/stream_spooler.h"
#include "platform/audio/block_pool.h"
#include <cstdlib>
#include <vector>

namespace {
constexpr float kBufferSeconds = 2.0f;

// Streams read samples only into device buffers.
bool HasBuffers(TSoundManager* manager) { return manager->IsStarted() && manager->GetDevice(); }
}  // namespace

void TSound::ClassId() {}

const char* TSound::GetClassName() const { return "TSound"; }

bool TSound::IsKindOf(TAssetClassId id) const { return id == &TSound::ClassId || TAsset::IsKindOf(id); }

TSound::TSound() : mData(std::make_shared<TSoundData>()) {}

TSound::~TSound() {
    TSoundLock lock;
    std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mInstances.begin(), mData->mInstances.end());
    for (const auto& instance : instances) {
        instance->AttachCallBack(nullptr);
        instance->ForgetCallBack();
    }
    mData->mSound.reset();
    StopAll();
    mData.reset();
}

std::shared_ptr<TSound> TSound::GetShared() { return std::static_pointer_cast<TSound>(shared_from_this()); }

std::shared_ptr<TSound> TSound::Get(const TString& name, bool preload, int group) {
    if (name.IsEmpty())
        return nullptr;
    TString fileName = name;
    const int options = fileName.FindChar('?');
    if (options >= 0) {
        const int groupAt = fileName.Find("group=", 0, options);
        if (groupAt >= 0)
            group = atoi(fileName.CStr() + groupAt + 6);
        fileName = fileName.Substr(0, options);
    }
    const TString key = TString::Format("%s;%d;%d", fileName.CStr(), preload ? 1 : 0, group);
    if (TAssetManager* assets = TAssetManager::Get())
        if (auto sound = AssetCast<TSound>(assets->Find(key)))
            return sound;
    if (fileName.Find(".ogg", kStrNoCase) < 0)
        return nullptr;
    std::shared_ptr<TSound> sound = Create(key);
    sound->mData->mFileName = fileName.CStr();
    sound->mData->mGroup = group;
    TFile* file = FileOpen(fileName.CStr(), kFileRead);
    if (!file) {
        LogPrintf("TSound::Get: OGG file not found: %s", fileName.CStr());
        return nullptr;
    }
    // The data owns the file from here on and closes it, also when loading fails.
    if (!sound->mData->LoadOgg(file, !preload)) {
        LogPrintf("TSound::Get: Error loading %s", fileName.CStr());
        return nullptr;
    }
    return sound;
}

std::shared_ptr<TSound> TSound::Create(const TString& key) {
    std::shared_ptr<TSound> sound(new TSound());
    sound->mData->mSound = sound;
    if (TAssetManager* assets = TAssetManager::Get())
        assets->Register(key, sound);
    return sound;
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop) {
    if (!mData || mData->GetRate() <= 0) {
        LogPrintf("Play of uninitialized sound");
        return nullptr;
    }
    TSoundManager* manager = TSoundManager::Get();
    if (!manager) {
        LogPrintf("No Sound Manager");
        return nullptr;
    }
    TSoundLock lock(manager);
    auto stream = TSoundStream::Create(manager, std::make_unique<TMemSpooler>(mData), loop, mData->mGroup, mData);
    auto instance = std::allocate_shared<TSoundInstance>(tw::platform::PoolAllocator<TSoundInstance>());
    instance->SetSound(GetShared());
    mData->mInstances.insert(instance);
    stream->SetInstance(instance);
    if (!mData->IsReady()) {
        // A first play: the worker decodes it. Without a device no stream reads the samples, but
        // the sound is decoded all the same, so that a run without one holds what the game holds.
        manager->RequestDecode(mData);
        if (HasBuffers(manager)) {
            // The stream starts once it can be read.
            stream->WaitForSamples(mData->GetRate(), mData->GetChannels(), kBufferSeconds, mData->GetDuration());
            return instance;
        }
    }
    stream->CreateBuffer(mData->GetRate(), mData->GetChannels(), 16, kBufferSeconds);
    // A sound that fits the buffer whole plays it once; anything else loops it while refilling.
    stream->Play(!loop && stream->GetSeconds() > mData->GetDuration());
    return instance;
}

bool TSound::Stop(const std::shared_ptr<TSoundInstance>& instance) {
    if (!instance)
        return false;
    TSoundLock lock;
    // Held here so that the stream dies, announcing its end, only after Stop is done with it.
    std::shared_ptr<TSoundData> data = mData;
    data->mInstances.erase(instance);
    std::shared_ptr<TSoundStream> stream = instance->GetStream();
    if (stream && stream->GetNotify() == data)
        stream->Stop(false);
    return true;
}

bool TSound::StopAll() {
    TSoundLock lock;
    std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mInstances.begin(), mData->mInstances.end());
    for (const auto& instance : instances)
        Stop(instance);
    return !instances.empty();
}

bool TSound::PauseAll(bool pause) {
    TSoundLock lock;
    std::vector<std::shared_ptr<TSoundInstance>> instances(mData->mInstances.begin(), mData->mInstances.end());
    for (const auto& instance : instances)
        if (auto stream = instance->GetStream())
            stream->Pause(pause);
    return !instances.empty();
}

void TSound::SetInstanceCallback(const std::shared_ptr<TSoundInstance>& instance, TSoundCallBack* callback,
                                 const std::shared_ptr<TSound>& next) {
    if (!instance)
        return;
    TSoundLock lock;
    if (next) {
        // Decoded before the stream switches to it: the worker services no stream meanwhile.
        if (TSoundManager* manager = TSoundManager::Get())
            manager->RequestDecode(next->mData);
        std::unique_ptr<TStreamSpooler> spooler = std::make_unique<TMemSpooler>(next->mData);
        std::shared_ptr<TSoundStream> stream = instance->GetStream();
        // The stream's buffer keeps the first sound's format: a following sound of another
        // rate or channel count is converted to it.
        int toRate = 0, toChannels = 0;
        if (stream && stream->GetSampleFormat(&toRate, &toChannels)) {
            const int rate = next->mData->GetRate(), channels = next->mData->GetChannels();
            if (toRate != rate || toChannels != channels)
                spooler = std::make_unique<TConvertingSpooler>(std::move(spooler), rate, channels, toRate, toChannels);
        }
        if (stream && stream->Queue(next->mData, spooler)) {
            instance->SetFollowing(next);
            instance->AttachCallBack(callback);
        }
        return;
    }
    if (callback) {
        TSoundManager* manager = TSoundManager::Get();
        if (!instance->GetStream() && manager) {
            // Already over: a silent stream retired at once brings the end to the next
            // notification pass, so the callback still hears it.
            auto stream =
                TSoundStream::Create(manager, std::make_unique<TMemSpooler>(mData), false, mData->mGroup, mData);
            stream->SetInstance(instance);
            manager->RemoveStream(stream);
        }
        instance->SetSound(GetShared());
        instance->SetFollowing({});
        instance->AttachCallBack(callback);
        return;
    }
    instance->AttachCallBack(nullptr);
    instance->SetFollowing({});
}

bool TSoundInstance::Stop() {
    TSoundLock lock;
    std::shared_ptr<TSound> sound = mSound.lock();
    return sound ? sound->Stop(shared_from_this()) : false;
}

void TSoundInstance::SetCallBack(TSoundCallBack* callback, const std::shared_ptr<TSound>& next) {
    TSoundLock lock;
    if (std::shared_ptr<TSound> sound = mSound.lock())
        sound->SetInstanceCallback(shared_from_this(), callback, next);
}

void TSoundInstance::SetCallBack(const std::shared_ptr<TSoundCallBack>& callback, const std::shared_ptr<TSound>& next) {
    SetCallBack(callback.get(), next);
}
