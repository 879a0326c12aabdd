// Fuzz target: a ".mvec" vector font as the game meets it: loaded through the font cache by
// name, a marked-up text laid out in it and drawn upright and turned on the software display.
#include "engine/core/asset_manager.h"
#include "engine/core/fuzz/fuzz_folders.h"
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"

#include <cstdlib>

namespace {

TFontLayer& PrepareProcess() {
    static TFontLayer* layer = [] {
        setenv("TW_PLATFORM", "headless", 1);
        fuzz::ScratchFolders();
        static TAssetManager* assets = new TAssetManager;  // lives as long as the process
        (void)assets;
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        TRenderFacade::Get()->PushClipRect(TRect(0, 0, 800, 600));
        return new TFontLayer;
    }();
    return *layer;
}

void DrawFrame(TTextBlock* block) {
    TRenderFacade* facade = TRenderFacade::Get();
    if (!facade->BeginDraw(false))
        return;
    {
        TDraw2dScope scope;
        block->Draw(TRect(10, 10, 400, 300), 1.0f, 0.0f, 1.0f);
        block->Draw(TRect(-20, 500, 400, 300), 2.5f, 0.0f, 0.5f);
    }
    facade->EndDraw(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFontLayer& layer = PrepareProcess();
    TFuzzMemoryFile font("fonts/fuzz.mvec", data, size);
    TTextBlock* block = TTextBlock::Create("Wag the <b>dog</b>, <i>jump</i> 0123 _^g\n\xc3\xa9\xe2\x82\xac ok", 300,
                                           200, 0, "fonts/fuzz.mvec", 25, TVec4(1, 1, 1, 1));
    if (block) {
        TRect extent;
        block->Measure(&extent, 1.0f);
        DrawFrame(block);
        block->SetRotation(30.0f, 100, 50);
        DrawFrame(block);
        TTextBlock::Destroy(block);
    }
    // The next input's font must be read afresh.
    layer.GetCache().Clear();
    layer.GetDrawer().ClearCache();
    return 0;
}
