// Plans walks on the committed floor layout with a shopful of visitors standing on it: seeded
// pairs of free cells, goals on obstacles and walks in from the back row; and 100 walkers
// re-planning within one tick. Run pinned to one core:
//   taskset -c 2 build/release/bench/path_finding/bench_path_finding
#include "engine/core/path_map.h"
#include "game/actors/customer.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Plan {
    CellPos start, goal;
};

// A world on the committed layout with `walkers` customers standing on random free cells, and
// 256 plans of each kind drawn from a fixed seed (goals may be taken by a standing walker).
class Floor {
public:
    explicit Floor(int walkers) {
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        mWorld = std::make_unique<ShopWorld>(BareWorld{});
        mWorld->SeedRandom(2024);
        mWorld->mShiftTimeLeft = 300;
        mWorld->mDoorCounter = 60;
        FloorGrid& grid = mWorld->mFloor;
        for (int i = 0; i < walkers; ++i) {
            auto walker = std::make_unique<FRCustomer>(&grid, mWorld.get(), 2.0f);
            for (;;) {
                const CellPos cell = grid.RandomFreeCell(mWorld->GetRandom());
                if (walker->PlaceOnCell(cell.x, cell.y))
                    break;
            }
            mWalkers.push_back(std::move(walker));
        }
        tw::platform::RandGenerator random(99);
        for (int i = 0; i < 256; ++i) {
            mOpen.push_back({grid.RandomFreeCell(random), grid.RandomFreeCell(random)});
            CellPos blocked;
            do
                blocked = {random.Next() % kFloorWidth, random.Next() % kFloorHeight};
            while (!grid.CellAt(blocked.x, blocked.y).mObstacle);
            mBlocked.push_back({grid.RandomFreeCell(random), blocked});
            mFromBackRow.push_back({{random.Next() % 16, -1}, grid.RandomFreeCell(random)});
        }
    }

    // Plans one walk for the walker as if it stood at the start.
    size_t Walk(FRCustomer& walker, const Plan& plan) {
        walker.ClearPath();
        walker.GetWalker().mPosition = walker.GetWalker().mNext = plan.start;
        walker.WalkTo(plan.goal.x, plan.goal.y, false);
        return walker.GetPath().size();
    }

    std::unique_ptr<ShopWorld> mWorld;
    std::vector<std::unique_ptr<FRCustomer>> mWalkers;
    std::vector<Plan> mOpen, mBlocked, mFromBackRow;
};

Floor& SharedFloor() {
    static Floor floor(12);  // five visitors, the visitors in the doorway, keeper, pets, cleanbot
    return floor;
}

void PlanEach(benchmark::State& state, const std::vector<Plan>& plans) {
    Floor& floor = SharedFloor();
    FRCustomer planner(&floor.mWorld->mFloor, floor.mWorld.get(), 2.0f);
    size_t i = 0, cells = 0;
    for (auto _ : state) {
        cells += floor.Walk(planner, plans[i++ % plans.size()]);
        benchmark::DoNotOptimize(cells);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // Seconds per million plans: microseconds per plan.
    state.counters["us_per_plan"] = benchmark::Counter(double(state.iterations()) * 1e-6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells"] = double(cells) / double(state.iterations());
}

void BM_PlanOpenPairs(benchmark::State& state) { PlanEach(state, SharedFloor().mOpen); }

void BM_PlanBlockedGoals(benchmark::State& state) { PlanEach(state, SharedFloor().mBlocked); }

void BM_PlanFromBackRow(benchmark::State& state) { PlanEach(state, SharedFloor().mFromBackRow); }

// One tick in which 100 walkers each plan a new walk from where they stand.
void BM_HundredWalkersReplanInOneTick(benchmark::State& state) {
    Floor& floor = SharedFloor();
    FRCustomer planner(&floor.mWorld->mFloor, floor.mWorld.get(), 2.0f);
    size_t round = 0;
    for (auto _ : state) {
        for (size_t w = 0; w < 100; ++w) {
            const Plan& plan = floor.mOpen[(round * 100 + w) % floor.mOpen.size()];
            benchmark::DoNotOptimize(floor.Walk(planner, plan));
        }
        ++round;
    }
}

}  // namespace

BENCHMARK(BM_PlanOpenPairs);
BENCHMARK(BM_PlanBlockedGoals);
BENCHMARK(BM_PlanFromBackRow);
BENCHMARK(BM_HundredWalkersReplanInOneTick)->Unit(benchmark::kMicrosecond);
