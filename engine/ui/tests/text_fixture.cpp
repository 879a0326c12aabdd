// Test fonts and the text fixture.
#include "engine/ui/tests/text_fixture.h"
#include "engine/core/global_settings.h"
#include "engine/core/path_map.h"

#include <algorithm>

// Builds vector font images in memory and stores them where fonts are looked up by name. Outline
// bytes go into TestGlyph entries, BuildFontImage lays these out as header, records and outlines,
// and WriteFont saves the result and scans the folder again. Numbers are written low byte first in
// two's complement: -6144 becomes the bytes 00 E8, and a value outside 16 bits wraps.
void PutS16(std::vector<uint8_t>& out, int value) {
    const uint16_t u = uint16_t(int16_t(value));
    out.push_back(uint8_t(u));
    out.push_back(uint8_t(u >> 8));
}

namespace {

// The fifth corner repeats the first, so the contour is closed; one rectangle takes 5 * 5 = 25
// bytes.
void Rect(std::vector<uint8_t>& out, int left, int top, int right, int bottom) {
    const int corners[5][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    for (int i = 0; i < 5; ++i) {
        out.push_back(i == 0 ? kOutlineMove : kOutlineLine);
        PutS16(out, corners[i][0]);
        PutS16(out, corners[i][1]);
    }
}

// Takes font units and stores glyph units, 128 to one: a top of -48 becomes -6144, negative being
// above the baseline.
TestGlyph Box(uint32_t code, int top, int bottom, int advance = 40) {
    const int u = int(kBoxFontUnit);
    return {code, 0, advance * u, top * u, bottom * u, advance * u, RectOutline(0, top * u, advance * u, bottom * u)};
}

}  // namespace

std::vector<uint8_t> RectOutline(int left, int top, int right, int bottom) {
    std::vector<uint8_t> out = {kOutlineLeftStyle, 1};
    Rect(out, left, top, right, bottom);
    out.push_back(kOutlineEnd);
    return out;
}

std::vector<uint8_t> RingOutline(int left, int top, int right, int bottom, int inset) {
    std::vector<uint8_t> out = {kOutlineLeftStyle, 1};
    Rect(out, left, top, right, bottom);
    Rect(out, left + inset, top + inset, right - inset, bottom - inset);
    out.push_back(kOutlineEnd);
    return out;
}

std::vector<uint8_t> BuildFontImage(std::vector<TestGlyph> glyphs) {
    // TVecFont::Load refuses records that are not in ascending code order; sorting here lets
    // callers list glyphs in any order.
    std::sort(glyphs.begin(), glyphs.end(), [](const TestGlyph& a, const TestGlyph& b) { return a.code < b.code; });
    std::vector<uint8_t> out = {'M', 'V', 'C', '4', uint8_t(glyphs.size()), uint8_t(glyphs.size() >> 8), 0, 0,
                                0,   0,   0,   0};
    // Offsets count from the start of the file: with the box font's 68 glyphs the first outline is
    // at 12 + 68 * 18 = 1236.
    size_t offset = out.size() + glyphs.size() * kVecFontRecordSize;
    for (const TestGlyph& g : glyphs) {
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t(g.code >> (8 * b)));
        for (int v : {g.left, g.right, g.top, g.bottom, g.advance})
            PutS16(out, v);
        for (int b = 0; b < 4; ++b)
            out.push_back(uint8_t(offset >> (8 * b)));
        offset += g.outline.size();
    }
    // Must follow the record order, since each offset is the sum of the sizes before it.
    for (const TestGlyph& g : glyphs)
        out.insert(out.end(), g.outline.begin(), g.outline.end());
    return out;
}

std::vector<uint8_t> BoxFontImage() {
    std::vector<TestGlyph> glyphs;
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        glyphs.push_back(Box(c, -48, c == 'g' ? 16 : 0));
    for (uint32_t c = 'A'; c <= 'Z'; ++c)
        glyphs.push_back(Box(c, -64, 0));
    for (uint32_t c = '0'; c <= '9'; ++c)
        glyphs.push_back(Box(c, -64, 0));
    glyphs.push_back({' ', 0, 0, 0, 0, 20 * int(kBoxFontUnit), {kOutlineEnd}});
    glyphs.push_back(Box('_', 0, 40));
    glyphs.push_back(Box('^', -120, 0));
    for (uint32_t c : {'<', '>', '\\'})
        glyphs.push_back(Box(c, -64, 0));
    return BuildFontImage(glyphs);
}

void TextTest::SetUp() {
    GraphicsTest::SetUp();
    ClearGlobalSettings();
    mLayer = std::make_unique<TFontLayer>();
}

void TextTest::TearDown() {
    // The layer goes first, while what GraphicsTest set up still exists.
    mLayer.reset();
    ClearGlobalSettings();
    GraphicsTest::TearDown();
}

void TextTest::WriteFont(const std::string& name, const std::vector<uint8_t>& image) {
    WriteFile("assets/" + name, image);
    ScanAssetFolder(TString((mRoot + "/assets").c_str()), "");
}
