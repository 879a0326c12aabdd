// The shop floor under the mouse and the keeper's walk, on a built challenge shop (committed
// layouts and pictures, seeded) with every cage owned, every sale kind stocked at 20 and five
// customers standing on the floor:
//   BM_FindActorAt/0, /-224   the actor under each of 1,000 seeded screen points, at two views
//   BM_OnMouseMove/0, /-224   a mouse move over the same points (re-pick and cursor)
//   BM_ShopFloorTick          the keeper walking between two far cells with two items in hand,
//                             then every cage and every pet's update
// Each reports the mean per call, the 99.9th percentile and the slowest single call, each timed
// on its own. Run headless, pinned to one core:
//   taskset -c 2 build/release/bench/shop_floor/bench_shop_floor
// The picks start after one frame of the shop at their view has been drawn, as in the game: a
// picture is decoded when it is first drawn, and the frame is where that happens, not the pick.
// A pick makes the same work every time it is made at one point, so beside the slowest single
// call the pick benches report:
//   worst_point_us    the slowest point's fastest call in the run: what the costliest point
//                     itself takes, without what the machine adds to a call now and then
//   worst_point_median_us  the slowest point's median call: the same, read so that a point
//                     counts as slow unless most of its calls were fast
//   machine_worst_us  the slowest run of a fixed piece of arithmetic about one call long, timed
//                     in the same way after every call: what the machine alone adds. Where this
//                     is as large as worst_us, the slowest call is the machine's, not the pick's
//                     (a virtual machine's paused processor is charged to the thread's clock).
//   machine_p999_us   the same arithmetic's 99.9th percentile, beside the calls' own, and its
//   machine_median_us median, which shows it is about one call long
// bench/shop_floor/pick_instructions.sh counts each call's instructions, which load does not move.
#include "bench/shop_floor/run_dropping_world.h"
#include "bench/support/bench_shop.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<ShopWorld> gWorld;

// Single calls are timed on the thread's CPU clock: a call preempted on a busy machine is not
// charged for the time it did not run.
double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

ShopWorld& Shop() {
    if (gWorld)
        return *gWorld;
    StartHeadlessShopEngine(true, "2024");
    gWorld = std::make_unique<ShopWorld>();
    ShopWorld& w = *gWorld;
    for (UpgradeId id : kUpgradeIds)
        if (id != kUpgradeUltraFishTank)  // the ultra tank replaces the two fish tanks: keep those
            w.SetUpgradeFlag(id, true, false);
    for (FRSalePet& pet : w.mSalePets)
        pet.SetCount(20);
    w.mRandomEventTimer = 1e9f;
    tw::platform::RandGenerator cells(5);
    for (int i = 0; i < 5; ++i) {
        FRCustomer* customer = w.AddCustomer(std::make_unique<FRCustomer>(&w.mFloor, &w, 1.0f));
        const CellPos cell = w.mFloor.RandomFreeCell(cells);
        customer->PlaceOnCell(cell.x, cell.y);
    }
    // Until the day has ticked once, the frame shows nothing past the door.
    w.Tick();
    return w;
}

// One frame of the shop as it stands, as the player sees it before the mouse moves over it.
void DrawFrame(ShopWorld& w) {
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(false))
        return;
    {
        TDraw2dScope scope;
        w.Draw();
    }
    facade->EndDraw(false);
}

// A fixed amount of arithmetic, timed like a call: the machine's own interruptions.
uint32_t Arithmetic(uint32_t seed, int steps) {
    for (int i = 0; i < steps; ++i)
        seed = seed * 1664525u + 1013904223u;
    return seed;
}

std::vector<TPoint> Points() {
    tw::platform::RandGenerator random(99);
    std::vector<TPoint> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(random.Next() % 800, random.Next() % 600);
    return points;
}

// Mean, 99.9th percentile and worst of single calls in microseconds of CPU time.
void Report(benchmark::State& state, std::vector<double>& times) {
    if (times.empty())
        return;
    double total = 0;
    for (double us : times)
        total += us;
    std::sort(times.begin(), times.end());
    state.counters["mean_us"] = total / double(times.size());
    state.counters["p999_us"] = times[times.size() * 999 / 1000];
    state.counters["worst_us"] = times.back();
}

