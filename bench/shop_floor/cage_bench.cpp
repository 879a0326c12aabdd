// The upkeep of every cage of a full shop, one world tick at a time: the eight cages that stand
// together (both small fish tanks, the exotic bird cage and the five pens) with their
// auto-feeders, every sale kind at 20, the challenge shop's kittens and puppies in their pens.
// Counts operator new while the cages update: the upkeep must allocate nothing.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop_floor/bench_cage
#include "bench/shop_floor/run_dropping_world.h"
#include "bench/support/bench_shop.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<ShopWorld> gWorld;

// The cages of a full shop that update together, in the tick's order.
constexpr int kStanding[8] = {kCageSlotFishTank, kCageSlotExoticFishTank, kCageSlotExoticBirdCage, kCageSlotPuppyPen,
                              kCageSlotKittyPen, kCageSlotHedgehogPen,    kCageSlotHamsterPen,     kCageSlotRabbitPen};

ShopWorld& FullShop() {
    if (gWorld)
        return *gWorld;
    StartHeadlessShopEngine(true, "2024");
    gWorld = std::make_unique<ShopWorld>();
    ShopWorld& w = *gWorld;
    for (UpgradeId id : {kUpgradeFishTank, kUpgradeExoticFishTank, kUpgradeBirdCage, kUpgradeExoticBirdCage,
                         kUpgradeHamsterPen, kUpgradePuppyPen, kUpgradeKittyPen, kUpgradeHedgehogPen, kUpgradeRabbitPen,
                         kUpgradeSnails, kUpgradeBirdAutoFeeder, kUpgradePuppyAutoFeeder, kUpgradeKittenAutoFeeder,
                         kUpgradeHamsterAutoFeeder, kUpgradeRabbitAutoFeeder, kUpgradeHedgehogAutoFeeder})
        w.SetUpgradeFlag(id, true, false);
    w.SetSupplyCount(kSupplySuperFishFood, 1, false);
    for (FRSalePet& pet : w.mSalePets)
        pet.SetCount(20);
    return w;
}

void BM_CageUpdate(benchmark::State& state) {
    ShopWorld& w = FullShop();
    long long updates = 0;
    const long long before = NewCallCount();
    for (auto _ : state) {
        ++w.mTicks;
        for (int index : kStanding)
            w.mCages[index].Update();
        updates += 8;
        if (w.mTicks % 25u == 0)
            ServiceShopSound(500);
        // Kept fed and clean, silently, as a day's start does: the levels stay in play.
        if (w.mTicks % 2000u == 0)
            for (int index : kStanding) {
                w.mCages[index].Feed(true);
                w.mCages[index].Clean(true);
            }
    }
    const long long allocations = NewCallCount() - before;
    state.counters["allocations"] = double(allocations);
    state.counters["allocations_per_update"] = double(allocations) / double(updates > 0 ? updates : 1);
    state.counters["updates"] = double(updates);
}
BENCHMARK(BM_CageUpdate);

}  // namespace

int main(int argc, char** argv) { return RunDroppingWorld(argc, argv, gWorld); }
