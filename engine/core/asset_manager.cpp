// The process-wide registry of live assets by cache key, and releasing and restoring them all.
#include "engine/core/asset_manager.h"

#include "engine/core/asset.h"

namespace {

TAssetManager* gAssetManager = nullptr;

}  // namespace

TAssetManager::TAssetManager() { gAssetManager = this; }

TAssetManager::~TAssetManager() {
    if (gAssetManager == this)
        gAssetManager = nullptr;
}

TAssetManager* TAssetManager::Get() { return gAssetManager; }

std::shared_ptr<TAsset> TAssetManager::Find(const TString& key) { return mAssets[key].lock(); }

void TAssetManager::Register(const TString& key, const std::shared_ptr<TAsset>& asset) { mAssets[key] = asset; }

void TAssetManager::Remove(const TString& key) { mAssets.erase(key); }

void TAssetManager::ReleaseAll() {
    for (auto it = mAssets.begin(); it != mAssets.end();) {
        // Held for the call, so an asset that drops its last other owner meanwhile survives it.
        const std::shared_ptr<TAsset> asset = it->second.lock();
        if (!asset) {
            it = mAssets.erase(it);
            continue;
        }
        asset->ReleaseDeviceData();
        ++it;
    }
}

void TAssetManager::RestoreAll() {
    for (auto& entry : mAssets) {
        if (const std::shared_ptr<TAsset> asset = entry.second.lock())
            asset->Restore();
    }
}
