// A loaded ".mvec" vector font (glyph records, outlines and line metrics read in place from the
// file image) and the cache that loads each font once by name.
#pragma once
#include "engine/core/string.h"
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// File layout.
constexpr int kVecFontHeaderSize = 12;
constexpr int kVecFontRecordSize = 18;
// Coordinates are little-endian signed 16-bit numbers.
inline int ReadVecFontS16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Outline commands.
constexpr uint8_t kOutlineNewLayer = 1;
constexpr uint8_t kOutlineLeftStyle = 2;
constexpr uint8_t kOutlineRightStyle = 3;
constexpr uint8_t kOutlineMove = 4;
constexpr uint8_t kOutlineLine = 5;
constexpr uint8_t kOutlineCurve = 6;
constexpr uint8_t kOutlineColour = 7;
constexpr uint8_t kOutlineEnd = 8;

// Outline bytes with their end: every reader stays inside them.
struct TOutline {
    const uint8_t* bytes = nullptr;
    int size = 0;
    bool IsEmpty() const { return bytes == nullptr || size <= 0; }
};

class TVecFont {
public:
    // Takes the image over. A null image, one that is not "MVC4" or one too short for its glyph
    // records leaves a font without glyphs; answers whether glyphs were loaded, and why not.
    bool Load(std::vector<uint8_t> image, const char** why = nullptr);
    // Glyphs whose outline starts outside the file (a file cut short): they draw nothing.
    int LostOutlineCount() const { return mLostOutlines; }

    int GlyphCount() const { return static_cast<int>(mCodes.size()); }
    int FindGlyph(uint32_t code) const;            // -1 when missing
    const uint8_t* GlyphOutline(int index) const;  // null outside the table or for a bad offset
    TOutline GlyphOutlineBytes(int index) const;   // the outline and the bytes after it in the file
    // Font units (glyph units / 128); 0 outside the table.
    float GlyphAdvance(int index) const { return Field(index, 12); }
    float GlyphLeft(int index) const { return Field(index, 4); }
    float GlyphRight(int index) const { return Field(index, 6); }
    float GlyphTop(int index) const { return Field(index, 8); }
    float GlyphBottom(int index) const { return Field(index, 10); }
    float GlyphFitScale(int index) const;  // 1 outside the table

    float Ascent() const { return mAscent; }
    float Descent() const { return mDescent; }
    // Ascent and descent fill this part of a line; the rest is margin above and below.
    static constexpr float ContentFraction() { return 1.0f - kTopMargin - kBottomMargin; }
    float Margin(bool top) const;
    // Ascent + descent; a font without it has no usable line box.
    bool HasLineBox() const { return mAscent + mDescent > 0.0f; }

private:
    static constexpr float kTopMargin = 0.15f;
    static constexpr float kBottomMargin = 0.05f;
    float Field(int index, int offset) const;

    std::vector<uint8_t> mImage;
    std::vector<uint32_t> mCodes;
    std::vector<float> mFitScales;
    float mAscent = 0.0f;
    float mDescent = 0.0f;
    int mLostOutlines = 0;
};

// The bytes of the font the engine carries, for "__DEFAULT" and when no font file opens.
const std::vector<uint8_t>& BuiltInFontImage();

class TFontCache {
public:
    // Loads on first use; a missing or damaged file is replaced by "fonts/default.mvec", then by
    // the built-in font (a damaged one is logged). The answer lives until Clear.
    TVecFont* Find(const TString& name);
    void Clear() { mFonts.clear(); }
    int Count() const { return static_cast<int>(mFonts.size()); }

private:
    std::map<TString, std::unique_ptr<TVecFont>> mFonts;
};
