// Customers in a seeded story shop (week 30, the committed assets, headless):
//   BM_CustomerTick   one world tick with twenty customers browsing, walking to the counters,
//                     four waiting, one served every 150 ticks, the gone ones removed and new
//                     ones spawned; 5,000 ticks, each timed (wall clock, and the thread's
//                     processor time, which load on the machine does not lengthen); worst
//                     ticks as counters.
//   BM_EmptyShopTick  the same tick without customers: the customers' share is the difference.
//   BM_CustomersDraw  a frame of twenty waiting customers with their bubbles; BM_EmptyFrame the
//                     same frame without them.
// It also counts the allocations made by the thinking of waiting and queueing customers that
// neither plan a path nor react, which should be none, and times the pieces a slow tick may
// hold: loading a reaction's effect, the door's sound, planning a walk.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/customers/bench_customers
#include "bench/support/bench_shop.h"
#include "engine/core/asset_manager.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "game/actors/actor_sparkles.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "engine/sound/sound.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// A story shop at week 30 with fish, birds and rabbits in stock, its shift long.
std::unique_ptr<ShopWorld> MakeShop() {
    // The game's asset manager: what is loaded once is found again by name, as in play.
    static std::unique_ptr<TAssetManager> assets = std::make_unique<TAssetManager>();
    StartHeadlessShopEngine(false, "7");
    auto world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    w.mProgress.At(ProgressRecord::kWeek) = 29;
    w.StartDay();
    w.AdvanceWeek();
    w.mCatalog.CommitFlags();
    w.PrepareWeek();
    w.mEvents.clear();
    w.mShiftTimeLeft = 1e6f;
    for (UpgradeId id : {kUpgradeFishTank, kUpgradeBirdCage, kUpgradeRabbitPen})
        w.SetUpgradeFlag(id, true, false);
    for (FRSalePet& pet : w.mSalePets) {
        const PetSpecies species = pet.GetSpecies();
        const bool sold =
            species == PetSpecies::kFish || species == PetSpecies::kBird || species == PetSpecies::kRabbit;
        pet.SetCount(sold ? 20 : 0);
    }
    return world;
}

void Spawn(ShopWorld& w, int n) {
    for (int i = 0; i < n; ++i) {
        PetColour colour, second;
        PetSpecies species;
        bool accessory, bowl, gravel, vet;
        const CustomerType type = kCustomerTypeList[w.Rand() % kCustomerTypes];
        w.ChooseWish(type, colour, second, species, accessory, bowl, gravel, vet);
        w.SpawnCustomer(type, colour, second, species, accessory, bowl, gravel, vet);
    }
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ShopTick(benchmark::State& state, int customers) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    Spawn(w, customers);
    for (int t = 0; t < 300; ++t)  // let the first ones reach the counters
        w.Tick();
    using Clock = std::chrono::steady_clock;
    double worst = 0, sum = 0;
    long ticks = 0, worstTick = -1;
    // The tick's own processor time too: on a loaded machine a wall-clock tick also holds the time
    // other programs took the core.
    double worstCpu = 0;
    long worstCpuTick = -1, cpuOver1ms = 0;
    std::vector<double> times;
    times.reserve(5000);
    for (auto _ : state) {
        if (customers > 0 && ticks % 150 == 0)
            for (const auto& c : w.mCustomers)
                if (c->GetState() == CustomerState::kWaiting) {
                    c->OnServed();
                    break;
                }
        // New customers come in by the week's script between ticks.
        if (customers > 0 && int(w.mCustomers.size()) < customers)
            Spawn(w, customers - int(w.mCustomers.size()));
        const double cpuStart = ThreadCpuSeconds();
        const Clock::time_point start = Clock::now();
        w.Tick();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        if (seconds > worst)
            worstTick = ticks;
        if (cpu > worstCpu) {
            worstCpu = cpu;
            worstCpuTick = ticks;
        }
        cpuOver1ms += cpu > 0.001 ? 1 : 0;
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        sum += seconds;
        times.push_back(seconds);
        ++ticks;
    }
    int waiting = 0;
    for (const auto& c : w.mCustomers)
        waiting += c->GetState() == CustomerState::kWaiting ? 1 : 0;
    state.counters["mean_us"] = sum / double(ticks) * 1e6;
    std::sort(times.begin(), times.end());
    state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    state.counters["p999_us"] = times[times.size() * 999 / 1000] * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    state.counters["over_1ms"] = double(times.end() - std::upper_bound(times.begin(), times.end(), 0.001));
    state.counters["worst_tick"] = double(worstTick);
    state.counters["worst_cpu_us"] = worstCpu * 1e6;
    state.counters["worst_cpu_tick"] = double(worstCpuTick);
    state.counters["cpu_over_1ms"] = double(cpuOver1ms);
    state.counters["customers"] = double(w.mCustomers.size());
    state.counters["waiting"] = waiting;
    state.counters["served"] = w.mMeanCount;
}

