// Hooks the sound layer into the engine core.
#include "engine/sound/sound_layer.h"

bool TSoundLayer::Init() { return mManager.Init(); }

void RegisterSoundLayer(TEngineLayers& layers) {
    layers.soundManager = [] { return std::make_unique<TSoundLayer>(); };
}
