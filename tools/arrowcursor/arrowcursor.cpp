// Draws the engine's built-in arrow cursor (32 x 32, 32-bit with alpha) and writes it as a C++
// source holding the PNG bytes: arrowcursor engine/core/system_cursor_image.cpp
#include "platform/display/png_writer.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 32;

// The arrow's outline in pixels, tip just above (0, 0): the usual pointer with a tail to the lower right.
const double kOutline[][2] = {{0, -0.3}, {0, 19}, {4.6, 14.8}, {7.8, 22}, {11, 20.6}, {7.9, 13.8}, {13.6, 13.8}};
constexpr int kCorners = sizeof kOutline / sizeof kOutline[0];

bool Inside(double x, double y) {
    bool inside = false;
    for (int i = 0, j = kCorners - 1; i < kCorners; j = i++) {
        const double xi = kOutline[i][0], yi = kOutline[i][1], xj = kOutline[j][0], yj = kOutline[j][1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Pixel (x, y) belongs to the arrow when its centre lies inside the outline (or on its left or top
// edge, so the tip and the left side are covered).
bool Covered(int x, int y) {
    return x >= 0 && y >= 0 && x < kSide && y < kSide && (Inside(x + 0.5, y + 0.5) || Inside(x + 0.01, y + 0.01));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: arrowcursor OUTPUT.cpp\n");
        return 2;
    }
    // White inside, a black border one pixel wide, transparent around it. RGBA rows. The cursor is
    // drawn through the display's colour key, so the surround is magenta as well as clear.
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (!Covered(x, y)) {
                uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
                p[0] = p[2] = 255;
                continue;
            }
            const bool border = !Covered(x - 1, y) || !Covered(x + 1, y) || !Covered(x, y - 1) || !Covered(x, y + 1);
            uint8_t* p = &pixels[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = p[1] = p[2] = border ? 0 : 255;
            p[3] = 255;
        }

    using namespace tw::platform;
    std::vector<uint8_t> encoded;
    const PngLayout layout{kSide, kSide, true, PngPacking::kSmallest};
    if (!EncodePng(layout, PackedRows(pixels.data(), layout), encoded)) {
        std::fprintf(stderr, "arrowcursor: PNG encoding failed\n");
        return 1;
    }

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "arrowcursor: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "// The built-in arrow cursor as PNG bytes; made by tools/arrowcursor, do not edit.\n");
    std::fprintf(out, "#include \"engine/core/system_cursor_image.h\"\n\n");
    std::fprintf(out, "const unsigned char kSystemCursorPng[] = {");
    for (size_t i = 0; i < encoded.size(); ++i)
        std::fprintf(out, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", encoded[i]);
    std::fprintf(out, "\n};\n\nconst int kSystemCursorPngSize = %zu;\n", encoded.size());
    return std::fclose(out) == 0 ? 0 : 1;
}