void BM_CustomerTick(benchmark::State& state) { ShopTick(state, 20); }
BENCHMARK(BM_CustomerTick)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EmptyShopTick(benchmark::State& state) { ShopTick(state, 0); }
BENCHMARK(BM_EmptyShopTick)->Iterations(5000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Thinking without planning or reacting: customers waiting at a counter (idle between thinks)
// and customers queueing in the street.
void BM_ThinkAllocations(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    Spawn(w, 8);
    for (int i = 0; i < 4; ++i) {
        FRCustomer& c = *w.mCustomers[size_t(i)];
        const CellPos spot = w.mFloor.GetCounterSpot(i);
        c.PlaceOnCell(spot.x, spot.y);
        c.SetState(CustomerState::kWaiting);
        c.SetMood(1.0f);  // content: no impatience to react with
        c.Think();
    }
    long allocations = 0, thinks = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            FRCustomer& c = *w.mCustomers[size_t(i)];
            const long long before = NewCallCount();
            c.Think();
            allocations += NewCallCount() - before;
            ++thinks;
            if (i < 4) {
                c.SetMood(1.0f);
                c.GetWalker().FinishStep();
            }
        }
    }
    state.counters["allocations"] = double(allocations);
    state.counters["thinks"] = double(thinks);
}
BENCHMARK(BM_ThinkAllocations)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Loading a reaction's particle effect (a customer's first smile, anger or hearts).
void BM_ReactionEffectLoad(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ActorSparkles sparkles;
    const char* const scripts[2] = {"particles/ptcl_angry.lua", "particles/ptcl_smileys.lua"};
    int i = 0;
    for (auto _ : state)
        sparkles.Load(scripts[i++ & 1]);
}
BENCHMARK(BM_ReactionEffectLoad)->Unit(benchmark::kMicrosecond);

// The door's sound as a walker passes it: found among the loaded sounds, and played.
void BM_DoorSoundGet(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    for (auto _ : state)
        benchmark::DoNotOptimize(TSound::Get("audio/sfx/customer_enters_shop.ogg", true, 1000));
}
BENCHMARK(BM_DoorSoundGet)->Unit(benchmark::kMicrosecond);

void BM_DoorSoundPlay(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    std::shared_ptr<TSound> sound = TSound::Get("audio/sfx/customer_enters_shop.ogg", true, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(sound->Play(false));
}
BENCHMARK(BM_DoorSoundPlay)->Unit(benchmark::kMicrosecond);

// Planning a walk across the floor.
void BM_PlanWalk(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    FRCustomer walker(&world->mFloor, world.get(), 2.0f, 2, 2);
    for (auto _ : state) {
        walker.ClearPath();
        walker.WalkTo(16, 14, false);
    }
}
BENCHMARK(BM_PlanWalk)->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld* w, const std::vector<FRCustomer*>& customers) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    facade.Begin2d();
    for (FRCustomer* c : customers)
        c->Draw();
    facade.End2d();
    facade.EndDraw(true);
    (void)w;
}

void DrawFrames(benchmark::State& state, int count) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    Spawn(w, count);
    std::vector<FRCustomer*> customers;
    int i = 0;
    for (const auto& c : w.mCustomers) {
        c->PlaceOnCell(3 + (i % 5) * 3, 3 + (i / 5) * 3);
        c->SetState(CustomerState::kWaiting);
        c->SetMood(0.6f);
        c->Think();
        c->UpdateWalk();
        c->Animate(true);
        customers.push_back(c.get());
        ++i;
    }
    for (auto _ : state)
        Frame(&w, customers);
    state.counters["bubbles"] = double(std::count_if(customers.begin(), customers.end(),
                                                     [](FRCustomer* c) { return c->IsWaiting(); }));
}

void BM_CustomersDraw(benchmark::State& state) { DrawFrames(state, 20); }
BENCHMARK(BM_CustomersDraw)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) { DrawFrames(state, 0); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
