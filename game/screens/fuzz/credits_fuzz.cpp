// Fuzz target: the credits text as the Help screen shows it: a credits window opened on the file
// "credits.txt" (entries cut into columns, brackets turned into markup, laid out in text
// blocks), then drawn and scrolled for a few frames.
#include "engine/core/asset_manager.h"
#include "engine/core/fuzz/fuzz_folders.h"
#include "engine/core/fuzz/fuzz_input.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/script/lua.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"
#include "game/screens/credits_window.h"

#include <cstdlib>
#include <memory>

namespace {

// Feeds each input to a credits window as the bytes of credits.txt. The window manager, the screen
// and the Lua style table are built on the first call and reused, while the file and the window
// are made anew each time. Time is this counter, moved only by the frame loop; it runs on from one
// input to the next, which does no harm because the window measures from its own first draw. It
// starts above 0, the value the window reads as not drawn yet.
uint32_t gNow = 10000;
uint32_t Now() { return gNow; }

struct Shell {
    TWindowManager* manager = nullptr;
    TScreen* root = nullptr;
};

Shell& PrepareProcess() {
    static Shell screen = [] {
        setenv("TW_PLATFORM", "headless", 1);
        fuzz::ScratchFolders();
        static TAssetManager* assets = new TAssetManager;  // these live as long as the process
        (void)assets;
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        TRenderFacade::Get()->PushClipRect(TRect(0, 0, 800, 600));
        static TFontLayer* fonts = new TFontLayer;
        (void)fonts;
        Shell made;
        made.manager = new TWindowManager;
        made.manager->SetTimeSource(&Now);
        made.manager->SetScript(std::make_unique<TWindowScript>());
        made.root = new TScreen();
        made.manager->SetRootWindow(made.root);
        made.root->SetSize(800, 600);
        made.manager->GetScript()->DoLuaString(
            "gFuzzCredits = { name = 'credits', x = 0, y = 0, w = 400, h = 160, file = 'credits.txt',"
            " headercolor = { 1, 0.5, 0, 1 }, columnwidth = 150, columngap = 20, time = 60000,"
            " intropause = 500, fontsize = 16 }");
        return made;
    }();
    return screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Shell& screen = PrepareProcess();
    // Must be in place before Init, which reads the file.
    TFuzzMemoryFile file("credits.txt", data, size);
    lua_State* L = screen.manager->GetScript()->GetState();
    lua_getglobal(L, "gFuzzCredits");
    TLuaTable table(L);
    TWindowStyle style(&table);
    TWindow* credits = TCredits::Create();
    screen.root->AddChild(credits, false);
    credits->Init(&style);
    credits->PostInit(&style);
    for (int frame = 0; frame < 4; ++frame) {
        // With a pause of 500 ms, draws at 0, 400, 800 and 1200 ms after the first cover both the
        // standing text and the scroll.
        gNow += 400;
        screen.manager->Invalidate();
        screen.manager->Draw();
    }
    // Detached before deletion, since the root outlives this input and would otherwise keep a
    // pointer to a deleted child.
    screen.root->RemoveChild(credits);
    delete credits;
    return 0;
}
