// The game's start: its settings, the engine layers it registers, its start-up and main loop.
#include "game/core/startup/game_main.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/core/event.h"
#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/core/platform_shell.h"
#include "engine/core/safe_write.h"
#include "engine/core/save_failures.h"
#include "engine/core/string_table.h"
#include "engine/graphics/graphics_link.h"
#include "engine/graphics/render_facade.h"
#include "engine/graphics/texture.h"
#include "engine/script/lua.h"
#include "engine/online/http_workers.h"
#include "engine/online/xsell_window.h"
#include "engine/sound/sound_layer.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/window_manager.h"
#include "engine/ui/window_script.h"
#include "game/core/game_settings.h"
#include "game/core/player_notices.h"
#include "game/core/shared_assets.h"
#include "game/core/startup/main_loop.h"
#include "game/core/usage_metrics.h"
#include "game/core/user_map.h"
#include "game/core/shop_world.h"
#include "game/screens/custom_text_edit.h"
#include "game/screens/game_context.h"
#include "game/screens/window_types.h"
#include "platform/log/log_sink.h"
#include "platform/os/os.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool gStartFailed = false;

const char kMainScript[] = "scripts/mainloop.lua";

// Without its data the game shows a black screen that nothing ends: say where it looked instead.
bool HasGameData(TApplication* application) {
    for (const char* name : {"strings.xml", kMainScript}) {
        const TString why = DescribeReadFailure(name);
        if (why.IsEmpty())
            continue;
        const TString folder = application->GetShell()->GetAssetsFolder();
        if (why == TString("is missing"))
            tw::platform::ReportLine("Cannot start: \"%s\" is missing from the game's data folder %s (start the game "
                                     "from its own folder, or name the folder that holds \"assets\" with -wd=)",
                                     name, folder.CStr());
        else
            tw::platform::ReportLine("Cannot start: \"%s\" in the game's data folder %s %s", name, folder.CStr(),
                                     why.CStr());
        return false;
    }
    return true;
}

// The main script leaves its main function waiting on the first screen. One that fails, or
// opens nothing, would leave a black screen whose close box calls a function never defined.
bool RunMainScript(TWindowScript& script) {
    script.ClearLastError();
    if (script.DoLuaFile(kMainScript) && script.IsSuspended())
        return true;
    TString why;
    std::vector<uint8_t> text;
    if (!script.GetLastError().IsEmpty())
        why = TString("cannot be run: ") + script.GetLastError();
    else if (!ReadWholeFile(kMainScript, &text))
        why = DescribeReadFailure(kMainScript);
    else if (std::all_of(text.begin(), text.end(), [](uint8_t c) { return std::isspace(c) != 0; }))
        why = "is empty";
    else
        why = "opened no screen: it returns no main function, or that function ended";
    tw::platform::ReportLine("Cannot start: \"%s\" %s", kMainScript, why.CStr());
    return false;
}

std::unique_ptr<TWindowManagerLink> MakeWindowManager() { return std::make_unique<TWindowManager>(); }

TWindowScript* WindowScript() {
    TWindowManager* manager = TWindowManager::Get();
    return manager ? manager->GetScript() : nullptr;
}

// The main loop's view of the running game.
class TGameLoopHost : public TMainLoopHost {
public:
    explicit TGameLoopHost(TApplication* application) : mApplication(application) {}

    void GetNextEvent(TEvent* event) override { mApplication->GetNextEvent(event); }
    void RunScriptFile(const char* name) override {
        if (TWindowScript* script = WindowScript())
            script->DoLuaFile(name);
    }
    void RunLuaText(const char* text) override {
        if (TWindowScript* script = WindowScript())
            script->DoLuaString(text);
    }
    void StoreFullScreenPref() override {
        if (GameContext* context = GameContext::Get())
            context->StoreFullScreenPref();
    }
    bool IsAutoPauseEnabled() override {
        GameContext* context = GameContext::Get();
        return context && context->IsAutoPauseEnabled();
    }
    // Without a shop world the pause dialog opens over whatever screen shows.
    bool PauseShopWorld() override {
        ShopWorld* world = ShopWorld::Get();
        if (!world)
            return false;
        world->Pause();
        return true;
    }
    void HandToWindowManager(const TEvent& event) override {
        if (TWindowManager* manager = TWindowManager::Get())
            manager->HandleEvent(&event);
    }
    void ShowPlayerNotice() override {
        // A message box waits inside the screen that waits now; with none waiting there is no
        // screen to show it over.
        TWindowScript* script = WindowScript();
        lua_State* L = script ? script->GetState() : nullptr;
        if (!L || !script->IsSuspended())
            return;
        lua_getglobal(L, "gNoticeOpen");
        const bool open = !lua_isnil(L, -1);
        lua_pop(L, 1);
        PlayerNotice notice;
        if (open || !TakePlayerNotice(&notice))
            return;
        // The log says what the player read, for whoever helps them with their files.
        LogPrintf("The player is told: %s", notice.body.CStr());
        script->DoLuaString(NoticeScript(notice).CStr());
    }

private:
    TApplication* mApplication;
};

}  // namespace

