// Furrowdale's start: the game's settings and engine layers, then the engine with the game's
// main function, which prepares the game, runs its main script and then its main loop.
#pragma once
#include <memory>

class TApplication;
class UsageMetrics;
class UserMap;

// What the game's main function holds from its start-up to its end: the game context, the
// window types and the player registry. Built once the engine is up.
class TGameSession {
public:
    // Renderer options, usage recorder, window title, game context with the display mode and volumes, cursor,
    // window types, player registry, then "scripts/mainloop.lua", which opens the first screen.
    explicit TGameSession(TApplication* application);
    // Destroys the game context, then saves and drops the player registry, then the recorder.
    ~TGameSession();
    TGameSession(const TGameSession&) = delete;
    TGameSession& operator=(const TGameSession&) = delete;

    // Whether the main script opened its first screen (if not, standard error and the log say
    // why, and the main loop must not run: nothing would end it).
    bool Started() const { return mStarted; }
    // The main loop, until the quit event.
    void Run();

private:
    TApplication* mApplication;
    bool mStarted = false;
    std::unique_ptr<UsageMetrics> mMetrics;  // built first, destroyed last
    std::unique_ptr<UserMap> mUsers;
};

// The game's main function, run by the engine once it is up.
void GameMain(TApplication* application, const char* commandLine);

// The engine layers the game runs with (renderer, window manager, sound, text, script and
// network services); the engine entry builds them.
void RegisterGameLayers();

// Everything main does; answers the exit code: 0, or 1 when the game could not start (no main
// window, or no game data).
int StartFurrowdale(int argc, char** argv);
