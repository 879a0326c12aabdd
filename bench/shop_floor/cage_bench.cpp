// The upkeep of every cage of a full shop, one world tick at a time: the eight cages that stand
// together (both small fish tanks, the exotic bird cage and the five pens) with their
// auto-feeders, every sale kind at 20, the challenge shop's kittens and puppies in their pens.
// Counts operator new while the cages update: the upkeep must allocate nothing.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop_floor/bench_shop_floor
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<long long> gNewCalls{0};
}  // namespace

// Out of line, so that the compiler pairs no inlined malloc with a delete it cannot see through.
__attribute__((noinline)) void* operator new(std::size_t size) {
    ++gNewCalls;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return operator new(size); }
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The cages of a full shop that update together, in the tick's order.
constexpr int kStanding[8] = {0, 1, 4, 5, 6, 7, 8, 9};

ShopWorld& FullShop() {
    static std::unique_ptr<ShopWorld> world;
    if (world)
        return *world;
    setenv("TW_PLATFORM", "headless", 1);
    SetAssetFolder(TW_SOURCE_DIR "/assets");
    ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
    SetDisplayHost(std::make_unique<TestDisplayHost>());
    TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
    RegisterEngineAssetLoaders();
    SetChallengeModeQuery([] { return true; });
    SetGlobalSetting(kSettingWorldSeed, "2024");
    world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 13, 14, 15, 16, 17, 18})
        w.SetUpgradeFlag(id, true, false);
    w.SetSupplyCount(9, 1, false);
    for (FRSalePet& pet : w.mSalePets)
        pet.SetCount(20);
    return w;
}

void BM_CageUpdate(benchmark::State& state) {
    ShopWorld& w = FullShop();
    long long updates = 0;
    const long long before = gNewCalls.load();
    for (auto _ : state) {
        ++w.mTicks;
        for (int index : kStanding)
            w.mCages[index].Update();
        updates += 8;
        // Kept fed and clean, silently, as a day's start does: the levels stay in play.
        if (w.mTicks % 2000u == 0)
            for (int index : kStanding) {
                w.mCages[index].Feed(true);
                w.mCages[index].Clean(true);
            }
    }
    const long long allocations = gNewCalls.load() - before;
    state.counters["allocations"] = double(allocations);
    state.counters["allocations_per_update"] = double(allocations) / double(updates > 0 ? updates : 1);
    state.counters["updates"] = double(updates);
}
BENCHMARK(BM_CageUpdate);

}  // namespace

BENCHMARK_MAIN();
