// The game's start: its settings, the engine layers it registers, and the interim main loop.
#include "game/core/game_main.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/graphics/cursor_link.h"
#include "engine/online/http_workers.h"
#include "engine/sound/sound_layer.h"
#include "game/core/game_settings.h"
#include "platform/os/os.h"

// Until the game's own start-up exists: an 800x600 window whose close box quits.
void FurrowdaleMain(TApplication* application, const char*)
{
    application->SetDisplayMode(800, 600, false);
    TEvent event;
    application->GetNextEvent(&event);
    while (event.code != kEventQuit) {
        if (event.code == kEventClose)
            application->Quit(0);
        application->GetNextEvent(&event);
    }
}

int StartFurrowdale(int argc, char** argv)
{
    tw::platform::VersionInfo version;
    version.productName = "Furrowdale";
    version.internalName = "furrowdale";
    tw::platform::RegisterVersionInfo(version);
    SetGameSettings();
    TEngineLayers layers;
    layers.renderer = MakeCursorGraphicsLink;
    RegisterSoundLayer(layers);
    layers.stopNetwork = StopHttpWorkers;
    SetEngineLayers(layers);
    const TString commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.CStr(), 1, FurrowdaleMain, false);
}
