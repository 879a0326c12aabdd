// A test's frame written as build/previews/<file> for a developer to look at.
#pragma once
#include "platform/display/png_writer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// argb(x, y) gives each pixel as 0xAARRGGBB; the alpha is dropped (frames are opaque).
inline bool WritePreviewPng(const std::string& file, int width, int height,
                            const std::function<uint32_t(int x, int y)>& argb) {
    const std::string folder = std::string(TW_SOURCE_DIR) + "/build/previews";
    std::filesystem::create_directories(folder);
    tw::platform::PngLayout layout;
    layout.width = width;
    layout.height = height;
    // Previews are looked at, not kept: the fast packing spares every test that writes them.
    layout.packing = tw::platform::PngPacking::kFast;
    return tw::platform::WritePngFile(folder + "/" + file, layout, [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = argb(x, y);
            row[x * 3 + 0] = uint8_t(pixel >> 16);
            row[x * 3 + 1] = uint8_t(pixel >> 8);
            row[x * 3 + 2] = uint8_t(pixel);
        }
    });
}
