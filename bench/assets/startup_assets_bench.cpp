// Times loading every start-up asset of the game from assets/ through the engine's loaders, cold
// (a fresh asset manager each round, so nothing is shared between rounds): the fonts' bytes, the
// cursors, the main menu's and the prompts' pictures, the string table and the menu's sounds.
// Usage: bench_startup_assets [google benchmark flags]; run headless (TW_PLATFORM=headless).
// "--benchmark_filter=BM_LoadStartUpAssets --benchmark_min_time=0" times a single round in a fresh
// process, as the game's own start-up meets it (no memory the process has used before).
#include "engine/core/asset_manager.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/string_table.h"
#include "engine/graphics/byte_reader.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

const char* const kFonts[] = {"fonts/default.mvec", "fonts/arial.mvec", "fonts/kidprint.mvec"};
const char* const kPictures[] = {
    "cursor/cursor_h.png",       "cursor/click_h.png",          "cursor/click2_h.png",
    "cursor/open_h.png",         "cursor/grab_h.png",           "title/logo.png",
    "title/normal.png",          "title/highlight.png",         "title/pressed.png",
    "title/pawprint.png",        "screens/menu_background.png", "screens/dialog_small.png",
    "screens/dialog_large.png",  "screens/button_normal.png",   "screens/button_hilite.png",
    "screens/button_pressed.png"};
const char* const kEffects[] = {"audio/sfx/click1.ogg", "audio/sfx/click3.ogg"};

void SetUpEngine() {
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("TW_PLATFORM", "headless", 0);
    const std::filesystem::path log = std::filesystem::temp_directory_path() / "tw_bench_startup_assets";
    std::filesystem::create_directories(log);
    SetLogFolder(log.string().c_str());
    SetAssetFolder(TString(TW_SOURCE_DIR "/assets"));
    ScanAssetFolder(TString(TW_SOURCE_DIR "/assets"), "");
    TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
}

void BM_LoadStartUpAssets(benchmark::State& state) {
    SetUpEngine();
    int missing = 0;
    for (auto _ : state) {
        auto manager = std::make_unique<TAssetManager>();
        std::vector<std::shared_ptr<TAsset>> held;
        for (const char* font : kFonts) {
            std::vector<uint8_t> bytes;
            missing += ReadWholeFile(TString(font), &bytes) ? 0 : 1;
            benchmark::DoNotOptimize(bytes.data());
        }
        for (const char* picture : kPictures) {
            std::shared_ptr<TTexture> texture = TTexture::Get(TString(picture));
            missing += texture ? 0 : 1;
            held.push_back(texture);
        }
        TStringTable strings;
        missing += strings.Load(TString("strings.xml")) ? 0 : 1;
        for (const char* effect : kEffects)
            held.push_back(TSound::Get(TString(effect), true, 1000));
        held.push_back(TSound::Get(TString("audio/music/mainmenu.ogg"), false, 1001));
        benchmark::DoNotOptimize(held.data());
        held.clear();
        manager.reset();
    }
    state.counters["missing_per_round"] = double(missing) / double(state.iterations());
}
BENCHMARK(BM_LoadStartUpAssets)->Unit(benchmark::kMillisecond);

// One picture at a time, to see which dominate.
void BM_LoadPicture(benchmark::State& state) {
    SetUpEngine();
    const char* name = kPictures[state.range(0)];
    state.SetLabel(name);
    for (auto _ : state) {
        auto manager = std::make_unique<TAssetManager>();
        benchmark::DoNotOptimize(TTexture::Get(TString(name)));
    }
}
BENCHMARK(BM_LoadPicture)->DenseRange(0, int(std::size(kPictures)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
