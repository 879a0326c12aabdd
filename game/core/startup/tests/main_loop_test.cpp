// The game's main loop against a recording stand-in for the running game.
#include "game/core/startup/main_loop.h"

#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Drives the main loop's event handling with no window, script engine or shop world behind it.
// Events come from a queue filled by the test, and the actions the loop asks for are appended as
// text to one shared list, so comparing that list checks both which actions happen and their
// order. One test passes single events straight to the handler; the other lets the loop fetch its
// own until it meets the quit event.
class RecordingHost : public TMainLoopHost {
public:
    bool autoPause = false;
    bool worldRuns = false;
    std::deque<TEvent> events;
    std::vector<std::string> calls;

    void GetNextEvent(TEvent* event) override {
        // A fatal assertion returns from this function alone: on an empty queue the event stays as
        // the caller passed it and front() is not reached.
        ASSERT_FALSE(events.empty()) << "the loop asked past the quit event";
        *event = events.front();
        events.pop_front();
    }
    void RunScriptFile(const char* name) override { calls.push_back(std::string("file ") + name); }
    void RunLuaText(const char* text) override { calls.push_back(std::string("lua ") + text); }
    void StoreFullScreenPref() override { calls.push_back("store fullscreen"); }
    bool IsAutoPauseEnabled() override { return autoPause; }
    // Recorded only when a world runs. The result steers the loop: true means the world has paused
    // itself, false over the menus leads to the pause script instead.
    bool PauseShopWorld() override {
        if (worldRuns)
            calls.push_back("pause world");
        return worldRuns;
    }
    // Only the code is kept, so a changed parameter would not show in the list.
    void HandToWindowManager(const TEvent& event) override { calls.push_back("hand " + std::to_string(event.code)); }
};

TEST(MainLoop, EachEventIsAnsweredThenHandedOn) {
    struct Case {
        const char* what;
        int code, param;
        bool autoPause, worldRuns;
        std::vector<std::string> calls;
    };
    const std::string pauseText = "lua DoModal('scripts/pause.lua')";
    // For kEventActivate, 1 means back and both 0 and 2 count as away. With auto-pause off in
    // play, the missing "pause world" shows that the world was not even asked.
    const Case cases[] = {
        {"close box: the prompt decides", kEventClose, 0, false, false, {"file scripts/quitprompt.lua", "hand 3"}},
        {"close box during play", kEventClose, 0, true, true, {"file scripts/quitprompt.lua", "hand 3"}},
        {"Alt+Enter: stored before the manager sees it", kEventToggleFullscreen, 1, false, false,
         {"store fullscreen", "hand 18"}},
        {"Alt+Enter back to a window", kEventToggleFullscreen, 0, true, false, {"store fullscreen", "hand 18"}},
        {"away, auto-pause off", kEventActivate, 0, false, false, {"hand 17"}},
        {"away, auto-pause off, in play", kEventActivate, 0, false, true, {"hand 17"}},
        {"away over the menus", kEventActivate, 0, true, false, {pauseText, "hand 17"}},
        {"away in play: the world pauses itself", kEventActivate, 0, true, true, {"pause world", "hand 17"}},
        {"any inactive parameter", kEventActivate, 2, true, false, {pauseText, "hand 17"}},
        {"back again pauses nothing", kEventActivate, 1, true, false, {"hand 17"}},
        {"back again in play", kEventActivate, 1, true, true, {"hand 17"}},
        {"idle", kEventIdle, 0, true, true, {"hand 1"}},
        {"a key", kEventKeyDown, 27, true, true, {"hand 11"}},
        {"a click", kEventMouseDown, 0, true, false, {"hand 5"}},
        {"reset", kEventReset, 0, false, false, {"hand 16"}},
    };
    for (const Case& c : cases) {
        // A fresh host for each case keeps earlier calls out of the comparison.
        RecordingHost host;
        host.autoPause = c.autoPause;
        host.worldRuns = c.worldRuns;
        TEvent event;
        event.code = c.code;
        event.param = c.param;
        HandleMainLoopEvent(event, host);
        EXPECT_EQ(host.calls, c.calls) << c.what;
    }
}

TEST(MainLoop, RunsUntilTheQuitEventWhichIsNotHandedOn) {
    RecordingHost host;
    // The close event does not end the loop: the idle after it is still handed on. The last idle
    // stands behind the quit event and must stay queued.
    for (int code : {kEventIdle, kEventClose, kEventIdle, kEventQuit, kEventIdle}) {
        TEvent event;
        event.code = code;
        host.events.push_back(event);
    }
    RunMainLoop(host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hand 1", "file scripts/quitprompt.lua", "hand 3", "hand 1"}));
    EXPECT_EQ(host.events.size(), 1u) << "nothing is fetched after the quit event";
}

}  // namespace
