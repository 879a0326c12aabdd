// The shelf, the pegboard and the vet station of a challenge shop (seeded, committed assets,
// headless, view at -112.5):
//   BM_ToolsTick       the stations' tick steps: the vet treating one patient after another and
//                      the stand hanging six stocked accessories, 6,000 ticks each timed, with
//                      the worst tick, operator new calls (apart from and with the happy sound
//                      that ends each treatment) and the label layouts over the run.
//   BM_ToolsDraw       a frame of the nine supply stacks, the mop, the stand with its six
//                      accessories and labels and the vet station with patient and clock;
//   BM_ToolsEmptyFrame the same frame without them.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/floor_visitors/bench_floor_visitors
#include "bench/support/bench_shop.h"
#include "engine/graphics/render_facade.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

ShopWorld& ToolsShop() {
    static std::unique_ptr<ShopWorld> world;
    if (world)
        return *world;
    StartHeadlessShopEngine(true, "7");
    world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    for (int kind = 0; kind <= kSupplyKittyLitter; ++kind)
        w.SetSupplyCount(kind, 1, false);
    for (UpgradeId id : {kUpgradePegboard, kUpgradeVetStation})
        w.SetUpgradeFlag(id, true, false);
    for (FRPetAccessory& accessory : w.mAccessories)
        accessory.SetStock(5);
    w.mViewOffset = TVec2(-112.5f, 0.0f);
    w.mTicks = 10;
    w.mVetStation.SetPatient(w.GetSalePet(PetSpecies::kFish, PetColour::kGreen), false);
    w.mAccessoryStand.PlaceAccessories();
    return w;
}

int LabelLayouts(ShopWorld& w) {
    int layouts = 0;
    for (const FRPetAccessory& accessory : w.mAccessories)
        layouts += accessory.GetLabelLayouts();
    return layouts;
}

void BM_ToolsTick(benchmark::State& state) {
    ShopWorld& w = ToolsShop();
    using Clock = std::chrono::steady_clock;
    double worst = 0, sum = 0;
    long ticks = 0;
    long long allocations = 0, allocationsWithSound = 0;
    const int layoutsBefore = LabelLayouts(w);
    for (auto _ : state) {
        const long long before = NewCallCount();
        const bool ending = w.mVetStation.GetTimer() == 1;
        const Clock::time_point start = Clock::now();
        ++w.mTicks;
        w.mVetStation.Update();
        w.mAccessoryStand.UpdateAura();
        w.mAccessoryStand.PlaceAccessories();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        (ending ? allocationsWithSound : allocations) += NewCallCount() - before;
        if (!w.mVetStation.IsTreating())
            w.mVetStation.SetPatient(w.GetSalePet(PetSpecies::kFish, PetColour::kGreen), false);  // the next patient
        ServiceShopSound(20);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        sum += seconds;
        ++ticks;
    }
    state.counters["mean_us"] = sum / double(ticks) * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["allocations"] = double(allocations);
    state.counters["allocations_happy_sound_ticks"] = double(allocationsWithSound);
    state.counters["label_layouts"] = double(LabelLayouts(w) - layoutsBefore);
}
BENCHMARK(BM_ToolsTick)->Iterations(6000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld& w, bool tools) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    facade.Begin2d();
    if (tools) {
        for (FRTool& tool : w.mTools)
            tool.Draw();
        w.mMop.Draw();
        w.mAccessoryStand.Draw();
        w.mVetStation.Draw();
    }
    facade.End2d();
    facade.EndDraw(true);
}

void BM_ToolsDraw(benchmark::State& state) {
    ShopWorld& w = ToolsShop();
    w.mVetStation.SetPatient(w.GetSalePet(PetSpecies::kFish, PetColour::kGreen), false);
    for (int i = 0; i < 100; ++i)
        w.mVetStation.Update();  // the clock halfway
    for (auto _ : state)
        Frame(w, true);
}
BENCHMARK(BM_ToolsDraw)->Unit(benchmark::kMillisecond);

void BM_ToolsEmptyFrame(benchmark::State& state) {
    ShopWorld& w = ToolsShop();
    for (auto _ : state)
        Frame(w, false);
}
BENCHMARK(BM_ToolsEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
