// Builders of animation files and sheet pictures.
#include "engine/graphics/tests/anim_fixtures.h"
#include <cstring>

// Packs test data into bytes: a PNG sheet whose colours tell a texel's position, and animation
// files put together by chained calls. A sound file needs as many Frame entries as the count given
// to Header, with the same version in both. Texel (1, 2) has red 24 and green 80, giving
// 0xFF185040; red repeats after 16 columns and green after 8 rows.
uint32_t SheetColour(int x, int y) {
    return 0xFF000000u | uint32_t((x * 16 + 8) & 0xFF) << 16 | uint32_t((y * 32 + 16) & 0xFF) << 8 | 0x40u;
}

std::vector<uint8_t> MakeSheetPng(int width, int height, int alpha) {
    PngFixture f;
    f.width = width;
    f.height = height;
    f.colourType = 6;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = SheetColour(x, y);
            f.samples.push_back(uint8_t(c >> 16));
            f.samples.push_back(uint8_t(c >> 8));
            f.samples.push_back(uint8_t(c));
            // A negative alpha gives column 3 an alpha of 48; the byte wraps to 0 at column 16.
            f.samples.push_back(uint8_t(alpha < 0 ? x * 16 : alpha));
        }
    return MakePng(f);
}

AnmBytes& AnmBytes::Tag(const char* tag) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(tag[i]));
    return *this;
}

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
AnmBytes& AnmBytes::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

AnmBytes& AnmBytes::F32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

// The length comes first and there is no terminator, so "seq" takes 7 bytes.
AnmBytes& AnmBytes::Str(const std::string& text) {
    U32(uint32_t(text.size()));
    for (char c : text)
        bytes.push_back(uint8_t(c));
    return *this;
}

AnmBytes& AnmBytes::Header(uint32_t version, const std::string& image, const std::string& mask, uint32_t frames) {
    Tag("ANIM").U32(0).U32(version).Str("seq").Str("src");
    Tag("IMGN").I32(3).I32(4).I32(64).I32(32);
    if (version == 1)
        F32(1).F32(2).F32(3).F32(4);
    Str(image).Str(mask);
    return Tag("FRMS").U32(frames);
}

AnmBytes& AnmBytes::Frame(uint32_t version, int regx, int regy, int x, int y, int w, int h, float alpha,
                          std::initializer_list<float> xform, const std::string& name,
                          std::initializer_list<std::pair<int, int>> anchors) {
    I32(regx).I32(regy).I32(x).I32(y).I32(w).I32(h);
    if (version >= 2)
        F32(alpha);
    if (xform.size() == 0) {
        // An entry without a transform still carries six floats; -10000000 in the first marks it
        // as absent.
        F32(-10000000.0f);
        for (int i = 0; i < 5; ++i)
            F32(0);
    } else {
        for (float f : xform)
            F32(f);
    }
    Str(name).U32(uint32_t(anchors.size()));
    int index = 0;
    for (const auto& a : anchors)
        I32(a.first).I32(a.second).Str("anchor" + std::to_string(index++));
    return *this;
}
