// The engine's entry: start-up and teardown order, a second instance, folders and the test hook.
#include "engine/core/engine_main.h"
#include "engine/core/game_state.h"
#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "platform/instance/front_request.h"
#include "platform/instance/instance_lock.h"
#include "platform/tests/headless_sandbox.h"
#include "recording_layers.h"
#include "test_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs EngineMain against a sandbox folder and layers that record their calls. The engine keeps
// its layers and settings in globals, so both are reset around each test; "entrytest" as the game
// name also names the user folder and the instance lock checked below.
class EngineEntry : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTestFolder();
        UseHeadlessSandbox(mFolder);
        RegisterRecordingLayers();
        ClearGlobalSettings();
        SetGlobalSetting("gamename", "entrytest");
    }
    void TearDown() override {
        SetEngineLayers(TEngineLayers());
        ClearGlobalSettings();
    }
    std::string mFolder;
};

// The game main has no parameter for a list, so each test points this at its own local vector
// before it calls EngineMain.
std::vector<std::string>* gGameMainCalls = nullptr;

// Stands in for the game. A run adds exactly four entries: the command line, the cheat code, the
// color setting and the "cmdline" game state. Tests rely on that count and on the positions, such
// as calls[2] for the color.
void RecordingGameMain(TApplication* application, const char* commandLine) {
    LayerRecord::Get().Add("game main");
    gGameMainCalls->push_back(commandLine);
    gGameMainCalls->push_back(GetGlobalSetting("cheatcode", "(none)").CStr());
    gGameMainCalls->push_back(GetGlobalSetting("color", "(none)").CStr());
    gGameMainCalls->push_back(TGameState::Get()->GetState("cmdline").CStr());
    application->SetDisplayMode(800, 600, false);
    TEvent event;
    // Asks to quit first, then takes events until the quit event arrives, so the function returns
    // only after the request has passed through the event queue.
    application->Quit(0);
    // The event is fetched before its code is tested, since nothing has filled it on the first
    // round.
    do
        application->GetNextEvent(&event);
    while (event.code != kEventQuit);
}

}  // namespace

TEST_F(EngineEntry, StartsUpAndTearsDownInOrder) {
    std::vector<std::string> calls;
    gGameMainCalls = &calls;
    const int code = EngineMain("--cheat CODE options=color=red -x", 1, RecordingGameMain, false);
    EXPECT_EQ(code, 0);
    const std::vector<std::string> expected = {
        "window manager created", "script installed", "sound started", "renderer created", "game main",
        "display 800x600", "font drawer probed", "network stopped",
        // teardown: the cursor thread is gone before any of these
        "window manager destroyed", "sound manager destroyed", "font drawer destroyed", "renderer destroyed"};
    // Compares the whole list, so an extra, missing or reordered call fails the test.
    EXPECT_EQ(LayerRecord::Get().calls, expected);
    EXPECT_FALSE(LayerRecord::Get().cursorThreadRunningAtWindowManagerEnd);
    EXPECT_FALSE(LayerRecord::Get().cursorThreadRunningAtRendererEnd);
    // The switch and the option had already become settings when the game ran, and both the
    // argument and the game state carry the unchanged line.
    EXPECT_EQ(calls, (std::vector<std::string>{"--cheat CODE options=color=red -x", "CODE", "red",
                                               "--cheat CODE options=color=red -x"}));
    // Neither the application nor the game state may outlive EngineMain.
    EXPECT_EQ(TApplication::Get(), nullptr);
    EXPECT_EQ(TGameState::Get(), nullptr);

    // The log lives in the per-game user folder.
    const std::string log = mFolder + "/data/Quillbrook/entrytest/logfile.txt";
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("entrytest, version "), std::string::npos) << log;
}

