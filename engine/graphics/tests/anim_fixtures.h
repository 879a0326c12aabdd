// Builders of animation files (".anm" bytes, ".xml" text) and of a sheet picture whose texels
// name their own position, for the animation and sprite tests.
#pragma once
#include "engine/graphics/tests/image_fixtures.h"
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Texel (x, y) of the test sheets: red counts the column, green the row, opaque.
uint32_t SheetColour(int x, int y);
// A sheet of that many texels; alpha of every texel `alpha`, or the column times 16 when -1.
std::vector<uint8_t> MakeSheetPng(int width, int height, int alpha = 255);

class AnmBytes {
public:
    AnmBytes& Tag(const char* tag);
    AnmBytes& U32(uint32_t value);
    AnmBytes& I32(int32_t value) { return U32(uint32_t(value)); }
    AnmBytes& F32(float value);
    AnmBytes& Str(const std::string& text);
    // Header up to and including the frame count.
    AnmBytes& Header(uint32_t version, const std::string& image, const std::string& mask, uint32_t frames);
    // One frame entry; xform empty = none.
    AnmBytes& Frame(uint32_t version, int regx, int regy, int x, int y, int w, int h, float alpha,
                    std::initializer_list<float> xform, const std::string& name,
                    std::initializer_list<std::pair<int, int>> anchors = {});
    std::vector<uint8_t> bytes;
};
