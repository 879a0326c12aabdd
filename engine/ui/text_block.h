// Interim text block until the text layout lands: keeps the text, lays out nothing, draws nothing.
#pragma once
#include "engine/core/point.h"
#include "engine/core/rect.h"
#include "engine/core/string.h"
#include "engine/core/vec.h"

struct TTextDrawParams {
    TRect mRect;
    float mScale = 1.0f;
    int mLineSpacing = 0;
    float mAlpha = 1.0f;
};

class TTextBlock {
public:
    static TTextBlock* Create(const TString& text, int, int, int, const TString&, int, const TVec4&)
    {
        TTextBlock* block = new TTextBlock();
        block->mText = text;
        return block;
    }
    static void Destroy(TTextBlock* block) { delete block; }
    void SetText(const TString& text) { mText = text; }
    const TString& GetText() const { return mText; }
    void SetRotation(float, int, int) {}
    void Measure(TRect* out, float) const { *out = TRect(); }
    TString LinkAt(const TPoint&, int) const { return TString(); }
    bool SetHighlightAt(const TPoint*, int) { return false; }
    int MaxFirstLine(float, int) const { return 0; }
    void SetFirstLine(float) {}
    void Draw(const TTextDrawParams&) {}

private:
    TString mText;
};
