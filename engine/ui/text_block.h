// A block of marked-up text laid out in a box: markup parsed into runs of one style, runs broken
// into lines that fit the box width, lines aligned, measured, hit-tested for links and drawn in
// vector fonts through the font layer's drawer.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"
#include "engine/ui/alignment.h"
#include "engine/ui/text_markup.h"
#include <memory>
#include <vector>

class TTexture;
class TVecFont;

// One stretch of text in one style.
struct TTextRun {
    TVecFont* font = nullptr;
    float scale = 0.0f;             // quarter pixels per font unit
    int size = 0;                   // pixels
    int ascent = 0;                 // line top to baseline, quarter pixels
    TVecFont* preferred = nullptr;  // the font this run stands in for when it uses the fallback
    TVec4 fontColour;
    bool bold = false, italic = false, underline = false, caret = false;
    int first = -2, last = -2;  // byte positions of its characters, inclusive; -2 while open
    int x = 0, endX = 0;        // pixels
    TString link;
    TVec4 colour;  // the link colour while highlighted
    float outlineSize = 0.0f;
    TVec4 outlineColour;
    int tabPos = 0;  // quarter pixels; 0 for none
    bool HasText() const { return first >= 0 && last >= first; }
};

struct TTextLine {
    int height = 0;    // pixels
    int baseline = 0;  // quarter pixels below the line's top
    int anchorX = 0;   // pixels
    float xOffset = 0.0f;
    std::vector<TTextRun> runs;
};

struct TTextDrawParams {
    TRect rect;          // only the top-left corner and the height are used
    float scale = 1.0f;  // negative: nothing is drawn
    int spacing = 0;     // extra pixels below each line
    float alpha = 1.0f;
    std::shared_ptr<TTexture> target;  // none: the screen
};

class TTextBlock {
public:
    static TTextBlock* Create(const TString& text, int width, int height, int flags, const TString& fontName,
                              int fontSize, const TVec4& colour);
    static void Destroy(TTextBlock* block);

    void SetText(const TString& text);
    const TString& GetText() const { return mText; }
    void SetFontSize(int size);
    int GetFontSize() const { return mFontSize; }
    void SetColor(const TVec4& colour);
    void SetRotation(float degrees, int originX, int originY);
    void Layout();

    void Measure(TRect* out, float scale) const;
    TString LinkAt(const TPoint& point, int spacing) const;
    // The highlighted link becomes the one under the point ("" without one); true when it changed.
    bool SetHighlightAt(const TPoint* point, int spacing);
    const TString& GetHighlightedLink() const { return mHighlight; }
    int LineCount() const { return int(mLines.size()); }
    int MaxFirstLine(float scale, int spacing) const;
    const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return mLines; }

    void Draw(const TTextDrawParams& params);
    // The game's form: no extra spacing, onto the screen. Blocks turn with SetRotation; a
    // rotation given here is not used.
    void Draw(const TRect& rect, float scale, float rotation, float alpha);

    // In lines; the fraction scrolls by part of a line. Clamped where lines are indexed.
    float mFirstLine = 0.0f;

    int GetBoxWidth() const { return mWidth; }
    int GetBoxHeight() const { return mHeight; }
    int GetTotalHeight() const { return mTotalHeight; }
    bool IsTextSpriteMode() const { return mTextSprite; }

private:
    TTextBlock() = default;
    int FirstVisibleLine() const;
    void DrawRun(const TTextRun& run, float scale, float alpha, float* pen);

    TString mText;
    TTextMarkup mMarkup;
    int mLeftEdge = 0;
    int mVerticalAnchor = 0;
    int mTotalHeight = 0;
    int mWidth = 0, mHeight = 0;
    float mCos = 1.0f, mSin = 0.0f;
    int mOriginX = 0, mOriginY = 0;
    std::vector<std::shared_ptr<TTextLine>> mLines;
    TString mFontName;
    int mFontSize = 16;
    TVec4 mColour;
    float mVerticalOffset = 0.0f;
    TString mHighlight;
    int mFlags = 0;
    bool mTextSprite = false;
};
