// Ticks a challenge shop with every fitting owned, fall leaves on, 40 figures walking seeded
// routes and an effect fired every 50 ticks; prints the mean, 99th percentile and worst tick.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop/shop_bench [ticks]
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
    SetAssetFolder(TW_SOURCE_DIR "/assets");
    ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
    SetChallengeModeQuery([] { return true; });
    SetGlobalSetting(kSettingWorldSeed, "2024");

    auto world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    w.ChooseStorePet(2);
    for (int id = 0; id < kUpgradeCount; ++id)
        w.SetUpgradeFlag(id, true, false);
    w.mChallengeSeason = 2;
    w.StartLeaves();
    w.mRandomEventTimer = 1e9f;  // the figures below are the load, not random visitors

    FloorGrid& grid = w.mFloor;
    tw::platform::RandGenerator routes(7);
    std::vector<FRCustomer*> figures;
    for (int i = 0; i < 40; ++i) {
        FRCustomer* figure = w.AddCustomer(std::make_unique<FRCustomer>(&grid, &w, 2.0f));
        const CellPos cell = grid.RandomFreeCell(routes);
        figure->PlaceOnCell(cell.x, cell.y);
        figures.push_back(figure);
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(size_t(ticks));
    for (int t = 0; t < ticks; ++t) {
        const Clock::time_point start = Clock::now();
        for (FRCustomer* figure : figures)
            if (figure->IsStopped()) {
                const CellPos goal = grid.RandomFreeCell(routes);
                figure->WalkTo(goal.x, goal.y, false);
            }
        if (t % 50 == 0)
            w.mEffects.Play(TVec3(float(200 + t % 400), 300.0f, 0.0f), (t / 50) % 6);
        w.Tick();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    double sum = 0;
    for (double ms : times)
        sum += ms;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("shop tick: %d ticks, mean %.4f ms, median %.4f ms, p99 %.4f ms, worst %.4f ms (tick %d)\n", ticks,
                sum / double(ticks), sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back(),
                int(std::max_element(times.begin(), times.end()) - times.begin()) + 1);
    // The slowest ticks, to tell effect ticks (every 50th) from others.
    std::vector<int> order(times.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return times[size_t(a)] > times[size_t(b)]; });
    double effectSum = 0, plainWorst = 0;
    for (size_t i = 0; i < times.size(); ++i)
        if (i % 50 == 0)
            effectSum += times[i];
        else
            plainWorst = std::max(plainWorst, times[i]);
    std::printf("ticks firing an effect: mean %.4f ms; worst of the others %.4f ms; slowest:", effectSum / double((times.size() + 49) / 50), plainWorst);
    for (size_t i = 0; i < 5 && i < order.size(); ++i)
        std::printf(" %d (%.3f ms)", order[i], times[size_t(order[i])]);
    std::printf("\n");
    std::printf("customers %zu, walk-outs %d, day finished %d\n", w.mCustomers.size(), w.GetWalkOuts(),
                int(w.IsDayFinished()));
    world.reset();
    SetChallengeModeQuery(nullptr);
    return 0;
}
