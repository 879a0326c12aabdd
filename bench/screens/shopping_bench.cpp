// The shop between weeks over a built shop on the software device at 800x600: a frame of the fish
// page (eight cards with their full descriptions, one hovered, all nine tabs, a blinking new
// label); opening the shop from the Lua that builds it to its first frame, its pictures cold (the
// first open) and warm; and a buy click on a pet card up to the next frame. Every frame is checked
// for the shop's pixels before it is timed.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/screens/bench_shopping
#include "bench/screens/modal_bench.h"
#include "engine/core/global_settings.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/screens/shopping/shopping_screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

const char kOpen[] =
    "PushModal('scripts/shopping.lua')\n"
    "loadfile('assets/scripts/shopping.lua')()\n";

struct Shop : ModalBench {
    std::unique_ptr<ShopWorld> world;

    Shop() : ModalBench("ShoppingWindow", TShopping::GetFactory()) {
        SetChallengeModeQuery([] { return false; });
        SetGlobalSetting(kSettingWorldSeed, "2024");
        world = std::make_unique<ShopWorld>();
        // Everything offered: every week passed, every upgrade and supply held, no tutorial.
        SetChallengeModeQuery([] { return true; });
        for (UpgradeId id : kUpgradeIds)
            world->GetProgress().Upgrade(id) = 1;
        for (int kind = 0; kind < kSupplyCount; ++kind)
            world->GetProgress().Supply(kind) = 1;
        world->mPlayState = kPlayChallenge;
        ShopWorld::SetScriptSink([](const char*) {});
    }
};

Shop& TheShop() {
    static Shop shop;
    return shop;
}

TShopping* OpenShop() { return static_cast<TShopping*>(TheShop().Open(kOpen, TShopping::GetFactory())); }

void CloseShop() { TheShop().Close(); }

void Frame() { TheShop().Frame(); }

// The shop is drawn: the last card's face, black text on the first card, the upgrades tab.
bool ShopDrawn() {
    return PixelsNear(600, 320, 720, 500, 0xfffdf6, 6) > 5000 && PixelsNear(40, 110, 195, 300, 0x000000, 60) > 300 &&
           PixelsNear(680, 56, 750, 92, 0x784332, 40) + PixelsNear(680, 56, 750, 92, 0xa05a32, 40) > 200;
}

void BM_OpenCold(benchmark::State& state) {
    TheShop();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        TShopping* shop = OpenShop();
        Frame();
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        const bool drawn = shop && ShopDrawn();
        CloseShop();
        if (!Check(state, drawn, "the shop is not drawn"))
            break;
    }
    state.SetLabel("first open: pictures and sounds cold");
}
BENCHMARK(BM_OpenCold)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenWarm(benchmark::State& state) {
    TheShop();
    for (auto _ : state) {
        TShopping* shop = OpenShop();
        Frame();
        state.PauseTiming();
        const bool drawn = shop && ShopDrawn();
        CloseShop();
        state.ResumeTiming();
        if (!Check(state, drawn, "the shop is not drawn"))
            break;
    }
    state.SetLabel("Lua call to first frame");
}
BENCHMARK(BM_OpenWarm)->Unit(benchmark::kMillisecond);

void BM_FishPageFrame(benchmark::State& state) {
    TShopping* shop = OpenShop();
    if (!Check(state, shop, "no shop"))
        return;
    // Tick 30: the new label at its brightest; the mouse over the second card.
    for (int i = 0; i < 30; ++i)
        shop->OnTick();
    const TPoint over(300, 250);
    shop->OnMouseMove(&over);
    Frame();
    const CatalogPage& page = shop->GetPage(0);
    int shown = 0;
    for (int i = 0; i < page.Size(); ++i)
        shown += page.GridPosition(i).x < 800.0f;
    int tabs = 0;
    for (int i = 0; i < kShopTabCount; ++i)
        tabs += !shop->GetPage(i).IsEmpty();
    if (Check(state, shop->GetCurrentPage() == 0 && shown == 8 && tabs == 9 && page.HasNew(),
              "not the fish page with eight cards, nine tabs and a new label") &&
        Check(state, ShopDrawn(), "the shop is not drawn")) {
        for (auto _ : state)
            Frame();
    }
    CloseShop();
}
BENCHMARK(BM_FishPageFrame)->Unit(benchmark::kMicrosecond);

void BM_BuyClickToFrame(benchmark::State& state) {
    TShopping* shop = OpenShop();
    if (!Check(state, shop, "no shop"))
        return;
    ShopWorld& world = *TheShop().world;
    FRSalePet* fish = world.GetSalePet(PetSpecies::kFish, PetColour::kRed);
    Frame();
    const TPoint buy(180, 142);
    for (auto _ : state) {
        state.PauseTiming();
        fish->SetCount(0);
        world.GetProgress().At(ProgressRecord::kCash) = 1000;
        world.GetCatalog().PetEntry(PetSpecies::kFish, PetColour::kRed).mUnlimited = true;
        shop->OnMouseMove(&buy);
        shop->OnMouseDown(&buy);
        state.ResumeTiming();
        shop->OnMouseUp(&buy);
        Frame();
        state.PauseTiming();
        const bool bought = world.GetProgress().At(ProgressRecord::kCash) == 995;  // challenge stock is endless
        state.ResumeTiming();
        if (!Check(state, bought && ShopDrawn(), "the click bought no fish"))
            break;
    }
    CloseShop();
}
BENCHMARK(BM_BuyClickToFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
