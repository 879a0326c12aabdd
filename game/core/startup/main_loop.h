// The game's main loop: fetches engine events until the quit event and answers the few the game
// handles itself (the close box, losing activation, Alt+Enter) before the window manager sees them.
#pragma once

struct TEvent;

// What the loop needs from the running game; tests give it a recording stand-in.
class TMainLoopHost {
public:
    virtual ~TMainLoopHost() = default;
    virtual void GetNextEvent(TEvent* event) = 0;
    virtual void RunScriptFile(const char* name) = 0;  // in the window manager's script
    virtual void RunLuaText(const char* text) = 0;     // likewise
    virtual void StoreFullScreenPref() = 0;
    virtual bool IsAutoPauseEnabled() = 0;
    // Pauses the shop world when one runs; false when there is none to pause.
    virtual bool PauseShopWorld() = 0;
    virtual void HandToWindowManager(const TEvent& event) = 0;
    // Shows the next notice for the player (a failed save, saved data that could not be read)
    // when one waits and none shows.
    virtual void ShowPlayerNotice() {}
};

// One event of the loop: the game's own handling, then the window manager's.
void HandleMainLoopEvent(const TEvent& event, TMainLoopHost& host);

// Runs until the quit event, which is not handed on.
void RunMainLoop(TMainLoopHost& host);
