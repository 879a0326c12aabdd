// Every pet of a full shop, one world tick at a time, as the tick updates them: the 25 sale kinds
// at 20 in their tanks, cages and pens, and the challenge shop's kittens and puppies in their
// pens. Counts operator new while the pets update.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop_floor/bench_pet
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

ShopWorld& FullShop() {
    if (gWorld)
        return *gWorld;
    StartHeadlessShopEngine(true, "2024");
    gWorld = std::make_unique<ShopWorld>();
    ShopWorld& w = *gWorld;
    for (UpgradeId id :
         {kUpgradeFishTank, kUpgradeExoticFishTank, kUpgradeBirdCage, kUpgradeExoticBirdCage, kUpgradeHamsterPen,
          kUpgradePuppyPen, kUpgradeKittyPen, kUpgradeHedgehogPen, kUpgradeRabbitPen})
        w.SetUpgradeFlag(id, true, false);
    for (PetSpecies species : kPetSpecies)
        for (PetColour colour : kPetColours)
            if (!IsPenSpecies(species))
                w.mSalePets[SalePetIndex(species, colour)].SetCount(20);
    return w;
}

void BM_PetsUpdate(benchmark::State& state) {
    ShopWorld& w = FullShop();
    long long ticks = 0;
    int present = 0;
    for (const FRSalePet& pet : w.mSalePets)
        present += pet.GetAvailableCount() > 0 && pet.GetCage() ? 1 : 0;
    for (const FRAdoptablePet& pet : w.mAdoptablePets)
        present += pet.GetAvailableCount() > 0 && pet.GetCage() ? 1 : 0;
    const long long before = NewCallCount();
    for (auto _ : state) {
        ++w.mTicks;
        for (PetSpecies species : kPetSpecies)
            for (PetColour colour : kPetColours)
                if (!IsPenSpecies(species))
                    w.mSalePets[SalePetIndex(species, colour)].Update();
        for (FRAdoptablePet& pet : w.mAdoptablePets)
            pet.Update();
        ++ticks;
        if (w.mTicks % 25u == 0)
            ServiceShopSound(500);
    }
    const long long allocations = NewCallCount() - before;
    state.counters["pets_present"] = double(present);
    state.counters["allocations_per_tick"] = double(allocations) / double(ticks > 0 ? ticks : 1);
}
BENCHMARK(BM_PetsUpdate);

}  // namespace

int main(int argc, char** argv) { return RunDroppingWorld(argc, argv, gWorld); }
