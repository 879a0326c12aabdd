// Everything of the floor at once in a seeded winter challenge shop with every station owned
// (committed assets, headless, view at -112.5):
//   BM_VisitorsTick  6,000 ticks of the store pet roaming, four loose pets, the cleanbot, six
//                    messes (topped up), the rival and the celebrity (brought back when gone),
//                    five passers-by, both fill stations filling, the vet treating and the stand
//                    with six stocked accessories: mean and worst tick (thread CPU time), ticks
//                    over 400 us, the operator new calls of the station, mess and vet updates
//                    (bubbling messes apart) and the label layouts of the first 1,000 ticks.
//   BM_VisitorsDraw  a frame of those actors on the software device (800 x 600);
//                    BM_VisitorsEmptyFrame the same frame without them.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/floor_visitors/bench_floor_visitors --benchmark_filter=Visitors
#include "bench/floor_visitors/floor_pets_tick.h"
#include "bench/support/bench_shop.h"
#include "engine/graphics/render_facade.h"
#include "game/core/shop_world.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kMesses = 6;

// Thread CPU time: the tick's own cost, whatever else the machine runs.
double ThreadMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

struct Floor {
    std::unique_ptr<ShopWorld> world;
    FRBowl* gravelBowl = nullptr;
    FRBowl* waterBowl = nullptr;
};

template <typename Station>
void UseSpot(Station& station, const char* name) {
    const StationHotspots& spots = station.GetHotspots();
    const TVec2 c = spots.GetCentre(spots.IndexOf(TString(name)));
    station.Use(int(c.x), int(c.y));
}

Floor MakeFloor() {
    StartHeadlessShopEngine(true, "29");
    Floor floor{std::make_unique<ShopWorld>()};
    ShopWorld& w = *floor.world;
    for (UpgradeId id : kUpgradeIds)
        if (id != kUpgradeUltraFishTank)
            w.SetUpgradeFlag(id, true, false);
    w.mChallengeSeason = Season::kWinter;  // winter: six messes and four loose pets at most
    w.mRandomEventTimer = 1e9f;
    w.mShiftTimeLeft = 1e6f;
    w.ChooseStorePet(StorePetKind::kPuppy);
    for (PetSpecies species : {PetSpecies::kHamster, PetSpecies::kHedgehog})
        for (PetColour colour : {PetColour::kRed, PetColour::kGreen, PetColour::kBlue})
            w.mSalePets[SalePetIndex(species, colour)].SetCount(3);
    for (FRPetAccessory& accessory : w.mAccessories)
        accessory.SetStock(5);
    w.mAccessoryStand.PlaceAccessories();
    w.ReturnHeldItemsToStock();
    for (FillStation station : {FillStation::kGravel, FillStation::kWater}) {
        w.MakeBowl(station == FillStation::kGravel ? BowlType::kRound : BowlType::kSquare);
        w.KeeperTakeFromStation(station);
    }
    floor.gravelBowl = w.mGravelDispenser.GetItem();
    floor.waterBowl = w.mWaterDispenser.GetItem();
    w.mViewOffset = TVec2(-112.5f, 0.0f);
    return floor;
}

// Fills running, a patient under treatment, five passers-by, the visitors in, loose pets and
// messes topped up: what the tick must always carry.
void KeepBusy(Floor& floor) {
    ShopWorld& w = *floor.world;
    if (floor.gravelBowl && !w.mGravelDispenser.IsFilling()) {
        floor.gravelBowl->SetSubstrate(Substrate::kNone);
        UseSpot(w.mGravelDispenser, "brown");
    }
    if (floor.waterBowl && !w.mWaterDispenser.IsFilling()) {
        floor.waterBowl->SetSubstrate(Substrate::kNone);
        UseSpot(w.mWaterDispenser, "straw");
    }
    if (!w.mVetStation.IsTreating())
        w.mVetStation.SetPatient(w.GetSalePet(PetSpecies::kFish, PetColour::kGreen), false);
    const CustomerType types[5] = {CustomerType::kDad, CustomerType::kWoman, CustomerType::kBusinessman,
                                   CustomerType::kGirl, CustomerType::kGranny};
    while (w.mPassersby.size() < 5)
        w.StartPasserby(types[w.mPassersby.size()], w.mPassersby.size() % 2 == 0);
    KeepFloorPetsBusy(w, kMesses);
}

