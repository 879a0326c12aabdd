// The markup state of a text block (font and alignment stacks, style flags, link, colours,
// outline) and the reader of one tag.
#pragma once
#include "engine/core/string.h"
#include "engine/core/vec.h"

struct TFontEntry {
    TString face;
    int size = 16;
    TVec4 colour;
};

// What a tag did, for the layout to act on.
enum class TTagKind {
    None,
    LineBreak,
    ParagraphEnd,
    LinkStart,
    LinkEnd,
    Bold,
    BoldEnd,
    Italic,
    ItalicEnd,
    Underline,
    UnderlineEnd,
    Cursor,
    Centre,
    CentreEnd,
    Left,
    LeftEnd,
    Right,
    RightEnd,
    Font,
    FontEnd,
    Outline,
    OutlineEnd,
    Tab
};

struct TTagResult {
    TTagKind kind = TTagKind::None;
    int pad = 0;     // br
    int tabPos = 0;  // tab, quarter pixels
    bool endsLine = false;
};

class TTextMarkup {
public:
    static constexpr int kStackSize = 32;
    static constexpr int kTagLimit = 128;

    void Reset(const TString& face, int size, const TVec4& colour);

    // Reads the tag starting at text[pos] ("<"); answers the position after its ">", or -1 when
    // no ">" follows (the "<" is then ordinary text). Applies the tag to the state.
    int ParseTag(const TString& text, int pos, TTagResult* result);

    const TFontEntry& TopFont() const { return mFonts[Top(mFontDepth)]; }
    int TopAlignment() const { return mAlignments[Top(mAlignDepth)]; }  // -1: the block's flags
    int FontDepth() const { return mFontDepth; }
    int AlignmentDepth() const { return mAlignDepth; }

    bool mBold = false, mItalic = false, mUnderline = false;
    TString mLink;
    TVec4 mColour;
    float mOutlineSize = 0.0f;
    TVec4 mOutlineColour;

private:
    // Depths count entries; the bottom entry always stays, and a depth raised past the array by
    // extra pushes reads its last entry.
    static int Top(int depth) { return depth < 1 ? 0 : (depth > kStackSize ? kStackSize - 1 : depth - 1); }
    void Apply(const char* tag, TTagResult* result);

    TFontEntry mFonts[kStackSize];
    int mFontDepth = 1;
    int mAlignments[kStackSize] = {};
    int mAlignDepth = 1;
};

// Colours: six hex digits (rgb, alpha 255) or, where eight are allowed, eight (rgba); an optional
// "#" before them. False when the value is not such a colour.
bool ParseMarkupColour(const TString& value, bool allowAlpha, TVec4* colour);
// The value of an attribute inside a normalised tag; false when missing or unquoted.
bool FindTagAttribute(const char* tag, const char* name, TString* value);
