// The screens' tests: the headless display, a window manager over an 800x600 screen with its
// script and a clock the test advances, and helpers for pictures, Lua and the game's profile.
#pragma once
#include "engine/core/event.h"
#include "engine/core/path_map.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/graphics/tests/image_fixtures.h"
#include "engine/script/lua.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/slider.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/user_map.h"
#include "game/screens/adopt_window.h"
#include "game/screens/choose_player.h"
#include "game/screens/comic_window.h"
#include "game/screens/credits_window.h"
#include "game/screens/game_context.h"
#include "game/screens/hiscore_screen.h"
#include "game/screens/main_menu.h"
#include "game/screens/options_window.h"
#include "game/screens/window_types.h"

#include <filesystem>
#include <memory>
#include <string>

class ScreenTest : public GraphicsTest {
protected:
    static inline uint32_t sNow = 10000;
    static uint32_t Now() { return sNow; }

    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        mManager = std::make_unique<TWindowManager>();
        mManager->SetTimeSource(&Now);
        mManager->SetScript(std::make_unique<TWindowScript>());
        RegisterGameWindowTypes(*mManager);
        mScreen = new TScreen();
        mManager->SetRootWindow(mScreen);
        mScreen->SetSize(800, 600);
    }
    void TearDown() override {
        GameContext::Destroy();
        mUsers.reset();
        mManager.reset();
        GraphicsTest::TearDown();
    }

    // An opaque picture of one colour (RGBA), or one with a clear border of the given width.
    void Png(const std::string& name, int width, int height, uint32_t rgb = 0x3080c0, int clearBorder = 0) {
        PngFixture f;
        f.width = width;
        f.height = height;
        f.colourType = 6;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool clear = x < clearBorder || y < clearBorder || x >= width - clearBorder ||
                                   y >= height - clearBorder;
                f.samples.insert(f.samples.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
                f.samples.push_back(clear ? 0 : 255);
            }
        WriteAsset(name, MakePng(f));
    }
    // A committed file of assets/ under a name of the test's tree.
    void CopyAsset(const std::string& from, const std::string& to) {
        const std::filesystem::path target = std::filesystem::path(mRoot) / "assets" / to;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TW_SOURCE_DIR) / "assets" / from, target,
                                   std::filesystem::copy_options::overwrite_existing);
        ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
    }

    // One frame drawn now (past the pacing interval); the window tasks due run first.
    void Frame() {
        sNow += 250;
        mManager->Invalidate();
        mManager->Draw();
    }

    lua_State* L() { return mManager->GetScript()->GetState(); }
    void Lua(const std::string& code) { mManager->GetScript()->DoLuaString(code.c_str()); }
    // The global's text ("nil" when unset).
    std::string Global(const char* name) {
        lua_getglobal(L(), name);
        std::string text = lua_isstring(L(), -1) ? lua_tostring(L(), -1)
                           : lua_isboolean(L(), -1) ? (lua_toboolean(L(), -1) ? "true" : "false")
                           : lua_isfunction(L(), -1) ? "function"
                                                     : "nil";
        lua_pop(L(), 1);
        return text;
    }

    // The registry and the profile, with the players given (the last one current).
    void Players(std::initializer_list<const char*> names) {
        mUsers = std::make_unique<UserMap>();
        GameContext::Create(L());
        for (const char* name : names)
            GameContext::Get()->CreateNewUser(name);
    }

    // A window of the type put on the screen as the script host would: made, added, initialised.
    template <class T>
    T* Open(int width = 800, int height = 600) {
        T* window = static_cast<T*>(T::Create());
        mScreen->AddChild(window, false);
        window->SetSize(width, height);
        return window;
    }
    void Remove(TWindow* window) {
        mScreen->RemoveChild(window);
        delete window;
    }

    std::unique_ptr<TWindowManager> mManager;
    std::unique_ptr<UserMap> mUsers;
    TScreen* mScreen = nullptr;
};
