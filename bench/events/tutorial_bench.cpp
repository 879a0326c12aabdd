// Tutorials and week snapshots in a seeded story shop (week 12, the committed assets, headless,
// software device at 800x600):
//   BM_SnapshotText        the 775-word snapshot text built in memory
//   BM_SnapshotParseApply  the text checked whole and put into the world; BM_SnapshotParse the
//                          check alone
//   BM_SnapshotSave        the snapshot written through a temporary file, fsync and rename
//                          (a disk under /tmp; the figure is the disk's more than the code's)
//   BM_ShowMessage         the longest tutorial message laid out in the three boxes (box C chosen)
//   BM_PopupsFrame         twenty rising popups updated and drawn in a frame; BM_EmptyFrame the
//                          same frame without them
// Run pinned to one core:
//   taskset -c 2 build/release/bench/events/bench_tutorial
#include "bench/support/bench_shop.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/font_layer.h"
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/core/user_map.h"
#include "game/core/week_snapshot.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Five lines of the bubble's font: what the largest box holds.
const char kLongMessage[] =
    "Well done! Keep your pets fed and their tanks clean, serve every customer before they lose "
    "patience, and mop up after loose pets.";

struct Shop {
    std::string folder;
    std::unique_ptr<TFontLayer> fonts;
    std::unique_ptr<UserMap> players;
    std::unique_ptr<ShopWorld> world;

    Shop() {
        folder = "/tmp/bench_tutorial-" + std::to_string(getpid());
        for (const char* sub : {"/user", "/common", "/desktop"})
            std::filesystem::create_directories(folder + sub);
        SetPathRoots((folder + "/user").c_str(), (folder + "/common").c_str(), (folder + "/desktop").c_str());
        StartHeadlessShopEngine(false, "2024");
        fonts = std::make_unique<TFontLayer>();
        fonts->ProbeDevice();
        players = std::make_unique<UserMap>();
        players->AddUser("Bench");
        SetCurrentPlayerQuery([] { return TString("Bench"); });
        world = std::make_unique<ShopWorld>();
        world->mProgress.At(ProgressRecord::kWeek) = 11;
        world->StartDay();
        world->AdvanceWeek();
        world->PrepareWeek();
    }
    ~Shop() {
        world.reset();
        players.reset();
        std::filesystem::remove_all(folder);
    }
};

Shop& TheShop() {
    static Shop shop;
    return shop;
}

void BM_SnapshotText(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    for (auto _ : state)
        benchmark::DoNotOptimize(WeekSnapshotText(w));
}
BENCHMARK(BM_SnapshotText)->Unit(benchmark::kMicrosecond);

void BM_SnapshotParseApply(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    const std::string text = WeekSnapshotText(w);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    bool ok = true;
    for (auto _ : state) {
        WeekSnapshot snapshot;
        ok = ParseWeekSnapshot(bytes, &snapshot, nullptr) && ok;
        ApplyWeekSnapshot(w, snapshot);
    }
    if (!ok || WeekSnapshotText(w) != text)
        state.SkipWithError("the snapshot did not read back");
}
BENCHMARK(BM_SnapshotParseApply)->Unit(benchmark::kMicrosecond);

// The check alone: the rest of the figure above is the world's own setters.
void BM_SnapshotParse(benchmark::State& state) {
    const std::string text = WeekSnapshotText(*TheShop().world);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    for (auto _ : state) {
        WeekSnapshot snapshot;
        benchmark::DoNotOptimize(ParseWeekSnapshot(bytes, &snapshot, nullptr));
    }
}
BENCHMARK(BM_SnapshotParse)->Unit(benchmark::kMicrosecond);

void BM_SnapshotSave(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    bool ok = true;
    for (auto _ : state)
        ok = w.SaveWeekSnapshot(12) && ok;
    if (!ok)
        state.SkipWithError("the snapshot was not saved");
}
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMicrosecond);

void BM_ShowMessage(benchmark::State& state) {
    ShopWorld& w = *TheShop().world;
    // Alternating texts, so that no layout is skipped as unchanged.
    const TString texts[2] = {TString(kLongMessage), TString(kLongMessage) + " "};
    int i = 0;
    for (auto _ : state)
        w.mTutorial.ShowMessage(texts[i++ & 1], 400, 220);
    state.counters["box"] = double(w.mTutorial.GetBubble().GetChosenBox());
}
BENCHMARK(BM_ShowMessage)->Unit(benchmark::kMicrosecond);

void Frame(ShopWorld& w, bool popups) {
    TRenderFacade& facade = *TRenderFacade::Get();
    facade.BeginDraw(false);
    facade.Begin2d();
    if (popups) {
        w.mPopups.Update();
        w.DrawPopups();
    }
    facade.End2d();
    facade.EndDraw(true);
}

void PopupFrames(benchmark::State& state, bool popups) {
    ShopWorld& w = *TheShop().world;
    w.mPopups.Clear();
    const TVec4 green(0.0f, 0.8f, 0.0f, 1.0f);
    // Twenty sale amounts that outlive the run, rising too slowly to leave the frame.
    for (int i = 0; i < 20; ++i)
        w.mPopups.Add(TString::Format("+$%d x%d Fish!", 15 * (i + 1), i % 4 + 1), 200, 24, green,
                      TVec2(60.0f + 45.0f * float(i), 500.0f), TVec2(0.0f, -0.0001f), 1e9f);
    for (auto _ : state)
        Frame(w, popups);
    state.counters["popups"] = double(w.mPopups.GetPopups().size());
    w.mPopups.Clear();
}

void BM_PopupsFrame(benchmark::State& state) { PopupFrames(state, true); }
BENCHMARK(BM_PopupsFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) { PopupFrames(state, false); }
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
