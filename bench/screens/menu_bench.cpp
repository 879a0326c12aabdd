// The main menu and the options dialog on the software device at 800x600, from the committed
// scripts and pictures: one frame of the menu with its three paw trails, and opening the menu or
// the options (the Lua call, the pictures loaded cold, the first frame). Each frame's pixels are
// checked once before it is timed.
// Run pinned to one core:
//   taskset -c 2 build/release/bench/screens/bench_menu
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/renderer.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/screens/main_menu.h"
#include "game/screens/options_window.h"
#include "platform/display/surface.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

uint32_t gNow = 1000;
uint32_t Now() { return gNow; }

struct Screens {
    std::unique_ptr<TFontLayer> fonts;
    std::unique_ptr<TWindowManager> manager;
    TScreen* screen = nullptr;

    Screens() {
        setenv("TW_PLATFORM", "headless", 1);
        // The window library reads screen scripts from "assets/" below the working folder.
        if (chdir(TW_SOURCE_DIR) != 0)
            std::perror("chdir");
        SetAssetFolder(TW_SOURCE_DIR "/assets");
        ScanAssetFolder(TW_SOURCE_DIR "/assets", "");
        SetDisplayHost(std::make_unique<TestDisplayHost>());
        TRenderFacade::Get()->GetRenderer()->SetDisplay(800, 600, false, false, false, false);
        // The window tree draws inside the clip rectangle: without one it draws nothing.
        TRenderFacade::Get()->PushClipRect(TRect(0, 0, 800, 600));
        RegisterEngineAssetLoaders();
        fonts = std::make_unique<TFontLayer>();
        fonts->ProbeDevice();
        manager = std::make_unique<TWindowManager>();
        manager->SetTimeSource(&Now);
        manager->SetScript(std::make_unique<TWindowScript>());
        manager->RegisterWindowType("MainMenu", TMainMenu::GetFactory());
        manager->RegisterWindowType("OptionsWindow", TOptions::GetFactory());
        manager->RegisterWindowType("Slider", &TSlider::Create);
        screen = new TScreen();
        manager->SetRootWindow(screen);
        screen->SetSize(800, 600);
    }
    // As the game shows a screen: a modal of its own, built by its script.
    void Open(const char* script) {
        manager->GetScript()->DoLuaString(TString::Format("PushModal('%s') ReadFile('%s')", script, script));
    }
    void CloseAll() {
        while (manager->GetTopModal() != screen)
            manager->PopModal();
        manager->RunDeferredDeletes();
    }
    // One frame as the window manager draws it (its due window tasks first, as in the game).
    void Frame() {
        gNow += 250;
        manager->Invalidate();
        manager->Draw();
    }
    uint32_t Pixel(int x, int y) {
        return TRenderFacade::Get()->GetRenderer()->GetDrawingSurface()->ReadArgb(x, y) & 0xffffff;
    }
};

// Kept to the end of the process: the display and the fonts are torn down without an order.
Screens& TheScreens() {
    static Screens* screens = new Screens();
    return *screens;
}

bool Near(uint32_t rgb, int r, int g, int b) {
    return std::abs(int(rgb >> 16 & 255) - r) < 40 && std::abs(int(rgb >> 8 & 255) - g) < 40 &&
           std::abs(int(rgb & 255) - b) < 40;
}

// The menu after its intro: the button's teal and the logo where the background has neither.
bool MenuDrawn(Screens& s) {
    return Near(s.Pixel(30, 221), 60, 170, 170) && !Near(s.Pixel(180, 40), 84, 170, 236);
}

void BM_MenuFrameWithPawTrails(benchmark::State& state) {
    Screens& s = TheScreens();
    s.CloseAll();
    s.Open("scripts/title.lua");
    TMainMenu* menu = TMainMenu::GetCurrent();
    // Into the paw cycle: trail A all there and B coming in, so all three trails are drawn.
    int ticks = 0;
    while (ticks < 20000 && !(menu->GetTrail(0).mAppearTime >= menu->GetTrail(0).mTotal &&
                              menu->GetTrail(1).mAppearTime > menu->GetTrail(1).mTotal / 2)) {
        gNow += 20;
        menu->OnTick();
        ++ticks;
    }
    s.Frame();
    if (!MenuDrawn(s)) {
        state.SkipWithError("the menu frame does not show the buttons and the logo");
        return;
    }
    for (auto _ : state)
        s.Frame();
    state.SetLabel("after " + std::to_string(ticks) + " ticks");
}
BENCHMARK(BM_MenuFrameWithPawTrails)->Unit(benchmark::kMillisecond);

// Opening a screen from its script up to its first frame; the pictures are released between
// runs (no screen holds them), so each run loads them again.
void OpenCold(benchmark::State& state, const char* script, bool menu) {
    Screens& s = TheScreens();
    s.CloseAll();
    s.Open(script);
    for (int i = 0; i < 70; ++i) {
        gNow += 20;
        if (TMainMenu* current = TMainMenu::GetCurrent())
            current->OnTick();
    }
    s.Frame();
    const bool drawn = menu ? MenuDrawn(s) : Near(s.Pixel(400, 150), 40, 130, 135);  // the options' title band
    if (!drawn) {
        state.SkipWithError("the screen's first frame is not as expected");
        return;
    }
    for (auto _ : state) {
        s.CloseAll();
        s.Open(script);
        s.Frame();
    }
}

void BM_OpenMenuCold(benchmark::State& state) { OpenCold(state, "scripts/title.lua", true); }
BENCHMARK(BM_OpenMenuCold)->Unit(benchmark::kMillisecond);

void BM_OpenOptionsCold(benchmark::State& state) { OpenCold(state, "scripts/options.lua", false); }
BENCHMARK(BM_OpenOptionsCold)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
