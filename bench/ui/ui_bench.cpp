// The window system on the software device: one frame of the demonstration screen (every control,
// text and picture drawn), and one click (left button down and up through the window manager)
// until the button's Lua command has run in the waiting screen script.
#include "engine/core/event.h"
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/script/lua_quoted.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The demonstration screen's own windows (its description's top level); fewer means it did not
// load whole and a frame would time less than the screen.
constexpr int kDemoWindows = 29;

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

struct UiScene {
    std::unique_ptr<TFontLayer> layer;
    std::unique_ptr<TWindowManager> manager;

    UiScene() {
        setenv("TW_PLATFORM", "headless", 1);
        if (chdir(TW_SOURCE_DIR) != 0)
            std::abort();
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        SetDisplayHost(std::make_unique<TestDisplayHost>());
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        layer = std::make_unique<TFontLayer>();
        layer->ProbeDevice();
        manager = std::make_unique<TWindowManager>();
        manager->SetTimeSource(&Now);
        manager->SetFastPacingQuery([] { return true; });
        TScreen* screen = new TScreen();
        manager->SetRootWindow(screen);
        screen->SetSize(800, 600);
        manager->SetScript(std::make_unique<TWindowScript>());
        manager->SetStringsLoaded(true);
        manager->RegisterWindowType("Slider", &TSlider::Create);
        manager->RegisterWindowType("Sparkles", &TWindow::Create);
        TWindowScript* script = manager->GetScript();
        // "::" names a path of the file system; the path is quoted as the game quotes names.
        const std::string load = "gClicks = 0; PushModal('demo'); dofile(" + LuaQuoted("::" TW_DEMO_SCREEN) +
                                 "); DoFitToChildren();"
                                 "MakeDialog { Button { name = 'bench', x = 700, y = 20, w = 60, h = 30,"
                                 "  command = function() gClicks = gClicks + 1 end } }";
        script->DoLuaString(load.c_str());
        script->DoLuaString("return function() while true do WaitForMessage() end end");
    }
    // The windows the screen holds directly: the demonstration's and the bench button.
    int Windows() {
        TModalWindow* top = manager->GetTopModal();
        return top && top->GetName() == TString("demo") ? static_cast<int>(top->GetChildren().size()) : 0;
    }
    // Answers what is missing for the benchmarks to measure what they say, or null.
    const char* Missing() {
        if (Windows() < kDemoWindows + 1)
            return "the demonstration screen is not (all) there";
        if (!IsTrue("ImageLoaded('background') and ImageLoaded('picture')"))
            return "the demonstration screen's pictures did not load";
        if (!manager->GetScript()->IsSuspended())
            return "the screen script is not waiting";
        return nullptr;
    }
    ~UiScene() {
        manager.reset();
        layer.reset();
        TRenderFacade::Destroy();
        SetDisplayHost(nullptr);
    }
    void Send(int code, int x, int y) {
        TEvent event;
        event.code = code;
        event.x = x;
        event.y = y;
        manager->HandleEvent(&event);
    }
    bool IsTrue(const char* expression) {
        manager->GetScript()->DoLuaString(TString("gBenchCheck = ") + expression);
        lua_State* L = manager->GetScript()->GetState();
        LuaStackGuard guard(L);
        lua_getglobal(L, "gBenchCheck");
        return lua_toboolean(L, -1) != 0;
    }
    int Clicks() {
        lua_State* L = manager->GetScript()->GetState();
        LuaStackGuard guard(L);
        lua_getglobal(L, "gClicks");
        return static_cast<int>(lua_tonumber(L, -1));
    }
};

UiScene& Scene() {
    static UiScene scene;
    return scene;
}

void BM_DemoScreenFrame(benchmark::State& state) {
    UiScene& scene = Scene();
    if (const char* missing = scene.Missing()) {
        state.SkipWithError(missing);
        return;
    }
    const int before = scene.manager->GetFramesDrawn();
    for (auto _ : state) {
        gNow += 20;
        scene.manager->Invalidate();
        scene.manager->Draw();
    }
    if (scene.manager->GetFramesDrawn() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not drawn");
}
BENCHMARK(BM_DemoScreenFrame)->Unit(benchmark::kMillisecond);

void BM_ClickToLuaCommand(benchmark::State& state) {
    UiScene& scene = Scene();
    if (const char* missing = scene.Missing()) {
        state.SkipWithError(missing);
        return;
    }
    scene.Send(kEventMouseMove, 710, 30);
    const int before = scene.Clicks();
    for (auto _ : state) {
        scene.Send(kEventMouseDown, 710, 30);
        scene.Send(kEventMouseUp, 710, 30);
    }
    if (scene.Clicks() - before != static_cast<int>(state.iterations()))
        state.SkipWithError("a click did not run the command");
}
BENCHMARK(BM_ClickToLuaCommand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
