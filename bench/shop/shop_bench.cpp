// Ticks a challenge shop with every fitting owned, fall leaves on, 40 figures walking seeded
// routes and an effect fired every 50 ticks; prints the mean, 99th percentile and worst tick.
// Then draws that shop on the software device at 800x600, the view at a fractional offset, with
// ten HUD-sized text blocks over it, and prints the median frame.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop/bench_shop [ticks]
#include "bench/support/bench_shop.h"
#include "engine/graphics/lua_particle_system.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"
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
    // The display comes first: the world loads its pictures while it is built.
    StartHeadlessShopEngine(true, "2024");
    auto fonts = std::make_unique<TFontLayer>();
    fonts->ProbeDevice();

    auto world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    w.ChooseStorePet(StorePetKind::kHedgehog);
    for (UpgradeId id : kUpgradeIds)
        w.SetUpgradeFlag(id, true, false);
    w.mChallengeSeason = Season::kFall;
    w.PrepareSeasonMusic();  // the fall's music, opened as when its week begins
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
    // The first routes are set up before the clock runs: in the shop figures come in one by one,
    // never forty planning in one tick.
    for (FRCustomer* figure : figures) {
        const CellPos goal = grid.RandomFreeCell(routes);
        figure->WalkTo(goal.x, goal.y, false);
    }

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(size_t(ticks));
    const int loadsBefore = w.GetParticlePool()->GetLoadCount();
    const int buildsBefore = TLuaParticleSystem::GetProgramBuildCount();
    for (int t = 0; t < ticks; ++t) {
        const Clock::time_point start = Clock::now();
        for (FRCustomer* figure : figures)
            if (figure->IsStopped()) {
                const CellPos goal = grid.RandomFreeCell(routes);
                figure->WalkTo(goal.x, goal.y, false);
            }
        if (t % 50 == 0)
            w.mEffects.Play(TVec3(float(200 + t % 400), 300.0f, 0.0f), kEffectKinds[(t / 50) % EffectPool::kKinds]);
        w.Tick();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ServiceShopSound(20);  // sounds that are over retire, as between the game's ticks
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
    std::printf("ticks firing an effect: mean %.4f ms; worst of the others %.4f ms; slowest:",
                effectSum / double((times.size() + 49) / 50), plainWorst);
    for (size_t i = 0; i < 5 && i < order.size(); ++i)
        std::printf(" %d (%.3f ms)", order[i], times[size_t(order[i])]);
    std::printf("\n");
    std::printf("customers %zu, walk-outs %d, day finished %d, effect scripts loaded in ticks %d, particle "
                "programs made in ticks %d\n",
                w.mCustomers.size(), w.GetWalkOuts(), int(w.IsDayFinished()),
                w.GetParticlePool()->GetLoadCount() - loadsBefore,
                TLuaParticleSystem::GetProgramBuildCount() - buildsBefore);

    // Frames of the shop as the tick left it, with ten HUD-sized text blocks until the HUD draws.
    std::vector<TTextBlock*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(
            TTextBlock::Create("Cash $1,250  Goal $500", 220, 30, 0, "fonts/kidprint.mvec", 18, TVec4(1, 1, 1, 1)));
    w.mViewOffset = TVec2(-111.37f, 0.0f);
    TRenderFacade* facade = TRenderFacade::Get();
    std::vector<double> frames;
    for (int f = 0; f < 200; ++f) {
        const Clock::time_point start = Clock::now();
        if (!facade->BeginDraw(false)) {
            std::printf("shop frame: no display\n");
            break;
        }
        {
            TDraw2dScope scope;
            w.Draw();
            for (int i = 0; i < 10; ++i)
                blocks[size_t(i)]->Draw(
                    TRect(10 + (i % 3) * 260, 10 + (i / 3) * 40, 230 + (i % 3) * 260, 40 + (i / 3) * 40), 1.0f, 0.0f,
                    1.0f);
        }
        facade->EndDraw(false);
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        std::printf("shop frame: %zu frames at 800x600, median %.3f ms, p90 %.3f ms, worst %.3f ms\n", frames.size(),
                    frames[frames.size() / 2], frames[frames.size() * 9 / 10], frames.back());
    }
    for (TTextBlock* block : blocks)
        TTextBlock::Destroy(block);

    world.reset();
    fonts.reset();
    TRenderFacade::Destroy();
    SetDisplayHost(nullptr);
    SetChallengeModeQuery(nullptr);
    return 0;
}
