// A built shop world drawn on the headless display with the committed art: the frame as the play
// window draws it, pixel patches to tell frames apart, and a preview written for a look.
#pragma once
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/tests/built_world.h"
#include "game/core/tests/preview_png.h"

#include <cstdint>
#include <string>
#include <vector>

// The committed assets/ folder, loaded through the engine's loaders as the game does, while it lives.
struct CommittedAssets {
    CommittedAssets() {
        RegisterEngineAssetLoaders();
        const std::string assets = std::string(TW_SOURCE_DIR) + "/assets";
        SetAssetFolder(assets.c_str());
        ScanAssetFolder(TString(assets.c_str()), "");
    }
    ~CommittedAssets() {
        for (const char* const* extension = kEngineAssetExtensions; *extension; ++extension)
            RegisterAssetLoader(*extension, nullptr);
    }
};

class DrawnWorldTest : public BuiltWorldTest {
protected:
    void Frame() {
        ASSERT_TRUE(DrawOverBlack([&] { mWorld->Draw(); }));
    }
    // The frame's pixels around a screen point, to tell two frames apart there.
    std::vector<uint32_t> Patch(const TVec2& at, int half) {
        std::vector<uint32_t> pixels;
        for (int y = int(at.y) - half; y <= int(at.y) + half; ++y)
            for (int x = int(at.x) - half; x <= int(at.x) + half; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // The frame as build/previews/<file>.
    void WritePreview(const std::string& file) {
        EXPECT_TRUE(WritePreviewPng(file, 800, 600, [this](int x, int y) { return Pixel(x, y); }));
    }
};
