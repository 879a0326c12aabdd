// A running headless application with the renderer, the window manager and the text layer over the script
// host tests' temporary asset tree: the window tests that need the whole engine start here.
#pragma once
#include "engine/core/application.h"
#include "engine/core/engine_layers.h"
#include "engine/core/path_map.h"
#include "engine/core/platform_shell.h"
#include "engine/graphics/graphics_link.h"
#include "engine/script/tests/script_host_fixture.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/window_manager.h"

#include <cstdlib>
#include <memory>
#include <string>

class UiApplicationTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        setenv("TW_PLATFORM", "headless", 1);
        unsetenv("TW_INPUT_SCRIPT");
        TEngineLayers layers;
        layers.renderer = MakeGraphicsLink;
        layers.windowManager = [] { return std::make_unique<TWindowManager>(); };
        RegisterTextLayer(layers);
        SetEngineLayers(layers);
        auto shell = std::make_unique<TPlatformShell>("", 1, true);
        mApplication = std::make_unique<TApplication>(std::move(shell));
        ASSERT_TRUE(mApplication->CreateMainWindow());
        mApplication->SetDisplayMode(800, 600, false);
        SetAssetFolder((mRoot + "/assets").c_str());  // the shell pointed it beside the executable
        BuildAssetNameMap();
        mManager = TWindowManager::Get();
        ASSERT_NE(mManager, nullptr);
        mManager->SetTimeSource(&Now);
    }
    void TearDown() override {
        mApplication.reset();
        SetEngineLayers(TEngineLayers());
        ScriptHostTest::TearDown();
    }
    void Run(const std::string& text) { mManager->GetScript()->DoLuaString(text.c_str()); }

    std::unique_ptr<TApplication> mApplication;
    TWindowManager* mManager = nullptr;
};
