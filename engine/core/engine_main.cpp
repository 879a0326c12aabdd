// The engine entry: shell, application and game-state modules set up, the game run, all torn down.
#include "engine/core/engine_main.h"

#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/computer_id.h"
#include "engine/core/dll_game_state.h"
#include "engine/core/game_state.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/core/platform_shell.h"
#include "engine/core/portal.h"
#include "engine/core/safe_write.h"
#include "platform/log/log_sink.h"
#include "platform/module/module.h"
#include "platform/os/os.h"
#include "platform/random/crt_random.h"
#include "platform/window/quit_signals.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TTestHookFunction = void* (*)(const char** commandLine);

// The optional test hook beside the executable; it may replace the command line.
struct TestHook {
    tw::platform::DynamicModule module;
    uint64_t window = 0;

    void Load(const char*& commandLine) {
        const std::string path = tw::platform::ExecutableFolder() + "qmHarness.so";
        if (!std::filesystem::exists(path) || !module.Open(path))
            return;
        auto hook = reinterpret_cast<TTestHookFunction>(module.Find("TestHook"));
        if (hook)
            window = reinterpret_cast<uintptr_t>(hook(&commandLine));
    }

    void PostQuit(TApplication* application) {
        if (window) {
            if (auto host = tw::platform::OpenHostChannel(window))
                host->Post(tw::platform::kHostQuit, 0, 0);
        } else if (application && application->GetShell()->GetWindow()) {
            application->GetShell()->GetWindow()->PostQuit(0);
        }
    }
};

bool ForwardPlatformLine(const char* line) { return LogMessage(line); }

// The run's log. Lines of the engine and of the platform layer are kept from the run's first line
// until the user folder is known and the log opens; a run that ends before (a second start) or
// has no log (embedded without "-pq=") drops them.
class RunLog {
public:
    RunLog() {
        KeepLogLinesUntilOpen();
        tw::platform::SetLogSink(ForwardPlatformLine);
    }
    ~RunLog() {
        tw::platform::SetLogSink(nullptr);
        if (!mDecided)
            SetLogFolder(nullptr);
    }
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Null: this run writes no log.
    void Open(const char* folder, bool shared) {
        mDecided = true;
        SetLogFolder(folder, shared);
    }

private:
    bool mDecided = false;
};

bool ReadAdapterAddress(uint8_t (&address)[8]) {
    const std::vector<uint8_t> bytes = tw::platform::FirstAdapterAddress();
    if (bytes.empty())
        return false;
    memset(address, 0, sizeof address);
    memcpy(address, bytes.data(), std::min(bytes.size(), sizeof address));
    return true;
}

}  // namespace

int LoadGameStateModules(const char* assetsFolder) {
    TGameState* gameState = TGameState::Get();
    if (!gameState)
        return 0;
    // Only the asset folder itself is searched: native code never comes from user folders.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(assetsFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (TString(name.c_str()).Lowered().Find(".qmmod") >= 0 && entry.is_regular_file(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::strcmp(TString(a.c_str()).Lowered().CStr(), TString(b.c_str()).Lowered().CStr()) < 0;
    });
    int added = 0;
    for (const std::string& name : names) {
        auto module = std::make_unique<TDllGameState>();
        if (!module->Load((std::string(assetsFolder) + name).c_str()))
            continue;
        gameState->AddHandler(std::move(module));
        ++added;
    }
    return added;
}

int EngineMain(const char* givenCommandLine, int showCommand, TGameMainFunction gameMain, bool allowSeveral) {
    RunLog log;
    SetAdapterAddressSource(ReadAdapterAddress);

    const char* commandLineText = givenCommandLine ? givenCommandLine : "";
    TestHook hook;
    hook.Load(commandLineText);
    const TString commandLine = commandLineText ? commandLineText : "";

    const bool embedded = HasSwitch(commandLine, "-wnd=");
    const bool several = embedded || HasSwitch(commandLine, "--multiple") || allowSeveral;
    tw::platform::SeedRand((tw::platform::Milliseconds() * 8627u) % 104729u);

    auto shell = std::make_unique<TPlatformShell>(commandLine, showCommand, several);
    if (shell->IsAlreadyRunning())
        return 0;
    if (embedded) {
        shell->SetEmbedded(true);
        SetGlobalSetting("activex", "1");
        if (!shell->AttachHost(ReadHostWindow(commandLine))) {
            tw::platform::LogLine("EngineMain: the host window given by -wnd= does not exist");
            return -1;
        }
    }
    if (HasSwitch(commandLine, "-qeb"))
        SetQebEdition();
    if (HasSwitch(commandLine, "-tarvo"))
        SetTarvoEdition();
    if (HasSwitch(commandLine, "--axtest"))
        shell->SetAxTest(true);
    shell->SetupFolders();
    // Only a plain start with no other copy running, of any kind, starts the log afresh and
    // removes what cut-short saves left: another copy may be writing both.
    const bool tidy = !several && shell->IsOnlyCopy();
    SetStartIsOnlyCopy(tidy);
    const bool logging = !embedded || HasPqSwitch();
    log.Open(logging ? shell->GetUserFolder().CStr() : nullptr, !tidy);
    if (tidy) {
        RemoveStaleTemporaries(shell->GetUserFolder());
        RemoveStaleTemporaries(shell->GetCommonFolder());
    }
    shell->EndStart();

    // From here a termination signal ends the run as a confirmed quit does, saves written.
    tw::platform::QuitSignalScope quitSignals;
    TPlatformShell* shellView = shell.get();
    auto application = std::make_unique<TApplication>(std::move(shell));
    if (!application->CreateMainWindow()) {
        application.reset();
        return -1;
    }
    if (shellView->IsAxTest())
        shellView->SetEmbedded(true);
    application->InitSound();
    shellView->CreateRenderer();

    SetGlobalSetting(kSettingInstallKey, shellView->GetExecutableFolder());
    SetGlobalSetting("startupdir", shellView->GetStartupFolder());
    if (HasSwitch(commandLine, "--cheat"))
        SetGlobalSetting(kSettingCheatCode, ReadCheatCode(commandLine));
    ApplyCommandLineOptions(commandLine);

    TGameState* gameState = TGameState::Get();
    if (HasSwitch(commandLine, "-qeb"))
        gameState->AddHandler(std::make_unique<TQebTarvoHandler>());
    if (HasSwitch(commandLine, "-tarvo"))
        gameState->AddHandler(std::make_unique<TQebTarvoHandler>());
    if (HasPqSwitch())
        AddQebHandler();
    LoadGameStateModules(shellView->GetAssetsFolder().CStr());
    gameState->SetState("cmdline", commandLine);
    gameState->SetState("commondatadir", shellView->GetCommonFolder());

    if (gameMain)
        gameMain(application.get(), commandLine.CStr());
    StopNetworkLayer();

    hook.PostQuit(application.get());
    application.reset();
    PortalSetHostChannel(nullptr);
    return 0;
}
