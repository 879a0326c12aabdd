// Fonts made by the tests (box glyphs with known edges and advances) and a fixture with a font
// layer, the graphics test folders and, when a test opens it, the software display.
#pragma once
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/font_layer.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TestGlyph {
    uint32_t code = 0;
    int left = 0, right = 0, top = 0, bottom = 0, advance = 0;  // glyph units
    std::vector<uint8_t> outline;
};

void PutS16(std::vector<uint8_t>& out, int value);
// A filled rectangle, in glyph units; `hole` adds a second rectangle inside it on the same layer.
std::vector<uint8_t> RectOutline(int left, int top, int right, int bottom);
std::vector<uint8_t> RingOutline(int left, int top, int right, int bottom, int inset);
std::vector<uint8_t> BuildFontImage(std::vector<TestGlyph> glyphs);

// The box font. Font units (glyph units / 128): "W" reaches 64 above the baseline and "g" 16
// below, so ascent + descent = 80 and a run of size 25 has the scale 1 quarter pixel per font
// unit (line box 25 pixels, baseline 79 quarter pixels below the top). Letters and digits are
// boxes from x 0 to 40 with advance 40 (10 pixels at size 25); the blank advances 20; "_" reaches
// 40 below the baseline (it does not count for the descent); "^" reaches 120 above it. "<", ">"
// and the backslash are boxes too; nothing else is in the font.
std::vector<uint8_t> BoxFontImage();
constexpr float kBoxFontUnit = 128.0f;

class TextTest : public GraphicsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a font under the asset folder, where the cache looks for it.
    void WriteFont(const std::string& name, const std::vector<uint8_t>& image);

    std::unique_ptr<TFontLayer> mLayer;
};