TGameSession::TGameSession(TApplication* application) : mApplication(application) {
    if (TRenderFacade* renderer = TRenderFacade::Get()) {
        renderer->SetOption("new_subtractive", "1");
        renderer->SetOption("texture_rectangle", "1");
    }
    // The recorder lives for the whole session; it records only with "usagemetrics" = 1.
    mMetrics = std::make_unique<UsageMetrics>();
    // What this run has to tell the player is its own.
    ClearSaveFailures();
    ClearPlayerNotices();
    if (TStringTable* strings = application->GetStringTable())
        application->SetWindowTitle(strings->GetString("windowtitle", "", "", "", "", "").CStr());

    GameContext::Create();
    GameContext::Get()->ApplyDisplayMode();

    // A missing cursor picture leaves the default cursor.
    if (std::shared_ptr<TTexture> cursor = TTexture::GetSimple(kPointerCursor))
        application->SetCursor(cursor, 1, 1, false);
    if (UsageMetrics::Active())
        application->AddTask(new MetricTimer());  // the frame task list owns it

    // The game's window types in their fixed order; a later registration of a name replaces the
    // factory. The game's screens add theirs around these as they come.
    TWindowManager* manager = TWindowManager::Get();
    if (manager)
        RegisterGameWindowTypes(*manager);
    // The registry comes before the game's own text entry, the last type registered.
    mUsers = std::make_unique<UserMap>();
    if (manager)
        manager->RegisterWindowType("TextEdit", TCustomTextEdit::GetFactory());
    GameContext::Get()->ReconcilePlayers();
    // Only now are the players' stems known: the temporaries of their saves, and no other
    // "<letters>.dat.tmp", are what a cut-short save left.
    if (StartIsOnlyCopy() && !mUsers->CouldNotBeRead())
        RemoveStaleTemporaries(GetUserFolder(),
                               [this](std::string stem) {
                                   for (char& c : stem)
                                       c = char(std::tolower(static_cast<unsigned char>(c)));
                                   return mUsers->OwnsStem(stem);
                               });

    if (TWindowScript* script = WindowScript())
        mStarted = RunMainScript(*script);
}

TGameSession::~TGameSession() {
    GameContext::Destroy();
    mUsers.reset();
}

void TGameSession::Run() {
    TGameLoopHost host(mApplication);
    RunMainLoop(host);
    if (UsageMetrics* metrics = UsageMetrics::Active())
        metrics->WriteSessionData();
}

void GameMain(TApplication* application, const char*) {
    if (!HasGameData(application)) {
        gStartFailed = true;
        return;
    }
    TGameSession session(application);
    if (!session.Started()) {
        gStartFailed = true;
        return;
    }
    session.Run();
}

void RegisterGameLayers() {
    TEngineLayers layers;
    layers.renderer = MakeGraphicsLink;
    layers.windowManager = MakeWindowManager;
    RegisterSoundLayer(layers);
    RegisterTextLayer(layers);
    RegisterEngineAssetLoaders();
    layers.stopNetwork = StopHttpWorkers;
    RegisterCrossSellWindow();
    SetEngineLayers(layers);
}

int StartFurrowdale(int argc, char** argv) {
    tw::platform::VersionInfo version;
    version.productName = "Furrowdale";
    version.internalName = "furrowdale";
    tw::platform::RegisterVersionInfo(version);
    SetGameSettings();
    RegisterGameLayers();
    const TString commandLine = JoinArguments(argc, argv);
    gStartFailed = false;
    const int code = EngineMain(commandLine.CStr(), 1, GameMain, false);
    return code != 0 || gStartFailed ? 1 : 0;
}
