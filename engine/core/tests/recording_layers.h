// Recording stand-ins for the layers above the core, and a fixture that builds the engine's
// shell and application on the headless window with them.
#pragma once
#include "engine/core/application.h"
#include "engine/core/global_settings.h"
#include "engine/core/platform_shell.h"
#include "engine/core/stand_in_layers.h"
#include "platform/window/headless/headless_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// Gives tests an engine whose renderer, window manager, font drawer and sound manager write what
// happens to them into one shared LayerRecord. RegisterRecordingLayers clears the record and
// installs factories for these layers; EngineFixture then builds the shell, renderer, application,
// window and sound in that order. A test steers the layers by setting fields such as deviceReady
// or inputBlocked, and reads calls and the counters afterwards. The record is static, so it still
// holds the destruction entries once the application is gone.
struct LayerRecord {
    std::vector<std::string> calls;
    bool fullscreen = false;
    bool fullscreenRefused = false;  // as on a desktop where nothing makes a window full screen
    bool deviceReady = true;
    int statisticsToggles = 0;
    int invalidations = 0;
    int displayServices = 0;
    float volume = 1.0f;
    // Both flags start true and are overwritten in the destructors, so a false shows that the
    // destructor ran and found no cursor thread running.
    bool cursorThreadRunningAtRendererEnd = true;
    bool cursorThreadRunningAtWindowManagerEnd = true;
    bool moviePlaying = false;
    bool inputBlocked = false;

    static LayerRecord& Get() {
        static LayerRecord record;
        return record;
    }
    void Add(const std::string& call) { calls.push_back(call); }
};

// Also false when there is no application, so a null TApplication::Get() counts as no running
// thread.
inline bool CursorThreadRunning() {
    TApplication* application = TApplication::Get();
    return application && application->GetShell()->IsCursorThreadRunning();
}

class RecordingRenderer : public TStandInRenderer {
public:
    RecordingRenderer() { LayerRecord::Get().Add("renderer created"); }
    ~RecordingRenderer() override {
        LayerRecord::Get().cursorThreadRunningAtRendererEnd = CursorThreadRunning();
        LayerRecord::Get().Add("renderer destroyed");
    }
    bool IsDeviceReady() override { return LayerRecord::Get().deviceReady; }
    void RestoreDisplay() override { LayerRecord::Get().Add("restore display"); }
    // Stores the requested mode without consulting fullscreenRefused, and logs only the size: 800
    // by 600 becomes "display 800x600".
    bool SetDisplay(int width, int height, bool fullscreen, bool) override {
        LayerRecord::Get().Add("display " + std::to_string(width) + "x" + std::to_string(height));
        LayerRecord::Get().fullscreen = fullscreen;
        return true;
    }
    bool IsFullscreen() override { return LayerRecord::Get().fullscreen; }
    bool SetFullscreen(bool on) override {
        // Only switching on can be refused, and the stored state then stays as it was; switching
        // off succeeds even with the flag set.
        if (on && LayerRecord::Get().fullscreenRefused)
            return false;
        LayerRecord::Get().fullscreen = on;
        return true;
    }
    void ToggleStatistics() override { ++LayerRecord::Get().statisticsToggles; }
    void ServiceDisplay() override { ++LayerRecord::Get().displayServices; }
};

class RecordingWindowManager : public TStandInWindowManager {
public:
    RecordingWindowManager() { LayerRecord::Get().Add("window manager created"); }
    ~RecordingWindowManager() override {
        LayerRecord::Get().cursorThreadRunningAtWindowManagerEnd = CursorThreadRunning();
        LayerRecord::Get().Add("window manager destroyed");
    }
    // The entry is added before the base class runs, so it precedes anything recorded during the
    // base call.
    void InstallScript() override {
        LayerRecord::Get().Add("script installed");
        TStandInWindowManager::InstallScript();
    }
    void Invalidate() override { ++LayerRecord::Get().invalidations; }
    bool IsMoviePlaying() override { return LayerRecord::Get().moviePlaying; }
    bool IsInputBlocked() override { return LayerRecord::Get().inputBlocked; }
};

class RecordingFontDrawer : public TStandInFontDrawer {
public:
    ~RecordingFontDrawer() override { LayerRecord::Get().Add("font drawer destroyed"); }
    void ProbeDevice() override { LayerRecord::Get().Add("font drawer probed"); }
};

class RecordingSoundManager : public TStandInSoundManager {
public:
    ~RecordingSoundManager() override { LayerRecord::Get().Add("sound manager destroyed"); }
    bool Init() override {
        LayerRecord::Get().Add("sound started");
        return true;
    }
    void SetActive(bool active) override { LayerRecord::Get().Add(active ? "sound resumed" : "sound paused"); }
    float GetMasterVolume() override { return LayerRecord::Get().volume; }
    void SetMasterVolume(float volume) override { LayerRecord::Get().volume = volume; }
};

inline void RegisterRecordingLayers() {
    // Assigning a fresh record drops the previous test's calls and settings. It has to come before
    // any layer is built, because the renderer and window manager constructors already add
    // entries.
    LayerRecord::Get() = LayerRecord();
    TEngineLayers layers;
    layers.renderer = [] { return std::make_unique<RecordingRenderer>(); };
    layers.windowManager = [] { return std::make_unique<RecordingWindowManager>(); };
    layers.fontDrawer = [] { return std::make_unique<RecordingFontDrawer>(); };
    layers.soundManager = [] { return std::make_unique<RecordingSoundManager>(); };
    layers.stopNetwork = [] { LayerRecord::Get().Add("network stopped"); };
    SetEngineLayers(layers);
}

// The engine's shell and application on the headless window, with recording layers.
class EngineFixture : public testing::Test {
protected:
    // The layers must be registered before CreateRenderer, and the window must exist before
    // mWindow is looked up. Settings a test makes in its own body come too late to affect this
    // start-up.
    void SetUp() override {
        setenv("TW_PLATFORM", "headless", 1);
        unsetenv("TW_INPUT_SCRIPT");
        RegisterRecordingLayers();
        auto shell = std::make_unique<TPlatformShell>("", 1, true);
        shell->CreateRenderer();
        // The application takes ownership of the shell here, so the local pointer is null
        // afterwards and the shell is reached through GetShell.
        mApplication = std::make_unique<TApplication>(std::move(shell));
        ASSERT_TRUE(mApplication->CreateMainWindow());
        mApplication->InitSound();
        // The cast gives null if the shell made another kind of window, and the assertion then
        // stops the test before its body runs.
        mWindow = dynamic_cast<tw::platform::HeadlessWindow*>(mApplication->GetShell()->GetWindow());
        ASSERT_NE(mWindow, nullptr);
    }
    void TearDown() override {
        // The application goes first, while the recording layers are still registered; resetting
        // is harmless if SetUp failed before creating it.
        mApplication.reset();
        SetEngineLayers(TEngineLayers());
    }

    TPlatformShell* Shell() { return mApplication->GetShell(); }
    TEvent Next() {
        TEvent event;
        Shell()->GetNextEvent(&event);
        return event;
    }

    std::unique_ptr<TApplication> mApplication;
    // Borrowed from the shell, so it must not be used once mApplication is reset.
    tw::platform::HeadlessWindow* mWindow = nullptr;
};
