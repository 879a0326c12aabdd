// A per-owner table of loaded assets by short name, and the loaders chosen by file extension.
#include "engine/core/asset_map.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"

#include <cstring>

namespace {

// Tried in this order when no file has exactly the requested name.
const char* const kStandardExtensions[] = {".xml", ".anm", ".jpg", ".png", ".ogg", ".mesh", ".lua"};

// Built on first call, so a loader can be registered from any start-up code without depending on
// the order of static initialisation.
std::map<TString, TAssetLoader>& Loaders() {
    static std::map<TString, TAssetLoader> loaders;
    return loaders;
}

TString WithForwardSlashes(const TString& name) {
    TString result = name;
    if (result.FindChar('\\') >= 0)
        result.Replace("\\", "/", kStrAll);
    return result;
}

}  // namespace

// Extensions are given without the dot, as AddAsset cuts them. Registering one again replaces its
// loader.
void RegisterAssetLoader(const char* extension, TAssetLoader loader) {
    if (loader)
        Loaders()[TString(extension)] = std::move(loader);
    else
        Loaders().erase(TString(extension));
}

TAssetMap::TAssetMap() = default;

TAssetMap::~TAssetMap() = default;

// For "ui/button?mipmap" the file part is "ui/button". If only "ui/button.png" exists, the loader
// for "png" gets "ui/button.png?mipmap", yet the asset is stored under "ui/button?mipmap", so
// later lookups must use the name as first given, options included.
void TAssetMap::AddAsset(const TString& rawName, const std::shared_ptr<TAsset>& asset) {
    const TString key = WithForwardSlashes(rawName);
    if (asset) {
        mAssets[key] = asset;
        return;
    }

    const int optionsAt = key.FindChar('?');
    TString file = optionsAt >= 0 ? key.Substr(0, optionsAt) : key;
    const TString options = optionsAt >= 0 ? key.Substr(optionsAt) : TString();
    // An exact name wins over the extensions; among those, the first existing file is taken, so
    // ".jpg" beats ".png".
    if (!FileExists(file)) {
        bool found = false;
        for (const char* extension : kStandardExtensions) {
            if (FileExists(file + extension)) {
                file = file + extension;
                found = true;
                break;
            }
        }
        if (!found) {
            LogPrintf(
                "TAssetMap::AddAsset: Failed to find asset %s with any standard extension (jpg/png/anm/xml/ogg/mesh)",
                key.CStr());
            return;
        }
    }

    // Searching backward takes the last dot, so "a.b.png" gives "png". The options are already cut
    // off and cannot disturb it.
    const int dot = file.FindChar('.', kStrBackward);
    const TString extension = dot >= 0 ? file.Substr(dot + 1) : TString();
    const TString fullName = file + options;

    std::shared_ptr<TAsset> loaded;
    auto loader = Loaders().find(extension);
    if (loader != Loaders().end())
        loaded = loader->second(fullName);
    // An extension with no loader ends here too. An asset stored earlier under the key stays.
    if (!loaded) {
        LogPrintf("TAssetMap::AddAsset: Error loading %s", fullName.CStr());
        return;
    }
    mAssets[key] = loaded;
}

void TAssetMap::AddAssets(const char* const* names) {
    for (; names && *names; ++names)
        AddAsset(TString(*names));
}

// Uses find rather than the index operator, so asking for an unknown name adds no entry.
std::shared_ptr<TAsset> TAssetMap::Find(const TString& name) {
    auto it = mAssets.find(WithForwardSlashes(name));
    return it == mAssets.end() ? std::shared_ptr<TAsset>() : it->second;
}

std::shared_ptr<TAsset> TAssetMap::Lookup(const TString& rawName, Kind kind) {
    const TString name = WithForwardSlashes(rawName);
    // Looking up enters the name; an empty entry counts as missing.
    if (const std::shared_ptr<TAsset>& stored = mAssets[name])
        return stored;
    // A failed load leaves the entry empty, so the next lookup of the same name tries the file
    // again. AddAsset has already logged the failure.
    if (mAutoLoad) {
        AddAsset(name);
        return mAssets[name];
    }
    if (kind == kTextureKind)
        LogPrintf("Texture asset not found: %s (auto load set to %s)", name.CStr(), mAutoLoad ? "true" : "false");
    else
        LogPrintf("Sound asset not found: %s", name.CStr());
    return std::shared_ptr<TAsset>();
}
