// The game's start-up inside the engine entry on the headless back end: what it leaves in place,
// the display mode read from the stored preference, and the pause dialog over the first screen.
#include "engine/core/application.h"
#include "engine/core/engine_main.h"
#include "engine/core/event.h"
#include "engine/core/global_settings.h"
#include "engine/core/platform_shell.h"
#include "engine/core/prefs.h"
#include "engine/script/lua.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_settings.h"
#include "game/core/startup/game_main.h"
#include "game/core/startup/tests/headless_game_test.h"
#include "game/core/user_map.h"
#include "game/screens/game_context.h"
#include "platform/os/os.h"
#include "platform/tests/temp_folder.h"
#include "platform/window/headless/headless_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

class GameStartTest : public HeadlessGameTest {
protected:
    GameStartTest() : HeadlessGameTest("gamestart") {}

    // One start of the game with the committed data: the body runs once start-up is done.
    void Start(const std::function<void(TApplication*)>& body) {
        ASSERT_EQ(RunEngine([&](TApplication* application) {
                      {
                          TGameSession session(application);
                          body(application);
                      }
                      EXPECT_EQ(GameContext::Get(), nullptr);
                      EXPECT_EQ(UserMap::Get(), nullptr);
                  }),
                  0);
    }

    // Runs the engine's events through the window manager until the condition holds (at most
    // ten seconds); answers whether it did.
    static bool RunUntil(TApplication* application, const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (condition())
                return true;
            TEvent event;
            application->GetNextEvent(&event);
            TWindowManager::Get()->HandleEvent(&event);
        }
        return condition();
    }
    static int CountModals(const char* name) {
        int count = 0;
        for (TModalWindow* modal : TWindowManager::Get()->GetModalStack())
            count += modal->GetName() == name;
        return count;
    }
    static bool IsLuaFunction(const char* name) {
        lua_State* L = TWindowManager::Get()->GetScript()->GetState();
        lua_pushstring(L, name);
        lua_gettable(L, LUA_GLOBALSINDEX);
        const bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return function;
    }
    static void Click(int x, int y) {
        for (int code : {kEventMouseDown, kEventMouseUp}) {
            TEvent event;
            event.code = code;
            event.x = x;
            event.y = y;
            TWindowManager::Get()->HandleEvent(&event);
        }
    }
};

TEST_F(GameStartTest, LeavesTitleModeCursorWindowTypesRegistryAndFirstScreenInPlace) {
    Start([](TApplication* application) {
        auto* window = dynamic_cast<tw::platform::HeadlessWindow*>(application->GetShell()->GetWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetTitle(), "Furrowdale");
        EXPECT_TRUE(application->IsFullscreen()) << "full screen until a player chooses otherwise";

        TPlatformShell* shell = application->GetShell();
        EXPECT_NE(shell->GetCursorTexture(), nullptr);
        EXPECT_EQ(shell->GetCursorHotX(), 1);
        EXPECT_EQ(shell->GetCursorHotY(), 1);

        EXPECT_TRUE(IsLuaFunction("Slider")) << "the engine's slider is registered";
        EXPECT_TRUE(IsLuaFunction("CreateNewUser")) << "the game context's functions are bound";
        EXPECT_TRUE(IsLuaFunction("RunQuitPrompt")) << "the main script ran";
        ASSERT_NE(GameContext::Get(), nullptr);
        ASSERT_NE(UserMap::Get(), nullptr);

        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/title.lua") == 1; }));
        TModalWindow* title = TWindowManager::Get()->GetTopModal();
        EXPECT_NE(title->FindChild("mainmenu", -1), nullptr);
        EXPECT_NE(title->FindChild("background", -1), nullptr);
    });
    EXPECT_TRUE(std::filesystem::exists(mFolder + "/data/tanglewood-common/Quillbrook/furrowdale/usermap.dat"))
        << "the registry is saved when the game ends";
}

