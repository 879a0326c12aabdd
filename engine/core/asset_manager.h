// Process-wide weak registry of live assets by cache key, so that one file is loaded once
// however many owners share it, and a lost display device can release and restore them all.
#pragma once
#include "engine/core/string.h"

#include <map>
#include <memory>

class TAsset;

class TAssetManager {
public:
    // The platform shell owns the one manager; Get is null while none exists.
    TAssetManager();
    virtual ~TAssetManager();
    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    static TAssetManager* Get();

    // The live asset under the key, or empty. An unknown key is entered with no asset.
    std::shared_ptr<TAsset> Find(const TString& key);
    void Register(const TString& key, const std::shared_ptr<TAsset>& asset);
    void Remove(const TString& key);

    // Around a display change or device loss: every live asset frees, then rebuilds, its
    // device data. Releasing also drops the entries of assets that have died.
    void ReleaseAll();
    void RestoreAll();

    int GetEntryCount() const { return int(mAssets.size()); }

private:
    std::map<TString, std::weak_ptr<TAsset>> mAssets;
};
