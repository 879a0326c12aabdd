// Times loading everything a week-26 shop holds from the moment its world is built, cold (a fresh
// asset manager each round; pictures deferred as the world defers them, and once all decoded): the world's asset and sound table (its 72 effects preloaded in group
// 1000, the fish bowls and feeders, the pet animations and doors, the overlays and the particle
// textures through an asset map), and every other figure and animal the manifest lists (the
// keeper with his stills, the customers, the rival, the celebrity, the store pet, birds, rabbits
// and fish) with every voice line.
// Only files present are loaded: the program first says how many of each list it found and fails
// when not a single sound of the table is there. TW_BENCH_ASSETS names another asset folder.
// Usage: bench_shop_assets [google benchmark flags]; run headless, e.g.
// "taskset -c 3 bench_shop_assets --benchmark_filter=BM_LoadShopAssets/0".
#include "engine/core/asset_manager.h"
#include "engine/core/asset_map.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/graphics/animated_texture.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/texture.h"
#include "engine/sound/sound.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/shop_world_assets.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Lists {
    std::string folder;
    std::vector<std::string> sounds, voices, firstImages, animations, secondImages, figures, stills;
    int listedSounds = 0, listedVoices = 0, listedImages = 0, listedAnimations = 0, listedFigures = 0;
};

bool Present(const std::string& folder, const std::string& name) { return fs::is_regular_file(folder + "/" + name); }

// The manifest's animations beyond the table (figures and animals) in the form the game asks for,
// the keeper's stills, and the voice lines (effects in a folder of their own).
void AddFromManifest(Lists* lists, const std::set<std::string>& table) {
    std::ifstream manifest(TW_SOURCE_DIR "/tools/assets/manifest.txt");
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        std::string kind, name, option;
        words >> kind >> name;
        bool figure = false;
        while (words >> option)
            figure = figure || option.rfind("figure=", 0) == 0;
        if (kind == "anim" && !table.count(name)) {
            // A name without an extension is asked for as the XML form (the picture loader's).
            lists->listedFigures++;
            const bool named = name.size() > 4 && (name.rfind(".anm") == name.size() - 4 || name.rfind(".xml") == name.size() - 4);
            const std::string file = named ? name : name + ".xml";
            if (Present(lists->folder, file))
                lists->figures.push_back(file);
        } else if (kind == "image" && figure) {
            lists->listedFigures++;
            if (Present(lists->folder, name))
                lists->stills.push_back(name);
        } else if (kind == "effect" && name.rfind("audio/sfx/", 0) == 0 && name.find('/', 10) != std::string::npos) {
            lists->listedVoices++;
            if (Present(lists->folder, name))
                lists->voices.push_back(name);
        }
    }
}

Lists& GetLists() {
    static Lists lists;
    static bool done = false;
    if (done)
        return lists;
    done = true;
    const char* other = std::getenv("TW_BENCH_ASSETS");
    lists.folder = other != nullptr ? other : TW_SOURCE_DIR "/assets";
    setenv("TW_PLATFORM", "headless", 0);
    const fs::path log = fs::temp_directory_path() / "tw_bench_shop_assets";
    fs::create_directories(log);
    SetLogFolder(log.string().c_str());
    SetAssetFolder(TString(lists.folder.c_str()));
    ScanAssetFolder(TString(lists.folder.c_str()), "");
    RegisterEngineAssetLoaders();
    TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);

    // The world's own table, as its constructor loads it.
    const ShopAssetTable& table = GetShopAssetTable();
    for (const TString& sound : table.sounds) {
        lists.listedSounds++;
        if (Present(lists.folder, sound.CStr()))
            lists.sounds.push_back(sound.CStr());
    }
    for (const TString& image : table.firstImages) {
        lists.listedImages++;
        if (Present(lists.folder, image.CStr()))
            lists.firstImages.push_back(image.CStr());
    }
    std::vector<std::string> animations;
    for (const TString& animation : table.animations) {
        animations.push_back(animation.CStr());
        lists.listedAnimations++;
        if (Present(lists.folder, animation.CStr()))
            lists.animations.push_back(animation.CStr());
    }
    for (const TString& image : table.secondImages) {
        lists.listedImages++;
        const std::string name = image.CStr();
        // The particle names carry no extension: the asset map finds the picture.
        if (Present(lists.folder, name) || Present(lists.folder, name + ".png"))
            lists.secondImages.push_back(name);
    }
    AddFromManifest(&lists, std::set<std::string>(animations.begin(), animations.end()));
    return lists;
}

