// A built shop world drawn on the headless display with the committed art: the frame as the play
// window draws it, pixel patches to tell frames apart, and a preview written for a look.
#pragma once
#include "engine/core/path_map.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/asset_loaders.h"
#include "game/core/tests/built_world.h"

#include <png.h>

#include <cstdint>
#include <filesystem>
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
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        ASSERT_TRUE(Facade().Begin2d());
        mWorld->Draw();
        Facade().End2d();
        Facade().EndDraw(true);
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
        std::vector<uint8_t> rgba(size_t(800 * 600 * 4));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const uint32_t argb = Pixel(x, y);
                uint8_t* p = &rgba[size_t(y * 800 + x) * 4];
                p[0] = uint8_t(argb >> 16), p[1] = uint8_t(argb >> 8), p[2] = uint8_t(argb), p[3] = 255;
            }
        const std::string folder = std::string(TW_SOURCE_DIR) + "/build/previews";
        std::filesystem::create_directories(folder);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 800;
        image.height = 600;
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, (folder + "/" + file).c_str(), 0, rgba.data(), 0, nullptr));
    }
};
