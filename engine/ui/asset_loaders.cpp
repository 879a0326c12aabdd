// The asset map's loaders for the graphics, sound and script layers.
#include "engine/ui/asset_loaders.h"
#include "engine/core/asset_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/model.h"
#include "engine/graphics/texture.h"
#include "engine/script/script_code.h"
#include "engine/sound/sound.h"

const char* const kEngineAssetExtensions[] = {"png", "jpg", "xml", "anm", "mesh", "ogg", "lua", nullptr};

void RegisterEngineAssetLoaders() {
    const TAssetLoader picture = [](const TString& name) -> std::shared_ptr<TAsset> { return TTexture::Get(name, 0); };
    RegisterAssetLoader("png", picture);
    RegisterAssetLoader("jpg", picture);
    const TAssetLoader animation = [](const TString& name) -> std::shared_ptr<TAsset> {
        return TAnimatedTexture::Get(name);
    };
    RegisterAssetLoader("xml", animation);
    RegisterAssetLoader("anm", animation);
    RegisterAssetLoader("mesh", [](const TString& name) -> std::shared_ptr<TAsset> { return TModel::Get(name); });
    // Sounds in asset maps are decoded at load, in the group of sounds without one.
    RegisterAssetLoader("ogg", [](const TString& name) -> std::shared_ptr<TAsset> { return TSound::Get(name, true, -1); });
    RegisterAssetLoader("lua", [](const TString& name) -> std::shared_ptr<TAsset> { return TScriptCode::Get(name); });
}