template <typename Call>
void TimePoints(benchmark::State& state, Call call) {
    ShopWorld& w = Shop();
    w.mViewOffset = TVec2(float(state.range(0)), 0.0f);
    DrawFrame(w);
    const std::vector<TPoint> points = Points();
    std::vector<double> times, fastest(points.size(), 1e300), machine;
    std::vector<std::vector<double>> perPoint(points.size());
    // About one mean call of arithmetic (some 10 µs on the 2.1 GHz machine).
    constexpr int kSteps = 5000;
    uint32_t sink = 0;
    for (auto _ : state)
        for (size_t i = 0; i < points.size(); ++i) {
            double start = ThreadMicros();
            call(w, points[i]);
            const double us = ThreadMicros() - start;
            times.push_back(us);
            fastest[i] = std::min(fastest[i], us);
            perPoint[i].push_back(us);
            start = ThreadMicros();
            sink = Arithmetic(sink + uint32_t(i), kSteps);
            machine.push_back(ThreadMicros() - start);
        }
    benchmark::DoNotOptimize(sink);
    Report(state, times);
    if (!times.empty()) {
        state.counters["worst_point_us"] = *std::max_element(fastest.begin(), fastest.end());
        double worstMedian = 0;
        for (std::vector<double>& calls : perPoint) {
            std::nth_element(calls.begin(), calls.begin() + calls.size() / 2, calls.end());
            worstMedian = std::max(worstMedian, calls[calls.size() / 2]);
        }
        state.counters["worst_point_median_us"] = worstMedian;
        std::sort(machine.begin(), machine.end());
        state.counters["machine_p999_us"] = machine[machine.size() * 999 / 1000];
        state.counters["machine_median_us"] = machine[machine.size() / 2];
        state.counters["machine_worst_us"] = machine.back();
    }
}

void BM_FindActorAt(benchmark::State& state) {
    TimePoints(state, [](ShopWorld& w, const TPoint& point) {
        benchmark::DoNotOptimize(w.FindActorAt(point, DrawParams(), 1, -1));
    });
}
BENCHMARK(BM_FindActorAt)->Arg(0)->Arg(-224)->Unit(benchmark::kMicrosecond);

void BM_OnMouseMove(benchmark::State& state) {
    TimePoints(state, [](ShopWorld& w, const TPoint& point) { w.OnMouseMove(point); });
}
BENCHMARK(BM_OnMouseMove)->Arg(0)->Arg(-224)->Unit(benchmark::kMicrosecond);

void BM_ShopFloorTick(benchmark::State& state) {
    ShopWorld& w = Shop();
    FRShopKeeper& keeper = w.GetShopKeeper();
    // Two far cells the keeper can stand on, one walk between them after the other.
    tw::platform::RandGenerator random(11);
    CellPos ends[2] = {w.mFloor.RandomFreeCell(random), w.mFloor.RandomFreeCell(random)};
    while (std::abs(ends[0].x - ends[1].x) + std::abs(ends[0].y - ends[1].y) < 12)
        ends[1] = w.mFloor.RandomFreeCell(random);
    keeper.PlaceOnCell(ends[0].x, ends[0].y);
    keeper.PickUp(&w.mSalePets[0], false);
    keeper.PickUp(&w.mSalePets[5], false);
    int leg = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const double start = ThreadMicros();
        if (keeper.IsStopped()) {
            const CellPos goal = ends[++leg % 2];
            keeper.WalkTo(goal.x, goal.y, false);
        }
        ++w.mTicks;
        keeper.UpdateWalk();
        keeper.Update();
        for (FRPetCage& cage : w.mCages)
            cage.Update();
        for (FRSalePet& pet : w.mSalePets)
            pet.Update();
        for (FRAdoptablePet& pet : w.mAdoptablePets)
            pet.Update();
        times.push_back(ThreadMicros() - start);
        if (w.mTicks % 25u == 0)
            ServiceShopSound(500);
    }
    Report(state, times);
    state.counters["walks"] = leg;
    state.counters["ticks_per_walk"] = leg ? double(state.iterations()) / leg : 0.0;
}
BENCHMARK(BM_ShopFloorTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunDroppingWorld(argc, argv, gWorld); }
