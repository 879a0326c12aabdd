// The headless engine the shop benchmarks build their worlds on (the counting operator new is the
// actor tests' one, linked in beside it).
#include "bench/support/bench_shop.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/sound/sound_manager.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "platform/audio/sound_device.h"

#include <cstdlib>
#include <memory>

namespace {
uint32_t gSoundNow = 0;
std::unique_ptr<TSoundManager> gSound;
}  // namespace

void StartHeadlessShopEngine(bool challenge, const char* worldSeed) {
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("TW_PLATFORM", "headless", 1);
    SetAssetFolder(TW_SOURCE_DIR "/assets");
    ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
    SetDisplayHost(std::make_unique<TestDisplayHost>());
    TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
    RegisterEngineAssetLoaders();
    if (challenge)
        SetChallengeModeQuery([] { return true; });
    else
        SetChallengeModeQuery([] { return false; });
    SetGlobalSetting(kSettingWorldSeed, worldSeed);
    // Plays go through the sound layer as in the game: without one they would only be logged.
    TSoundSetup sound;
    sound.openDevice = [] { return std::unique_ptr<tw::platform::SoundDevice>(); };
    sound.clock = [] { return gSoundNow; };
    sound.worker = false;
    gSound = std::make_unique<TSoundManager>(std::move(sound));
    gSound->Init();
}

void ServiceShopSound(int ms) {
    if (!gSound)
        return;
    gSoundNow += uint32_t(ms);
    gSound->Update(true);
    gSound->ProcessNotifications();
}
