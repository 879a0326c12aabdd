// The game's start: its settings, the engine layers it registers, and the interim main loop.
#include "game/core/game_main.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/graphics/cursor_link.h"
#include "engine/sound/sound_layer.h"
#include "engine/ui/font_layer.h"
#include "game/core/game_settings.h"
#include "game/core/text_panel.h"
#include "platform/os/os.h"

// Until the game's own start-up exists: an 800x600 window showing the text panel, whose close
// box quits.
void FurrowdaleMain(TApplication* application, const char*)
{
    application->SetDisplayMode(800, 600, false);
    TTextPanel panel;
    unsigned lastFrame = 0;
    TEvent event;
    application->GetNextEvent(&event);
    while (event.code != kEventQuit) {
        if (event.code == kEventClose)
            application->Quit(0);
        DrawInterimFrame(panel, application->GetTime(), &lastFrame);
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
    RegisterTextLayer(layers);
    SetEngineLayers(layers);
    const TString commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.CStr(), 1, FurrowdaleMain, false);
}
