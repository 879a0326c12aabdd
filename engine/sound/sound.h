// A sound asset: one Ogg Vorbis file by name, preload flag and playback group, shared through the
// asset manager. Each Play starts an instance on a stream of its own.
#pragma once
#include "engine/core/asset.h"
#include "engine/core/string.h"
#include <memory>

class TSoundCallBack;
class TSoundData;
class TSoundInstance;

class TSound : public TAsset {
public:
    static void ClassId();
    const char* GetClassName() const override;
    bool IsKindOf(TAssetClassId id) const override;
    ~TSound() override;

    // "name.ogg?group=N" overrides the group. Empty when the file is missing or unreadable.
    // Short sounds asked for with preload are decoded now; the rest decode as they play.
    static std::shared_ptr<TSound> Get(const TString& name, bool preload, int group);
    // A sound without audio yet, registered in the asset manager under the cache key.
    static std::shared_ptr<TSound> Create(const TString& key);

    std::shared_ptr<TSoundInstance> Play(bool loop);
    bool Stop(const std::shared_ptr<TSoundInstance>& instance);
    bool StopAll();             // true when an instance was stopped
    bool PauseAll(bool pause);  // true when the sound had instances
    void SetInstanceCallback(const std::shared_ptr<TSoundInstance>& instance, TSoundCallBack* callback,
                             const std::shared_ptr<TSound>& next);

    const std::shared_ptr<TSoundData>& GetData() const { return mData; }

private:
    TSound();
    std::shared_ptr<TSound> GetShared();

    std::shared_ptr<TSoundData> mData;
};
