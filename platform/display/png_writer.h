// 8-bit RGB or RGBA pictures encoded as PNG, to a file or to bytes in memory; the rows come one
// at a time from the caller, so a picture in another layout needs no full copy.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw::platform {

enum class PngPacking {
    kDefault,   // libpng's own filter search and compression
    kFast,      // no filtering, compression level 1: for frames written while the program runs
    kSmallest,  // compression level 9: for bytes built into the program
};

struct PngLayout {
    int width = 0;
    int height = 0;
    bool alpha = false;  // RGBA rows; RGB without
    PngPacking packing = PngPacking::kDefault;
};

// Fills row y, width * 3 (RGB) or width * 4 (RGBA) bytes, top row first.
using PngRowSource = std::function<void(int y, uint8_t* row)>;

// Reads each row from tightly packed pixels.
PngRowSource PackedRows(const uint8_t* pixels, const PngLayout& layout);

// False for an empty picture, a file that cannot be written or a failed encoding.
bool WritePngFile(const std::string& path, const PngLayout& layout, const PngRowSource& rows);
bool EncodePng(const PngLayout& layout, const PngRowSource& rows, std::vector<uint8_t>& out);

}  // namespace tw::platform
