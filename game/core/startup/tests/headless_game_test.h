// The fixture of tests that run the real game inside the engine entry on the headless back end,
// with the committed data and a folder of their own for the player's data.
#pragma once
#include "engine/core/application.h"
#include "engine/core/command_line.h"
#include "engine/core/engine_layers.h"
#include "engine/core/engine_main.h"
#include "engine/core/global_settings.h"
#include "game/core/game_settings.h"
#include "game/core/startup/game_main.h"
#include "platform/tests/headless_sandbox.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

class HeadlessGameTest : public testing::Test {
protected:
    explicit HeadlessGameTest(const char* folderName) : mFolderName(folderName) {}

    void SetUp() override {
        mFolder = MakeTempFolder(mFolderName);
        mOldFolder = std::filesystem::current_path();
        UseHeadlessSandbox(mFolder);
    }
    void TearDown() override {
        std::filesystem::current_path(mOldFolder);
        ClearGlobalSettings();
        SetEngineLayers(TEngineLayers());
        Inside() = nullptr;
    }

    // Runs the engine with the game's settings and layers; `inside` runs once the engine is up.
    // Answers the engine's exit status.
    static int RunEngine(const std::function<void(TApplication*)>& inside) {
        ClearGlobalSettings();
        SetGameSettings();
        RegisterGameLayers();
        Inside() = inside;
        // As the game's own entry joins its arguments: the folder may hold spaces.
        const char* const arguments[] = {"furrowdale", "-wd=" TW_SOURCE_DIR};
        return EngineMain(JoinArguments(2, arguments).CStr(), 1, InsideTheEngine, false);
    }

    std::string mFolder;
    std::filesystem::path mOldFolder;

private:
    static std::function<void(TApplication*)>& Inside() {
        static std::function<void(TApplication*)> inside;
        return inside;
    }
    static void InsideTheEngine(TApplication* application, const char*) { Inside()(application); }

    const char* mFolderName;
};
