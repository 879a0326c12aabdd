// Helpers of the end-to-end tests: reading a captured 800x600 frame and counting its pixels,
// reading a whole text file, and a private copy of the game's asset tree.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The game's asset tree under `to`: folders made afresh, files linked, except `skipped`, which a
// test writes itself.
inline void MirrorAssets(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::filesystem::path& skipped) {
    std::filesystem::create_directories(to);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
        const std::filesystem::path target = to / entry.path().filename();
        if (entry.is_directory())
            MirrorAssets(entry.path(), target, skipped);
        else if (entry.path() != skipped)
            std::filesystem::create_symlink(entry.path(), target);
    }
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// An 800x600 capture as RGB bytes; empty (and a failure) when it is not one.
inline std::vector<png_byte> ReadCapture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    return pixels;
}

// Pixels of the rectangle close to the colour (each component within 40).
inline int PixelsNear(const std::vector<png_byte>& rgb, int left, int top, int right, int bottom, int r, int g, int b) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = &rgb[size_t(y * 800 + x) * 3];
            count += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
        }
    return count;
}

// Pixels of the rectangle where two frames differ by more than 24 in any component.
inline int PixelsChanged(const std::vector<png_byte>& a, const std::vector<png_byte>& b, int left, int top, int right,
                         int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const size_t i = size_t(y * 800 + x) * 3;
            count += std::abs(a[i] - b[i]) > 24 || std::abs(a[i + 1] - b[i + 1]) > 24 || std::abs(a[i + 2] - b[i + 2]) > 24;
        }
    return count;
}

// Pixels of the rectangle that are red text on black: red well above green and blue.
inline int RedPixels(const std::vector<png_byte>& rgb, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const png_byte* p = &rgb[size_t(y * 800 + x) * 3];
            count += p[0] > 96 && p[1] < 24 && p[2] < 24;
        }
    return count;
}
