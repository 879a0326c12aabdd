// The game's main loop.
#include "game/core/startup/main_loop.h"

#include "engine/core/event.h"

void HandleMainLoopEvent(const TEvent& event, TMainLoopHost& host) {
    switch (event.code) {
    case kEventClose:
        // The prompt decides whether to quit; the close box alone never ends the loop.
        host.RunScriptFile("scripts/quitprompt.lua");
        break;
    case kEventToggleFullscreen:
        host.StoreFullScreenPref();
        break;
    case kEventActivate:
        // Regaining activation (param 1) leaves the pause up for the player to close.
        if (event.param != 1 && host.IsAutoPauseEnabled() && !host.PauseShopWorld())
            host.RunLuaText("DoModal('scripts/pause.lua')");
        break;
    default:
        break;
    }
    host.HandToWindowManager(event);
    if (event.code == kEventIdle)
        host.ShowPlayerNotice();
}

void RunMainLoop(TMainLoopHost& host) {
    TEvent event;
    host.GetNextEvent(&event);
    while (event.code != kEventQuit) {
        HandleMainLoopEvent(event, host);
        host.GetNextEvent(&event);
    }
}
