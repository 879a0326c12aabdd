// Text on the software device: 300 glyphs of mixed sizes and the three fonts drawn on an 800x600
// frame with a cold glyph cache and a warm one, and the layout of a 2,000-character marked-up page.
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The display and its host must stand before the font layer and the text blocks are made, and the
// destructor takes them down in the reverse order.
struct TextScene {
    std::unique_ptr<TFontLayer> layer;
    std::vector<TTextBlock*> blocks;

    TextScene() {
        setenv("TW_PLATFORM", "headless", 1);
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        SetDisplayHost(std::make_unique<TestDisplayHost>());
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        layer = std::make_unique<TFontLayer>();
        layer->ProbeDevice();
        // Ten lines of 30 glyphs (blanks take no glyph), sizes 12 to 39, the three fonts in turn.
        const char* faces[3] = {"fonts/default.mvec", "fonts/arial.mvec", "fonts/kidprint.mvec"};
        for (int i = 0; i < 10; ++i)
            blocks.push_back(TTextBlock::Create("Pet shop: 12 kittens, 3 pups!Fish", 780, 60, 0, faces[i % 3],
                                                12 + 3 * i, TVec4(1, 1, 0.8f, 1)));
    }
    ~TextScene() {
        for (TTextBlock* b : blocks)
            TTextBlock::Destroy(b);
        // Reset by hand because members are destroyed only after this body ends, when the facade
        // would already be gone.
        layer.reset();
        TRenderFacade::Destroy();
        SetDisplayHost(nullptr);
    }
    // Draws nothing when BeginDraw refuses the frame. The inner braces end the 2D scope before
    // EndDraw is called.
    void Frame() {
        TRenderFacade* facade = TRenderFacade::Get();
        if (!facade->BeginDraw(false))
            return;
        {
            TDraw2dScope scope;
            facade->FillRect(TRect(0, 0, 800, 600), TVec4(0.1f, 0.1f, 0.2f, 1));
            int y = 10;
            for (TTextBlock* b : blocks) {
                b->Draw(TRect(10, y, 790, y + 60), 1.0f, 0.0f, 1.0f);
                // The boxes are 60 high but step by 55, so neighbours overlap by 5 pixels. The
                // tenth starts at 505 and ends at 565, inside the 600-pixel frame.
                y += 55;
            }
        }
        facade->EndDraw(false);
    }
};

// Built on first use and shared by the benches here, so any of them can be run alone through a
// filter. It is destroyed at process exit.
TextScene& Scene() {
    static TextScene scene;
    return scene;
}

void BM_GlyphFrameCold(benchmark::State& state) {
    TextScene& scene = Scene();
    for (auto _ : state) {
        // Clearing sits inside the timed loop, so its own cost is part of the cold figure.
        scene.layer->GetDrawer().ClearCache();
        scene.Frame();
    }
}
BENCHMARK(BM_GlyphFrameCold)->Unit(benchmark::kMillisecond);

void BM_GlyphFrameWarm(benchmark::State& state) {
    TextScene& scene = Scene();
    // This untimed frame fills the glyph cache, even when the cold bench has not run or has just
    // cleared it. The run count is read after it, so only the timed frames enter runs_per_frame.
    scene.Frame();
    const uint64_t before = scene.layer->GetDrawer().GetRunCount();
    for (auto _ : state)
        scene.Frame();
    const uint64_t runs = scene.layer->GetDrawer().GetRunCount() - before;
    state.counters["runs_per_frame"] = state.iterations() ? double(runs) / double(state.iterations()) : 0.0;
}
BENCHMARK(BM_GlyphFrameWarm)->Unit(benchmark::kMillisecond);

// A blank 800x600 frame, to tell the text's share of the frames above.
void BM_EmptyFrame(benchmark::State& state) {
    // Called only for its side effect: the facade needs the display that the scene sets up.
    Scene();
    for (auto _ : state) {
        TRenderFacade* facade = TRenderFacade::Get();
        if (!facade->BeginDraw(false))
            continue;
        {
            TDraw2dScope scope;
            // The same fill as in the text frames, so subtracting this bench's time leaves the
            // text.
            facade->FillRect(TRect(0, 0, 800, 600), TVec4(0.1f, 0.1f, 0.2f, 1));
        }
        facade->EndDraw(false);
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_LayoutPage(benchmark::State& state) {
    Scene();
    TString page;
    const char* pieces[] = {"<b>Week 12.</b> The shop opens at nine; ",
                            "<i>three kittens</i> wait by the door, ",
                            "<font size='24' color='ff0000'>sale!</font> ",
                            "<a id='more'>more</a> and ",
                            "<u>fish food</u> runs low.<br>",
                            "<center>Goal reached</center>",
                            "<outline color='ffffff' size='2'>Price 12</outline> <tab pos='300'>Stock 4<br>"};
    // Whole pieces are added in turn until the length reaches 2000, so the page may run over by
    // less than one piece. The markup counts towards that length, and so towards the chars
    // counter.
    for (int i = 0; page.Length() < 2000; ++i)
        page += pieces[i % 7];
    TTextBlock* block = TTextBlock::Create(page, 600, 400, 0, "fonts/kidprint.mvec", 18, TVec4(0, 0, 0, 1));
    for (auto _ : state) {
        block->Layout();
        benchmark::DoNotOptimize(block->LineCount());
    }
    state.counters["chars"] = double(page.Length());
    state.counters["lines"] = double(block->LineCount());
    // This block is not in the scene's list, so the scene's destructor would not free it.
    TTextBlock::Destroy(block);
}
BENCHMARK(BM_LayoutPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