// Each start opens in the mode the run before stored (Alt+Enter stores it, as the game's test
// of the real program shows); the first start opens in full screen. Only 1 means full screen.
TEST_F(GameStartTest, DisplayModeFollowsTheStoredPreference) {
    const int stored[] = {0, 1, 2, 1};
    bool expected = true;
    int previous = -1;  // nothing stored yet
    for (int next : stored) {
        Start([&](TApplication* application) {
            EXPECT_EQ(application->IsFullscreen(), expected) << "stored: " << previous;
            GameContext::Get()->GetPrefs()->SetInt("fullscreen", next, -1, true);
        });
        expected = next == 1;
        previous = next;
    }
    Start([&](TApplication* application) { EXPECT_EQ(application->IsFullscreen(), expected); });
}

// Losing focus twice over the title screen shows one pause; Continue closes it, and the next
// pause shows again.
TEST_F(GameStartTest, OnePauseAtATimeAndContinueClosesIt) {
    Start([](TApplication* application) {
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/title.lua") == 1; }));
        TWindowScript* script = TWindowManager::Get()->GetScript();
        script->DoLuaString("DoModal('scripts/pause.lua')");
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 1; }));
        script->DoLuaString("DoModal('scripts/pause.lua')");
        // The second one closes at once: wait until nothing but the first is left above the title.
        EXPECT_TRUE(RunUntil(application, [] { return TWindowManager::Get()->GetModalStack().size() == 3; }));
        EXPECT_EQ(CountModals("scripts/pause.lua"), 1);

        Click(400, 358);  // Continue
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 0; }));
        script->DoLuaString("DoModal('scripts/pause.lua')");
        EXPECT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 1; }));
    });
}

// Over a game (the play window's functions are there) the pause holds the game's music still and
// Continue lets it play on; over the menus it leaves the music alone.
TEST_F(GameStartTest, ThePauseOverAGameHoldsItsMusicUntilContinue) {
    Start([](TApplication* application) {
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/title.lua") == 1; }));
        TWindowScript* script = TWindowManager::Get()->GetScript();
        script->DoLuaString("gMusic = 'playing'; function PauseMusic() gMusic = gMusic .. ', paused' end; "
                            "function ResumeMusic() gMusic = gMusic .. ', resumed' end");
        auto music = [script] {
            lua_State* L = script->GetState();
            lua_getglobal(L, "gMusic");
            const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
            lua_pop(L, 1);
            return text;
        };
        script->DoLuaString("DoModal('scripts/pause.lua')");
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 1; }));
        Click(400, 358);  // Continue, alone in the middle over the menus
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 0; }));
        EXPECT_EQ(music(), "playing") << "no game: nothing to hold";

        script->DoLuaString("function SendGameMessage() end");  // as a play window binds it
        script->DoLuaString("DoModal('scripts/pause.lua')");
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 1; }));
        script->DoLuaString("DoModal('scripts/pause.lua')");  // a second pause closes at once
        EXPECT_TRUE(RunUntil(application, [] { return TWindowManager::Get()->GetModalStack().size() == 3; }));
        EXPECT_EQ(music(), "playing, paused");
        Click(315, 358);  // Continue, left of Main Menu over a game
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/pause.lua") == 0; }));
        EXPECT_EQ(music(), "playing, paused, resumed");
    });
}

// A refusal is a message box: the title and body labels' texts and an OK button that closes it.
TEST_F(GameStartTest, TheMessageBoxShowsItsTextsAndOkClosesIt) {
    Start([](TApplication* application) {
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/title.lua") == 1; }));
        TWindowManager::Get()->GetScript()->DoLuaString(
            "DisplayDialog { 'scripts/ok.lua', title='lowcash', body='lowcashbody' }");
        ASSERT_TRUE(RunUntil(application, [] { return CountModals("scripts/ok.lua") == 1; }));
        TModalWindow* box = TWindowManager::Get()->GetTopModal();
        auto* title = dynamic_cast<TText*>(box->FindChild("oktitle", -1));
        auto* body = dynamic_cast<TText*>(box->FindChild("okbody", -1));
        ASSERT_TRUE(title && body);
        EXPECT_STREQ(title->GetBlock()->GetText().CStr(), "Not enough cash");
        EXPECT_STRNE(body->GetBlock()->GetText().CStr(), "");
        EXPECT_STRNE(body->GetBlock()->GetText().CStr(), "lowcashbody");

        Click(400, 358);  // OK
        EXPECT_TRUE(RunUntil(application, [] { return CountModals("scripts/ok.lua") == 0; }));
    });
}

}  // namespace
