// The PNG writer's bytes decode to the rows they were given, in every packing, RGB and RGBA.
#include "platform/display/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace {

using namespace tw::platform;

// The encoded picture's pixels as RGBA bytes (alpha 255 where it has none).
std::vector<uint8_t> DecodeRgba(const std::vector<uint8_t>& bytes, png_uint_32* width, png_uint_32* height) {
    // The simplified libpng API wants the struct zeroed and its version filled in before the first
    // call, otherwise the read is refused.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    // The format is set between the two read steps: libpng then converts RGB pictures to RGBA with
    // alpha 255, and PNG_IMAGE_SIZE counts four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    *width = image.width;
    *height = image.height;
    return pixels;
}

TEST(PngWriter, EncodedRowsDecodeAsGivenInEveryPacking) {
    constexpr int kWidth = 5, kHeight = 3;
    for (bool alpha : {false, true})
        for (PngPacking packing : {PngPacking::kDefault, PngPacking::kFast, PngPacking::kSmallest}) {
            const PngLayout layout{kWidth, kHeight, alpha, packing};
            const int channels = alpha ? 4 : 3;
            std::vector<uint8_t> pixels(size_t(kWidth * kHeight * channels));
            // The 37 step wraps modulo 256 without repeating within the at most 60 bytes, so a
            // swapped row, pixel or channel shows up as a mismatch.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t(i * 37 + 11);
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(EncodePng(layout, PackedRows(pixels.data(), layout), bytes));
            // The sizes start at zero because DecodeRgba sets them only on success; a failed
            // decode then stops at the width check, before the empty vector is indexed.
            png_uint_32 width = 0, height = 0;
            const std::vector<uint8_t> rgba = DecodeRgba(bytes, &width, &height);
            ASSERT_EQ(width, png_uint_32(kWidth));
            ASSERT_EQ(height, png_uint_32(kHeight));
            for (int p = 0; p < kWidth * kHeight; ++p)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(rgba[size_t(p * 4 + c)], c < channels ? pixels[size_t(p * channels + c)] : 255)
                        << "alpha " << alpha << ", packing " << int(packing) << ", pixel " << p << ", channel " << c;
        }
}

TEST(PngWriter, AnEmptyPictureOrAnUnwritableFileIsRefused) {
    // The vector starts filled so that the check below proves a refused encode empties it.
    std::vector<uint8_t> bytes{1, 2, 3};
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(EncodePng(PngLayout{0, 4, true}, PackedRows(pixel, PngLayout{0, 4, true}), bytes));
    EXPECT_TRUE(bytes.empty());
    const PngLayout one{1, 1, true};
    EXPECT_FALSE(WritePngFile("/nonexistent-folder/picture.png", one, PackedRows(pixel, one)));
}

}  // namespace
