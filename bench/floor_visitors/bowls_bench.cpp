// The bowl line and the passers-by of a built challenge shop in winter:
//   BM_BowlsTick        6,000 world ticks of both fill stations filling over and over (the bowl
//                       dispenser's lid swinging) and five passers-by walking: mean, 99.9th
//                       percentile and worst of the ticks that start no fill, the worst tick
//                       that starts one (effect script and looping sound), and the operator new
//                       calls of the station updates, of their particle effects and of the tick
//   BM_BowlsDraw        a frame of the three stations, both bowls mid-fill and five passers-by on
//                       the software device, view at -112.5; BM_BowlsEmptyFrame the same frame
//                       without them
#include "bench/support/bench_shop.h"
#include "engine/graphics/render_facade.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

void UseSpot(FRActor& station, const StationHotspots& spots, const char* name) {
    const TVec2 c = spots.GetCentre(spots.IndexOf(TString(name)));
    if (auto* gravel = dynamic_cast<FRGravelDispenser*>(&station))
        gravel->Use(int(c.x), int(c.y));
    else if (auto* water = dynamic_cast<FRWaterDispenser*>(&station))
        water->Use(int(c.x), int(c.y));
    else if (auto* dispenser = dynamic_cast<FRBowlDispenser*>(&station))
        dispenser->Use(int(c.x), int(c.y));
}

// A round bowl on the gravel station and a square one on the water station, both filling.
struct BowlLine {
    ShopWorld* w = nullptr;
    FRBowl* gravelBowl = nullptr;
    FRBowl* strawBowl = nullptr;

    void Refill() {
        if (!w->mGravelDispenser.IsFilling()) {
            gravelBowl->SetSubstrate(Substrate::kNone);
            UseSpot(w->mGravelDispenser, w->mGravelDispenser.GetHotspots(), "brown");
        }
        if (!w->mWaterDispenser.IsFilling()) {
            strawBowl->SetSubstrate(Substrate::kNone);
            UseSpot(w->mWaterDispenser, w->mWaterDispenser.GetHotspots(), "straw");
        }
    }
};

// Each benchmark builds its own shop and drops it while the engine still runs.
std::unique_ptr<ShopWorld> MakeShop() {
    StartHeadlessShopEngine(true, "2024");
    auto world = std::make_unique<ShopWorld>();
    ShopWorld& w = *world;
    for (UpgradeId id : kUpgradeIds)
        if (id != kUpgradeUltraFishTank)
            w.SetUpgradeFlag(id, true, false);
    w.mChallengeSeason = Season::kWinter;
    w.mRandomEventTimer = 1e9f;
    return world;
}

BowlLine MakeLine(ShopWorld& w) {
    BowlLine line{&w};
    w.ReturnHeldItemsToStock();
    for (FillStation station : {FillStation::kGravel, FillStation::kWater}) {
        w.MakeBowl(station == FillStation::kGravel ? BowlType::kRound : BowlType::kSquare);
        w.KeeperTakeFromStation(station);
    }
    line.gravelBowl = w.mGravelDispenser.GetItem();
    line.strawBowl = w.mWaterDispenser.GetItem();
    line.Refill();
    return line;
}

void FivePassersBy(ShopWorld& w) {
    const CustomerType types[5] = {CustomerType::kDad, CustomerType::kWoman, CustomerType::kBusinessman,
                                   CustomerType::kGirl, CustomerType::kGranny};
    while (w.mPassersby.size() < 5) {
        const size_t n = w.mPassersby.size();
        w.StartPasserby(types[n], n % 2 == 0);
    }
}

