// Shared set-up of the fuzz targets that run the shop: the scratch folders, the committed assets,
// the software display and a fixed world seed, made once per process, the story worlds the
// inputs play in, and the targets' start-up hook.
#pragma once
#include "engine/core/asset_manager.h"
#include "engine/core/fuzz/fuzz_folders.h"
#include "engine/core/global_settings.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "game/core/shop_world.h"

#include <cstdlib>
#include <memory>

namespace fuzz {

inline void PrepareWorldProcess() {
    static const bool ready = [] {
        setenv("TW_PLATFORM", "headless", 1);
        ScratchFolders();
        // The committed assets are only read; saves go to the scratch folders.
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        static TAssetManager* assets = new TAssetManager;  // lives as long as the process
        (void)assets;
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        TRenderFacade::Get()->PushClipRect(TRect(0, 0, 800, 600));
        SetGlobalSetting(kSettingWorldSeed, "77");
        // The world's Lua texts go nowhere: no window manager runs here.
        ShopWorld::SetScriptSink([](const char*) {});
        return true;
    }();
    (void)ready;
}

// Puts a world at the start of a week, as the game's "PrepareNextWeek" does (a week replayed
// from the calendar sets the week back first).
inline void StartWeek(ShopWorld& world, int week) {
    world.mProgress.At(ProgressRecord::kWeek) = week - 1;
    world.StartDay();
    world.AdvanceWeek();
    world.GetCatalog().CommitFlags();
    world.PrepareWeek();
}

// The story world the inputs share, as the game plays every week in one world: building one
// takes seconds under the sanitizers, a week a fraction of that. It is built again after every
// kSharedWorldInputs inputs, so what a long run leaves in it stays bounded. Never destroyed at
// exit: the engine's globals it leans on may be gone by then.
constexpr int kSharedWorldInputs = 200;
inline ShopWorld*& SharedWorld() {
    static ShopWorld* world = nullptr;
    return world;
}
// Builds the first shared world; called from LLVMFuzzerInitialize, so that its start-up (every
// picture and effect loaded for the first time) is no input's time.
inline void BuildSharedWorld() {
    delete SharedWorld();
    PrepareWorldProcess();
    SharedWorld() = new ShopWorld();
}
inline ShopWorld& SharedWorldAtWeek(int week) {
    static int inputs = 0;
    if (!SharedWorld() || ++inputs % kSharedWorldInputs == 0)
        BuildSharedWorld();
    StartWeek(*SharedWorld(), week);
    return *SharedWorld();
}

// Runs the world's day on for the number of ticks.
inline void RunTicks(ShopWorld& world, int ticks) {
    for (int i = 0; i < ticks; ++i)
        world.Tick();
}

}  // namespace fuzz

// A fuzz target is one source file, so this header is included once per target: every target
// that plays in the shop builds the shared world before its first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::BuildSharedWorld();
    return 0;
}