// A second start asks the copy holding the lock to come to the front and ends with 0 before its
// game runs; with nobody listening (the first copy ending) it ends the same, saying only that the
// game runs. "--multiple" lifts the rule and asks nothing.
TEST_F(EngineEntry, SecondInstanceAsksTheFirstToTheFrontAndExitsWithoutRunningTheGame) {
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "the first copy listens" : "the first copy is ending");
        SetGlobalSetting("gamename", "entrytest");  // a run's end clears the settings
        // Plays the running copy inside this process. It is declared in the loop body, so the lock
        // is given up at the end of each round and the next round can take it again.
        tw::platform::InstanceLock first;
        ASSERT_EQ(first.Acquire("entrytest"), tw::platform::InstanceLock::Result::Acquired);
        tw::platform::FrontRequestListener requests;
        if (listening) {
            ASSERT_TRUE(requests.Listen("entrytest"));
        }
        std::vector<std::string> calls;
        gGameMainCalls = &calls;
        // Capturing covers only this one run, so the text cannot come from the "--multiple" run
        // below.
        testing::internal::CaptureStderr();
        EXPECT_EQ(EngineMain("", 1, RecordingGameMain, false), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("entrytest is already running"), std::string::npos) << said;
        // Checks both directions: the sentence must appear when the first copy listens and must be
        // absent when it does not.
        EXPECT_EQ(said.find("asked to come to the front") != std::string::npos, listening) << said;
        // Taking the request also clears it, which is why the last check of the round can expect
        // none.
        EXPECT_EQ(requests.TakeRequest(), listening);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(EngineMain("--multiple", 1, RecordingGameMain, false), 0);
        // Four entries are one complete run of the game, so the earlier refused start added
        // nothing.
        EXPECT_EQ(calls.size(), 4u);
        EXPECT_FALSE(requests.TakeRequest());
    }
}

// A window switch with handle 0 ends the start with -1 before the game main is reached.
TEST_F(EngineEntry, MissingHostWindowEndsWithMinusOne) {
    std::vector<std::string> calls;
    gGameMainCalls = &calls;
    EXPECT_EQ(EngineMain("-wnd=0", 1, RecordingGameMain, false), -1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EngineEntry, ModulesComeOnlyFromTheAssetFolder) {
    RegisterRecordingLayers();
    // The shell and application are built by hand instead of through EngineMain, so that
    // LoadGameStateModules can be called directly with a chosen folder.
    auto shell = std::make_unique<TPlatformShell>("", 1, true);
    shell->SetupFolders();
    // Copied before the shell is moved into the application, after which the local pointer is
    // empty.
    const std::string user = shell->GetUserFolder().CStr();
    TApplication application(std::move(shell));
    const std::string assets = mFolder + "/assets/";
    std::filesystem::create_directories(assets);

    // A module in the user folder is never loaded, nor one that is not a file.
    std::filesystem::copy_file(TW_TEST_MODULE, user + "/evil.qmmod");
    // A folder whose name looks like a module, to show that the name alone is not enough.
    std::filesystem::create_directories(assets + "folder.qmmod");
    EXPECT_EQ(LoadGameStateModules(assets.c_str()), 0);
    std::filesystem::copy_file(TW_TEST_MODULE, assets + "recorder.qmmod.old");  // the name only has to contain it
    // The result counts the modules loaded: only the regular file in the asset folder, which then
    // adds the single handler checked below.
    EXPECT_EQ(LoadGameStateModules(assets.c_str()), 1);
    EXPECT_EQ(TGameState::Get()->GetHandlerCount(), 1u);
}

TEST_F(EngineEntry, SettingsFileIsReadFromTheFolderGivenByTheSwitch) {
    const std::string work = mFolder + "/work dir";
    std::filesystem::create_directories(work + "/assets");
    std::ofstream(work + "/assets/settings.xml") << "<?xml version=\"1.0\"?>\n<settings><color>blue</color>"
                                                    "<publisher>Other</publisher></settings>\n";
    std::vector<std::string> calls;
    gGameMainCalls = &calls;
    // The folder name contains a space, hence the quotes. The options set only "size", so the
    // "blue" found below must come from the settings file in the switched folder.
    EXPECT_EQ(EngineMain(("options=size=2 -wd=\"" + work + "\"").c_str(), 1, RecordingGameMain, false), 0);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2], "blue");
}

