// The headless engine the shop benchmarks build their worlds on (the counting operator new is the
// actor tests' one, linked in beside it).
#include "bench/support/bench_shop.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <cstdlib>
#include <memory>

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
}
