// The HUD of a story day on the software device at 800x600: one update while idle and while
// the cash counts, and one frame of the HUD against an empty frame.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/shop/bench_hud
#include "bench/support/bench_shop.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/font_layer.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

struct Shop {
    std::unique_ptr<TFontLayer> fonts;
    std::unique_ptr<ShopWorld> world;

    Shop() {
        StartHeadlessShopEngine(false, "2024");
        fonts = std::make_unique<TFontLayer>();
        fonts->ProbeDevice();
        world = std::make_unique<ShopWorld>();
        // Week 12 as "PrepareNextWeek" leaves it, the boards slid in.
        world->mProgress.At(ProgressRecord::kWeek) = 11;
        world->StartDay();
        world->AdvanceWeek();
        world->PrepareWeek();
        for (int i = 0; i < 25; ++i)
            world->Tick();
        world->mDayEarnings = 640;
        for (int i = 0; i < 100; ++i)
            world->UpdateHud();
    }
};

Shop& TheShop() {
    static Shop shop;
    return shop;
}

void BM_HudUpdate(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    const bool counting = state.range(0) != 0;
    for (auto _ : state) {
        // While counting, the takings stay ahead of the display: every update steps and lays out.
        if (counting && w.GetHud().GetDisplayedCash() == w.mDayEarnings)
            w.mDayEarnings += 12345;
        w.UpdateHud();
    }
    state.SetLabel(counting ? "cash counting" : "idle");
}
BENCHMARK(BM_HudUpdate)->Arg(0)->Arg(1);

void Frame(ShopWorld* w) {
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(false))
        return;
    facade->FillRect(TRect(0, 0, 800, 600), TVec4(0.3f, 0.5f, 0.3f, 1.0f));
    if (w) {
        TDraw2dScope scope;
        w->DrawHud();
    }
    facade->EndDraw(false);
}

void BM_EmptyFrame(benchmark::State& state) {
    TheShop();
    for (auto _ : state)
        Frame(nullptr);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_HudDraw(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    for (auto _ : state)
        Frame(&w);
}
BENCHMARK(BM_HudDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