namespace {

// Set by the test before the run, like gGameMainCalls.
std::vector<std::string>* gAssetsSeen = nullptr;

// Looks the files up while the engine is running, then goes on as the usual game main. A missing
// file adds "-", so the position still tells which name was meant.
void AssetCheckingGameMain(TApplication* application, const char* commandLine) {
    for (const char* name : {"marker.txt", "hidden.txt"})
        gAssetsSeen->push_back(FileExists(name) ? name : "-");
    RecordingGameMain(application, commandLine);
}

// A file that cannot be opened gives an empty string, so a search for a message in it fails the
// test.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(EngineEntry, AssetTreeAndHiddenListFollowTheSwitchedFolder) {
    const std::string work = mFolder + "/work";
    std::filesystem::create_directories(work + "/assets");
    std::ofstream(work + "/assets/marker.txt") << "m";
    std::ofstream(work + "/assets/hidden.txt") << "h";
    // The list lies in the switched folder itself, beside "assets", and names a file that does
    // exist there.
    std::ofstream(work + "/final.txt") << "hidden.txt\n";
    std::vector<std::string> calls, seen;
    gGameMainCalls = &calls;
    gAssetsSeen = &seen;
    EXPECT_EQ(EngineMain(("-wd=\"" + work + "\"").c_str(), 1, AssetCheckingGameMain, false), 0);
    // The marker is found through the switched asset tree; the other file is on disk but counts as
    // absent because the list names it.
    EXPECT_EQ(seen, (std::vector<std::string>{"marker.txt", "-"}));
    const std::string log = ReadText(mFolder + "/data/Quillbrook/entrytest/logfile.txt");
    EXPECT_NE(log.find("Switching current directory to: " + work), std::string::npos) << log;
}

TEST_F(EngineEntry, FailedFolderSwitchReachesTheLog) {
    std::vector<std::string> calls;
    gGameMainCalls = &calls;
    const std::string missing = mFolder + "/no such folder";
    // The folder is never created. A failed switch does not end the run: the game still runs and
    // the code is 0.
    EXPECT_EQ(EngineMain(("-wd=\"" + missing + "\"").c_str(), 1, RecordingGameMain, false), 0);
    const std::string log = ReadText(mFolder + "/data/Quillbrook/entrytest/logfile.txt");
    EXPECT_NE(log.find("Switching current directory to: " + missing), std::string::npos) << log;
    // The log holds both the announcement of the switch and its failure, so the first line alone
    // does not prove that the folder changed.
    EXPECT_NE(log.find("TPlatformShell::SetupFolders: cannot switch to " + missing), std::string::npos) << log;
}

namespace {

// A host window that keeps what it is sent.
class RecordingHost : public tw::platform::HostChannel {
public:
    // Borrows the log, which must outlive the channel that the engine owns during the run.
    explicit RecordingHost(std::vector<std::string>* log) : mLog(log) {}
    bool IsAlive() const override { return true; }
    // Stores a message as "code:first:second" and reports it as delivered.
    bool Post(uint32_t code, uint32_t first, uint32_t second) override {
        mLog->push_back(std::to_string(code) + ":" + std::to_string(first) + ":" + std::to_string(second));
        return true;
    }
    bool GetClientSize(int&, int&) const override { return false; }

private:
    std::vector<std::string>* mLog;
};

}  // namespace

TEST_F(EngineEntry, TestHookReplacesTheCommandLineAndGetsTheQuit) {
    std::vector<std::string> hostLog;
    std::vector<uint64_t> opened;
    // The factory captures the test's locals by reference and is kept globally, so it has to be
    // cleared before the test ends.
    tw::platform::SetHostChannelFactory([&](uint64_t handle) {
        opened.push_back(handle);
        return std::make_unique<RecordingHost>(&hostLog);
    });
    // Environment variables belong to the whole process; they are unset right after the run so
    // that later tests start without the hook.
    setenv("TW_TEST_HOOK_COMMAND_LINE", "options=hooked=yes", 1);
    // The window handle is read as hexadecimal: "5a" is 0x5a, or 90.
    setenv("TW_TEST_HOOK_WINDOW", "5a", 1);
    std::vector<std::string> calls;
    gGameMainCalls = &calls;
    EXPECT_EQ(EngineMain("options=hooked=no", 1, RecordingGameMain, false), 0);
    unsetenv("TW_TEST_HOOK_COMMAND_LINE");
    unsetenv("TW_TEST_HOOK_WINDOW");
    tw::platform::SetHostChannelFactory(nullptr);
    ASSERT_FALSE(calls.empty());
    // The hook's line replaces the one passed to EngineMain entirely; nothing of "hooked=no" is
    // left.
    EXPECT_EQ(calls[0], "options=hooked=yes");
    EXPECT_EQ(opened, std::vector<uint64_t>{0x5a});
    // The host gets exactly one message in the whole run, the quit with both values 0.
    EXPECT_EQ(hostLog, std::vector<std::string>{std::to_string(tw::platform::kHostQuit) + ":0:0"});
}
