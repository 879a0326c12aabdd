// A per-owner table from short names to loaded assets, filled by file extension, that keeps
// a screen's or the world's images and sounds alive and finds them by name.
#pragma once
#include "engine/core/asset.h"
#include "engine/core/string.h"

#include <functional>
#include <map>
#include <memory>

class TTexture;
class TSound;

// The asset as a texture or sound sharing its ownership, or empty when null or of another
// kind; instantiated where the class is known.
template <class T = TTexture>
std::shared_ptr<T> AssetToTexture(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<T>(asset);
}
template <class T = TSound>
std::shared_ptr<T> AssetToSound(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<T>(asset);
}

// Loads the named file (options such as "?mipmap" included). The loaders of the graphics, sound
// and script layers ("png", "jpg", "xml", "anm", "mesh", "ogg", "lua") are registered once at
// start-up, from the one place that sees all three (RegisterEngineAssetLoaders), so this layer
// never includes them. An empty loader removes the extension's entry.
using TAssetLoader = std::function<std::shared_ptr<TAsset>(const TString& name)>;
void RegisterAssetLoader(const char* extension, TAssetLoader loader);

class TAssetMap {
public:
    TAssetMap();
    virtual ~TAssetMap();
    TAssetMap(const TAssetMap&) = delete;
    TAssetMap& operator=(const TAssetMap&) = delete;

    void SetAutoLoad(bool autoLoad) { mAutoLoad = autoLoad; }

    // With an asset, stores it under the name; otherwise loads the file the name (with a
    // standard extension added when needed) points to.
    void AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset = std::shared_ptr<TAsset>());
    // A list ended by a null pointer.
    void AddAssets(const char* const* names);

    // The asset under the name as a texture or sound: empty when missing or of another kind.
    // Templates so that only the caller, which knows the class, needs its definition.
    template <class T = TTexture>
    std::shared_ptr<T> GetTexture(const TString& name) {
        return AssetCast<T>(Lookup(name, kTextureKind));
    }
    template <class T = TSound>
    std::shared_ptr<T> GetSound(const TString& name) {
        return AssetCast<T>(Lookup(name, kSoundKind));
    }

    // The stored asset of any kind, or empty (no loading, no message).
    std::shared_ptr<TAsset> Find(const TString& name);

private:
    enum Kind { kTextureKind, kSoundKind };
    std::shared_ptr<TAsset> Lookup(const TString& name, Kind kind);

    std::map<TString, std::shared_ptr<TAsset>> mAssets;
    bool mAutoLoad = false;
};
