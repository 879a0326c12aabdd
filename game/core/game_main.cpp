// The game's start: its settings, the engine layers it registers, and the interim main loop.
#include "game/core/game_main.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/graphics/graphics_link.h"
#include "engine/online/http_workers.h"
#include "engine/online/xsell_window.h"
#include "engine/sound/sound_layer.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "game/core/game_settings.h"
#include "game/core/mouse_sparkles.h"
#include "platform/os/os.h"

namespace {

// Gathers the settings, layers and window types the engine needs, starts it, and pumps events
// until it quits. StartFurrowdale does the set-up and hands EngineMain a pointer to
// FurrowdaleMain, which runs the loop. The window manager is made through a factory function, and
// FurrowdaleMain later fetches it with Get and works without it when there is none.
std::unique_ptr<TWindowManagerLink> MakeWindowManager() { return std::make_unique<TWindowManager>(); }

}  // namespace

// Until the game's own start-up exists: the demonstration screen in an 800x600 window; every
// event goes to the window manager and the close box quits.
void FurrowdaleMain(TApplication* application, const char*) {
    application->SetDisplayMode(800, 600, false);
    TWindowManager* windowManager = TWindowManager::Get();
    if (windowManager) {
        // Both window types are registered before demo.lua runs, so the script can already name
        // them.
        windowManager->RegisterWindowType("Slider", &TSlider::Create);
        windowManager->RegisterWindowType("Sparkles", &TMouseSparkles::Create);
        if (TWindowScript* script = windowManager->GetScript())
            script->DoLuaFile("scripts/demo.lua");
    }
    TEvent event;
    application->GetNextEvent(&event);
    while (event.code != kEventQuit) {
        if (windowManager)
            windowManager->HandleEvent(&event);
        // Closing does not leave the loop: it asks the application to quit, and the loop goes on
        // fetching until kEventQuit arrives.
        if (event.code == kEventClose)
            application->Quit(0);
        application->GetNextEvent(&event);
    }
}

int StartFurrowdale(int argc, char** argv) {
    tw::platform::VersionInfo version;
    version.productName = "Furrowdale";
    version.internalName = "furrowdale";
    tw::platform::RegisterVersionInfo(version);
    SetGameSettings();
    TEngineLayers layers;
    layers.renderer = MakeGraphicsLink;
    layers.windowManager = MakeWindowManager;
    RegisterSoundLayer(layers);
    RegisterTextLayer(layers);
    RegisterEngineAssetLoaders();
    layers.stopNetwork = StopHttpWorkers;
    RegisterCrossSellWindow();
    SetEngineLayers(layers);
    // A named local keeps the text behind CStr() alive for the whole run of EngineMain.
    const TString commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.CStr(), 1, FurrowdaleMain, false);
}