struct Allocations {
    long long stations = 0, messes = 0, bubbles = 0, vet = 0;
};

// One tick of these actors in the world tick's order.
void Tick(ShopWorld& w, Allocations& news) {
    ++w.mTicks;
    long long before = NewCallCount();
    w.mBowlDispenser.Update();
    w.mGravelDispenser.Update();
    w.mWaterDispenser.Update();
    news.stations += NewCallCount() - before;
    before = NewCallCount();
    w.mVetStation.Update();
    news.vet += NewCallCount() - before;
    w.mAccessoryStand.UpdateAura();
    w.mAccessoryStand.PlaceAccessories();
    for (FRActor* station : {static_cast<FRActor*>(&w.mGravelDispenser), static_cast<FRActor*>(&w.mWaterDispenser)})
        station->FRActor::Update();  // their particle effects

    TickFloorPets(w, news.messes, news.bubbles);
    w.UpdatePassersby();
}

int LabelLayouts(ShopWorld& w) {
    int layouts = 0;
    for (const FRPetAccessory& accessory : w.mAccessories)
        layouts += accessory.GetLabelLayouts();
    return layouts;
}

void BM_VisitorsTick(benchmark::State& state) {
    Floor floor = MakeFloor();
    ShopWorld& w = *floor.world;
    KeepBusy(floor);
    Allocations news;
    std::vector<double> times;
    times.reserve(6000);
    const int layoutsBefore = LabelLayouts(w);
    int layoutsFirst1000 = 0;
    double loose = 0, messes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        KeepBusy(floor);
        loose += double(std::count_if(std::begin(w.mEscapedPets), std::end(w.mEscapedPets),
                                      [](const FREscapedPet& p) { return p.IsActive(); }));
        messes += w.GetMessCount();
        ServiceShopSound(20);
        state.ResumeTiming();
        const double start = ThreadMicros();
        Tick(w, news);
        times.push_back(ThreadMicros() - start);
        if (times.size() == 1000)
            layoutsFirst1000 = LabelLayouts(w) - layoutsBefore;
    }
    double total = 0;
    for (double us : times)
        total += us;
    const double n = double(std::max<size_t>(times.size(), 1));
    std::sort(times.begin(), times.end());
    state.counters["mean_us"] = total / n;
    state.counters["median_us"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["worst_us"] = times.empty() ? 0.0 : times.back();
    state.counters["ticks_over_400us"] = double(times.end() - std::upper_bound(times.begin(), times.end(), 400.0));
    state.counters["station_news"] = double(news.stations);
    state.counters["vet_news"] = double(news.vet);
    state.counters["mess_news"] = double(news.messes);
    state.counters["bubbling_mess_news"] = double(news.bubbles);
    state.counters["label_layouts_1000"] = double(layoutsFirst1000);
    state.counters["loose_pets_mean"] = loose / n;
    state.counters["messes_mean"] = messes / n;
}
BENCHMARK(BM_VisitorsTick)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld& w, bool actors) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
    facade.Begin2d();
    if (actors) {
        w.DrawPassersby();
        for (const auto& mess : w.mMesses)
            mess->Draw();
        w.mBowlDispenser.Draw();
        w.mGravelDispenser.Draw();
        w.mWaterDispenser.Draw();
        w.mVetStation.Draw();
        w.mAccessoryStand.Draw();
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
    Floor floor = MakeFloor();
    ShopWorld& w = *floor.world;
    Allocations unused;
    for (int t = 0; t < 400; ++t) {  // everyone in and about, the fills under way
        KeepBusy(floor);
        Tick(w, unused);
    }
    KeepBusy(floor);
    for (auto _ : state)
        Frame(w, actors);
}

void BM_VisitorsDraw(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_VisitorsDraw)->Unit(benchmark::kMillisecond);

void BM_VisitorsEmptyFrame(benchmark::State& state) { DrawFrames(state, false); }
BENCHMARK(BM_VisitorsEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