// One shop's worth of loading, as the world's constructor and its actors do it. Returns the
// number of files that did not load although present.
int LoadShop(const Lists& lists, std::vector<std::shared_ptr<void>>* held) {
    int failed = 0;
    TAssetMap map;
    map.SetAutoLoad(true);
    for (const std::string& name : lists.sounds) {
        std::shared_ptr<TSound> sound = TSound::Get(TString(name.c_str()), true, 1000);
        failed += sound ? 0 : 1;
        map.AddAsset(TString(name.c_str()), sound);
    }
    for (const std::string& name : lists.firstImages)
        map.AddAsset(TString(name.c_str()));
    for (const std::string& name : lists.animations) {
        std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(TString(name.c_str()));
        failed += animation ? 0 : 1;
        if (animation)
            map.AddAsset(TString(name.c_str()), animation);
    }
    for (const std::string& name : lists.secondImages)
        map.AddAsset(TString(name.c_str()));
    for (const std::string& name : lists.figures) {
        std::shared_ptr<TAnimatedTexture> animation = TAnimatedTexture::Get(TString(name.c_str()));
        failed += animation ? 0 : 1;
        held->push_back(animation);
    }
    for (const std::string& name : lists.stills) {
        std::shared_ptr<TTexture> texture = TTexture::Get(TString(name.c_str()));
        failed += texture ? 0 : 1;
        held->push_back(texture);
    }
    for (const std::string& name : lists.voices) {
        std::shared_ptr<TSound> sound = TSound::Get(TString(name.c_str()), true, 1000);
        failed += sound ? 0 : 1;
        held->push_back(sound);
    }
    for (const std::string& name : lists.firstImages)
        failed += map.GetTexture(TString(name.c_str())) ? 0 : 1;
    for (const std::string& name : lists.secondImages)
        failed += map.GetTexture(TString(name.c_str())) ? 0 : 1;
    return failed;
}

// Argument 0: as the world's construction loads (pictures decoded when first drawn); 1: every
// picture decoded at once, as a load outside the world does.
void BM_LoadShopAssets(benchmark::State& state) {
    const Lists& lists = GetLists();
    const bool deferred = state.range(0) == 0;
    state.SetLabel(deferred ? "pictures decoded when first drawn" : "pictures decoded at load");
    int failed = 0;
    for (auto _ : state) {
        auto manager = std::make_unique<TAssetManager>();
        std::vector<std::shared_ptr<void>> held;
        std::optional<TDeferredTextureDecoding> scope;
        if (deferred)
            scope.emplace();
        failed += LoadShop(lists, &held);
        scope.reset();
        benchmark::DoNotOptimize(held.data());
        held.clear();
        manager.reset();
    }
    state.counters["files"] = double(lists.sounds.size() + lists.voices.size() + lists.firstImages.size() +
                                     lists.secondImages.size() + lists.animations.size() + lists.figures.size() +
                                     lists.stills.size());
    state.counters["failed_per_round"] = double(failed) / double(state.iterations());
}
BENCHMARK(BM_LoadShopAssets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One group at a time, to see which dominate: the table's sounds, its pictures and particle
// textures, its pet animations and doors, the other figures and animals, the voice lines.
void BM_LoadShopGroup(benchmark::State& state) {
    const Lists& all = GetLists();
    Lists group;
    group.folder = all.folder;
    const char* const labels[] = {"table sounds", "table pictures", "pet animations", "figures", "voice lines"};
    switch (state.range(0)) {
    case 0: group.sounds = all.sounds; break;
    case 1: group.firstImages = all.firstImages, group.secondImages = all.secondImages; break;
    case 2: group.animations = all.animations; break;
    case 3: group.figures = all.figures, group.stills = all.stills; break;
    default: group.voices = all.voices; break;
    }
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) {
        auto manager = std::make_unique<TAssetManager>();
        std::vector<std::shared_ptr<void>> held;
        benchmark::DoNotOptimize(LoadShop(group, &held));
        held.clear();
        manager.reset();
    }
}
BENCHMARK(BM_LoadShopGroup)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const Lists& lists = GetLists();
    std::printf("shop assets in %s:\n", lists.folder.c_str());
    std::printf("  table sounds  %zu of %d\n", lists.sounds.size(), lists.listedSounds);
    std::printf("  voice lines   %zu of %d\n", lists.voices.size(), lists.listedVoices);
    std::printf("  table images  %zu of %d\n", lists.firstImages.size() + lists.secondImages.size(), lists.listedImages);
    std::printf("  pet animations and doors %zu of %d\n", lists.animations.size(), lists.listedAnimations);
    std::printf("  figures and animals %zu of %d\n", lists.figures.size() + lists.stills.size(), lists.listedFigures);
    if (lists.sounds.empty()) {
        std::fprintf(stderr, "bench_shop_assets: none of the table's %d sounds is present\n", lists.listedSounds);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
