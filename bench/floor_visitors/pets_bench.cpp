// The floor pets and the two visitors in a seeded winter challenge shop with the cleanbot:
//   BM_FloorPetsTick  one tick of the store pet roaming, four loose pets, the cleanbot, six
//                     messes (topped up as the cleanbot clears them), the rival and the
//                     celebrity (brought back when gone); 6,000 ticks, each timed, with the worst
//                     tick, the allocations of a tick and those of the mess updates alone.
//   BM_FloorPetsDraw  a frame of those actors on the software device (800 x 600, view at
//                     -112.5); BM_FloorPetsEmptyFrame the same frame without them.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/floor_visitors/bench_floor_visitors
#include "bench/floor_visitors/floor_pets_tick.h"
#include "bench/support/bench_shop.h"
#include "engine/graphics/render_facade.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kMesses = 6;

std::unique_ptr<ShopWorld> MakeShop() {
    StartHeadlessShopEngine(true, "29");
    auto world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    w.mChallengeSeason = Season::kWinter;  // winter: six messes and four loose pets at most
    w.ChooseStorePet(StorePetKind::kPuppy);
    w.SetUpgradeFlag(kUpgradeCleanBot, true, false);
    for (UpgradeId id : {kUpgradeHamsterPen, kUpgradeHedgehogPen})
        w.SetUpgradeFlag(id, true, false);
    w.mShiftTimeLeft = 1e6f;
    for (PetSpecies species : {PetSpecies::kHamster, PetSpecies::kHedgehog})
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.mSalePets[SalePetIndex(species, colour)].SetCount(3);
    return world;
}

void BM_FloorPetsTick(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    KeepFloorPetsBusy(w, kMesses);
    long long ticks = 0, messAllocations = 0, bubbleAllocations = 0, allocations = 0, scriptLoads = 0;
    double worst = 0, loose = 0, messes = 0;
    std::vector<double> times;
    times.reserve(6000);
    for (auto _ : state) {
        KeepFloorPetsBusy(w, kMesses);
        ServiceShopSound(20);
        loose += std::count_if(std::begin(w.mEscapedPets), std::end(w.mEscapedPets),
                               [](const FREscapedPet& p) { return p.IsActive(); });
        messes += w.GetMessCount();
        const long long before = NewCallCount();
        const int loadsBefore = w.GetParticlePool()->GetLoadCount();
        const auto start = std::chrono::steady_clock::now();
        ++w.mTicks;
        TickFloorPets(w, messAllocations, bubbleAllocations);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        times.push_back(us);
        allocations += NewCallCount() - before;
        scriptLoads += w.GetParticlePool()->GetLoadCount() - loadsBefore;
        worst = std::max(worst, us);
        ++ticks;
    }
    const double n = double(ticks > 0 ? ticks : 1);
    state.counters["worst_tick_us"] = worst;
    state.counters["allocations_per_tick"] = double(allocations) / n;
    state.counters["mess_update_allocations"] = double(messAllocations);
    state.counters["bubbling_mess_allocations"] = double(bubbleAllocations);
    state.counters["scripts_loaded_in_ticks"] = double(scriptLoads);
    std::sort(times.begin(), times.end());
    state.counters["ticks_over_400us"] = double(times.end() - std::upper_bound(times.begin(), times.end(), 400.0));
    state.counters["median_tick_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["loose_pets_mean"] = loose / n;
    state.counters["messes_mean"] = messes / n;
    state.counters["messes_cleaned"] = double(w.mMessesCleanedToday);
}
BENCHMARK(BM_FloorPetsTick)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// What a slow tick may hold: a mess made inside a tick (its actor's effect is loaded with it) and
// the first scrub of a mess (its bubbles' script is loaded then).
void BM_MessMade(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    w.RemoveMesses(true);
    for (auto _ : state) {
        FRMess* mess = w.AddMess(9, 9);
        benchmark::DoNotOptimize(mess);
        state.PauseTiming();
        w.RemoveMesses(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MessMade)->Unit(benchmark::kMicrosecond);

void BM_FirstScrub(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    w.RemoveMesses(true);
    for (auto _ : state) {
        state.PauseTiming();
        FRMess* mess = w.AddMess(9, 9);
        state.ResumeTiming();
        if (mess)
            mess->Scrub(2.0f);
        state.PauseTiming();
        w.RemoveMesses(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstScrub)->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld& w, bool actors) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    facade.Begin2d();
    if (actors) {
        for (const auto& mess : w.mMesses)
            mess->Draw();
        w.mStorePet.Draw();
        w.mAntagonist.Draw();
        w.mCelebrity.Draw();
        for (FREscapedPet& pet : w.mEscapedPets)
            pet.Draw();
        w.mCleanBot.Draw();
    }
    facade.End2d();
    facade.EndDraw(true);
}

void DrawFrames(benchmark::State& state, bool actors) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    w.mViewOffset = TVec2(-112.5f, 0.0f);
    long long unused = 0, unusedBubbles = 0;
    for (int t = 0; t < 400; ++t) {  // everyone in and about
        KeepFloorPetsBusy(w, kMesses);
        ++w.mTicks;
        TickFloorPets(w, unused, unusedBubbles);
    }
    for (auto _ : state)
        Frame(w, actors);
    state.counters["messes"] = double(w.GetMessCount());
}

void BM_FloorPetsDraw(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_FloorPetsDraw)->Unit(benchmark::kMillisecond);

void BM_FloorPetsEmptyFrame(benchmark::State& state) { DrawFrames(state, false); }
BENCHMARK(BM_FloorPetsEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