void BM_BowlsTick(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    BowlLine line = MakeLine(w);
    FRBowlDispenser& dispenser = w.mBowlDispenser;
    FRActor* const stations[3] = {&dispenser, &w.mGravelDispenser, &w.mWaterDispenser};
    FivePassersBy(w);
    std::vector<double> times;
    times.reserve(6000);
    long long stationNews = 0, effectNews = 0, tickNews = 0;
    std::vector<double> startTimes;  // ticks that start a fill
    double worstEffects = 0, worstPassersBy = 0;
    int fills = 0;
    for (auto _ : state) {
        const long long atStart = NewCallCount();
        const double start = ThreadMicros();
        ++w.mTicks;
        const bool refill = !w.mGravelDispenser.IsFilling() || !w.mWaterDispenser.IsFilling();
        if (refill) {
            line.Refill();
            ++fills;
        }
        if (w.mTicks % 50u == 0)
            UseSpot(dispenser, dispenser.GetHotspots(), "junk");  // the lid swings; nothing is held
        const long long beforeEffects = NewCallCount();
        const double effectsFrom = ThreadMicros();
        for (FRActor* station : stations)
            station->FRActor::Update();
        worstEffects = std::max(worstEffects, ThreadMicros() - effectsFrom);
        const long long beforeStations = NewCallCount();
        effectNews += beforeStations - beforeEffects;
        dispenser.Update();
        w.mGravelDispenser.Update();
        w.mWaterDispenser.Update();
        stationNews += NewCallCount() - beforeStations;
        const double passersFrom = ThreadMicros();
        if (w.mTicks % 100u == 0 && w.mPassersby.size() < 5)
            w.StartPasserby(w.PickPasserbyType(), w.Rand() % 2 == 0);
        w.UpdatePassersby();
        worstPassersBy = std::max(worstPassersBy, ThreadMicros() - passersFrom);
        (refill ? startTimes : times).push_back(ThreadMicros() - start);
        tickNews += NewCallCount() - atStart;
        ServiceShopSound(20);
    }
    double total = 0;
    for (double us : times)
        total += us;
    std::sort(times.begin(), times.end());
    state.counters["mean_us"] = total / double(times.size());
    state.counters["p999_us"] = times[times.size() * 999 / 1000];
    state.counters["worst_us"] = times.back();
    state.counters["fill_start_worst_us"] =
        startTimes.empty() ? 0.0 : *std::max_element(startTimes.begin(), startTimes.end());
    state.counters["effects_worst_us"] = worstEffects;
    state.counters["passersby_worst_us"] = worstPassersBy;
    state.counters["station_news"] = double(stationNews);
    state.counters["effect_news"] = double(effectNews);
    state.counters["tick_news"] = double(tickNews);
    state.counters["fills"] = fills;
    state.counters["passersby"] = double(w.mPassersby.size());
}
BENCHMARK(BM_BowlsTick)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// One passer-by starting on a lane (its animation, shadow and place in the list).
void BM_PasserbySpawn(benchmark::State& state) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    w.RemovePassersby(true);
    int row = 0;
    for (auto _ : state) {
        w.StartPasserby(kCustomerTypeList[row], row % 2 == 0);
        // The western and the agent never pass by.
        do
            row = (row + 1) % kCustomerTypes;
        while (kCustomerTypeList[row] == CustomerType::kWestern || kCustomerTypeList[row] == CustomerType::kAgent);
        w.RemovePassersby(true);
    }
}
BENCHMARK(BM_PasserbySpawn)->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld& w, bool withActors) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    facade.Begin2d();
    if (withActors) {
        w.DrawPassersby();
        w.mBowlDispenser.Draw();
        w.mGravelDispenser.Draw();
        w.mWaterDispenser.Draw();
    }
    facade.End2d();
    facade.EndDraw(true);
}

void DrawFrames(benchmark::State& state, bool withActors) {
    std::unique_ptr<ShopWorld> world = MakeShop();
    ShopWorld& w = *world;
    BowlLine line = MakeLine(w);
    FivePassersBy(w);
    for (int tick = 0; tick < 120; ++tick) {
        w.mGravelDispenser.FRActor::Update();
        w.mWaterDispenser.FRActor::Update();
        w.mGravelDispenser.Update();
        w.mWaterDispenser.Update();
        w.UpdatePassersby();
    }
    FivePassersBy(w);
    w.mViewOffset = TVec2(-112.5f, 0.0f);
    for (auto _ : state)
        Frame(w, withActors);
    w.mViewOffset = TVec2();
    (void)line;
}

void BM_BowlsDraw(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_BowlsDraw)->Unit(benchmark::kMillisecond);

void BM_BowlsEmptyFrame(benchmark::State& state) { DrawFrames(state, false); }
BENCHMARK(BM_BowlsEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
