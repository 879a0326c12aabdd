// Event scripts in a seeded story shop (the committed assets, headless):
//   BM_LoadAllWeeks     the 52 week files read, their "!" lines run, loaded and sorted.
//   BM_PointAtCommand   one command line that spawns nothing ("pointat fish tank") interpreted.
//   BM_WaitForCommand   another ("waitfor 50").
//   BM_SetMoodCommand   a customer command ("setcustomermood 0 0.5") with one customer in.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/events/bench_events
#include "bench/support/bench_shop.h"
#include "engine/core/asset_manager.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

ShopWorld& Shop() {
    static std::unique_ptr<TAssetManager> assets = std::make_unique<TAssetManager>();
    static std::unique_ptr<ShopWorld> world = [] {
        StartHeadlessShopEngine(false, "7");
        auto w = std::make_unique<ShopWorld>();
        w->mProgress.At(ProgressRecord::kWeek) = 29;
        w->StartDay();
        w->AdvanceWeek();
        w->mCatalog.CommitFlags();
        w->PrepareWeek();
        w->mEvents.clear();
        return w;
    }();
    return *world;
}

void BM_LoadAllWeeks(benchmark::State& state) {
    ShopWorld& w = Shop();
    size_t events = 0;
    for (auto _ : state) {
        for (int week = 1; week <= 52; ++week) {
            w.mProgress.At(ProgressRecord::kWeek) = week;
            w.mShiftLength = w.mShiftTimeLeft = ShopWorld::ShiftLengthOfWeek(week);
            w.LoadWeekEvents();
            w.SortEvents();
            events += w.mEvents.size();
        }
    }
    state.counters["events"] = benchmark::Counter(double(events) / double(state.iterations()));
    w.mEscapeDelayMin = w.mEscapeDelayRange = -1;
}
BENCHMARK(BM_LoadAllWeeks)->Unit(benchmark::kMillisecond);

void RunCommand(benchmark::State& state, const char* line) {
    ShopWorld& w = Shop();
    const TString command(line);
    for (auto _ : state)
        w.ScriptCommand(command);
}

void BM_PointAtCommand(benchmark::State& state) { RunCommand(state, "pointat fish tank"); }
BENCHMARK(BM_PointAtCommand);

void BM_WaitForCommand(benchmark::State& state) { RunCommand(state, "waitfor 50"); }
BENCHMARK(BM_WaitForCommand);

void BM_SetMoodCommand(benchmark::State& state) {
    ShopWorld& w = Shop();
    if (w.mCustomers.empty())
        w.SpawnCustomer(CustomerType::kDad, PetColour::kRed, PetColour::kAny, PetSpecies::kFish, false, false, false,
                        false);
    RunCommand(state, "setcustomermood 0 0.5");
}
BENCHMARK(BM_SetMoodCommand);

}  // namespace

BENCHMARK_MAIN();
