// Hooks the sound layer into the engine core.
#include "engine/sound/sound_layer.h"
#include "engine/core/asset_map.h"
#include "engine/sound/sound.h"

bool TSoundLayer::Init() { return mManager.Init(); }

void RegisterSoundLayer(TEngineLayers& layers) {
    layers.soundManager = [] { return std::make_unique<TSoundLayer>(); };
    RegisterAssetLoader("ogg",
                        [](const TString& name) -> std::shared_ptr<TAsset> { return TSound::Get(name, true, -1); });
}
