// Hooks the sound layer into the engine core: the sound manager behind the core's link.
#pragma once
#include "engine/core/engine_layers.h"
#include "engine/sound/sound_manager.h"
#include <memory>

class TSoundLayer : public TSoundManagerLink {
public:
    TSoundLayer() = default;
    explicit TSoundLayer(TSoundSetup setup) : mManager(std::move(setup)) {}

    bool Init() override;
    void SetActive(bool active) override { mManager.SetActive(active); }
    void ProcessNotifications() override { mManager.ProcessNotifications(); }
    float GetMasterVolume() override { return mManager.GetGroupVolume(-1); }
    void SetMasterVolume(float volume) override { mManager.SetMasterVolume(volume); }

    TSoundManager& GetManager() { return mManager; }

private:
    TSoundManager mManager;
};

// Registers the sound layer's factory; called before the engine entry.
void RegisterSoundLayer(TEngineLayers& layers);
