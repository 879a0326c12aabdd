// Text blocks: creation, layout of marked-up text into lines and runs, measuring and links.
#include "engine/ui/text_block.h"
#include "engine/core/global_settings.h"
#include "engine/core/log.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/utf8.h"
#include "engine/ui/vec_font.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Round(float v) { return int(std::lround(v)); }

// Where the line may be broken: a blank, with everything needed to restart after it.
struct BreakPoint {
    bool seen = false;
    int pos = 0;
    // Pen position in quarter pixels before the blank, so its width does not count toward the
    // line.
    float pen = 0.0f;
    // Index of the run that holds the blank. That run is still being built, so the index equals
    // the number of runs stored so far.
    size_t run = 0;
    // Tags after the blank are parsed a second time on the next line, so the style must go back to
    // what it was here.
    TTextMarkup markup;
    bool useFallback = false;
};

}  // namespace

TTextBlock* TTextBlock::Create(const TString& text, int width, int height, int flags, const TString& fontName,
                               int fontSize, const TVec4& colour) {
    TTextBlock* block = new TTextBlock();  // owned by the caller, freed with Destroy
    block->mText = text;
    block->mWidth = width;
    block->mHeight = height;
    block->mFlags = flags;
    block->mFontName = fontName.IsEmpty() ? TString("__DEFAULT") : fontName;
    block->mFontSize = fontSize;
    block->mColour = colour;
    block->mTextSprite = GetGlobalSetting(kSettingTextSpriteRender).ToInt() > 0;
    // Comes last because the layout reads the text, box, flags, font and colour set above.
    block->Layout();
    return block;
}

void TTextBlock::Destroy(TTextBlock* block) { delete block; }

void TTextBlock::SetText(const TString& text) {
    if (text == mText)
        return;
    // mFirstLine is left alone, so after a change to shorter text it may point past the end;
    // FirstVisibleLine clamps it.
    mText = text;
    Layout();
}

void TTextBlock::SetFontSize(int size) {
    mFontSize = size;
    Layout();
}

void TTextBlock::SetColor(const TVec4& colour) {
    if (colour.r == mColour.r && colour.g == mColour.g && colour.b == mColour.b && colour.a == mColour.a)
        return;
    // A new layout is needed although nothing moves, because each run carries its own copy of the
    // colours.
    mColour = colour;
    Layout();
}

void TTextBlock::SetRotation(float degrees, int originX, int originY) {
    const double radians = double(degrees) * 3.14159265358979323846 / 180.0;
    mCos = float(std::cos(radians));
    mSin = float(std::sin(radians));
    // Angles within about 0.006 degrees of a full turn snap to exactly none, so 360 degrees leaves
    // no rounding error behind in the sine.
    if (std::fabs(mCos - 1.0f) < 0.0001f && std::fabs(mSin) < 0.0001f)
        mCos = 1.0f, mSin = 0.0f;
    mOriginX = originX;
    mOriginY = originY;
    Layout();
}

// Three nested loops share the cursor `pos`: the outer one builds lines, the middle one runs of a
// single style, the inner one takes characters. Horizontal work is in quarter pixels and is
// rounded to pixels when stored. Each pass starts from nothing, so every setter can simply call it
// again.
void TTextBlock::Layout() {
    mLines.clear();
    mTotalHeight = 0;
    mVerticalAnchor = 0;
    mVerticalOffset = 0.0f;
    // Parsing changes the markup state, so without the reset a second layout would start in the
    // style the last one ended with.
    mMarkup.Reset(mFontName, mFontSize, mColour);
    // Large enough for the first line to replace it. With no lines it becomes 0 at the end.
    mLeftEdge = INT_MAX;
    // Without a font layer all fonts are null. The text is still split at line breaks, but its
    // characters get no width.
    TFontLayer* layer = TFontLayer::Current();
    TFontCache* cache = layer ? &layer->GetCache() : nullptr;
    TVecFont* fallback = cache ? cache->Find("fonts/default.mvec") : nullptr;
    const bool legacyWrap = IsLegacyLineWrapRequested();
    const char* text = mText.CStr();
    const int length = mText.Length();
    bool missingLogged = false;
    // Declared outside the line loop, so a stretch in the fallback font carries on across a line
    // break.
    bool useFallback = false;
    int pos = 0;

    while (pos < length) {
        auto line = std::make_shared<TTextLine>();
        float pen = 0.0f, overhang = 0.0f, firstShift = 0.0f, firstOutline = 0.0f;
        bool firstGlyph = true, lineEnded = false, prevItalic = false, brokenAtBlank = false;
        int pad = 0;
        // Read before the line's own tags, so an alignment changed within a line counts from the
        // next one.
        const int alignment = mMarkup.TopAlignment();
        BreakPoint breakPoint;

        while (!lineEnded && pos < length) {
            // A new run in the markup's current style.
            const TFontEntry& top = mMarkup.TopFont();
            TTextRun run;
            TVecFont* font = cache ? cache->Find(top.face.IsEmpty() ? TString("__DEFAULT") : top.face) : nullptr;
            if (useFallback && fallback) {
                // Keeps the wanted font at hand, so the loop below can return to it at the first
                // character it has.
                run.preferred = font;
                font = fallback;
            }
            run.font = font;
            run.size = top.size;
            if (font && font->HasLineBox()) {
                // For example, a size of 20 with ascent plus descent of 1000 units and a content
                // fraction of 1 gives 20*4/1000 = 0.08 quarter pixels per unit. A font without a
                // line box keeps scale 0, and its glyphs then take no width.
                run.scale = TVecFont::ContentFraction() * float(top.size) * 4.0f / (font->Ascent() + font->Descent());
                run.ascent = Round((font->Ascent() + font->Margin(true)) * run.scale);
            }
            run.fontColour = top.colour;
            run.bold = mMarkup.mBold;
            run.italic = mMarkup.mItalic;
            run.underline = mMarkup.mUnderline;
            run.link = mMarkup.mLink;
            run.colour = mMarkup.mColour;
            run.outlineSize = mMarkup.mOutlineSize;
            run.outlineColour = mMarkup.mOutlineColour;
            // Going into italics moves the pen by a third of the ascent, coming out by a third of
            // the descent. Every line starts as not italic, so italics carried over from the line
            // before get the first shift again.
            if (run.italic != prevItalic && font)
                pen += run.scale / 3.0f * (run.italic ? font->Ascent() : font->Descent());
            prevItalic = run.italic;
            run.x = Round(pen / 4.0f);
            if (!font && !missingLogged) {
                LogPrintf("ERROR: FONT missing in text when attempting to render string %s.", text);
                missingLogged = true;
            }

            bool tookCharacter = false, endedByBreakTag = false, runEnded = false;
            while (!runEnded && pos < length) {
                if (text[pos] == '<') {
                    TTagResult tag;
                    const int after = mMarkup.ParseTag(mText, pos, &tag);
                    // A negative result means this is no tag, and the "<" is then treated below as
                    // an ordinary character.
                    if (after >= 0) {
                        pos = after;
                        // Every tag that is accepted closes the run, so a run never mixes styles.
                        runEnded = true;
                        if (tag.kind == TTagKind::Cursor)
                            run.caret = true;
                        // Remembered so that a run with nothing but a break keeps its size, and an
                        // empty line its height.
                        if (tag.kind == TTagKind::LineBreak || tag.kind == TTagKind::ParagraphEnd)
                            endedByBreakTag = true;
                        if (tag.kind == TTagKind::LineBreak)
                            pad += tag.pad;
                        if (tag.kind == TTagKind::Tab) {
                            run.tabPos = tag.tabPos;
                            // A tab sets the pen to a fixed place on the line instead of adding to
                            // it.
                            pen = float(tag.tabPos);
                        }
                        lineEnded = tag.endsLine;
                        break;
                    }
                }
                int bytes = 1;
                const uint32_t code = ReadTextCharacter(text, length, pos, &bytes);
                if (code == '\n') {
                    pos += bytes;
                    // Counts as a character so that a blank line keeps the height of its font.
                    tookCharacter = true;
                    lineEnded = runEnded = true;
                    break;
                }
                // The raw byte is checked too: a character that only decodes to a blank gives no
                // break. The restart at pos + 1 relies on the blank being one byte. Each new blank
                // replaces the last, so a line breaks at the latest one before the overflow.
                if (code == ' ' && text[pos] == ' ') {
                    breakPoint.seen = true;
                    breakPoint.pos = pos;
                    breakPoint.pen = pen;
                    breakPoint.run = line->runs.size();
                    breakPoint.markup = mMarkup;
                    breakPoint.useFallback = useFallback;
                }
                if (!font) {
                    pos += bytes;
                    continue;
                }
                // The position does not advance, so the same character is read again by the next
                // run in its preferred font.
                if (useFallback && run.preferred && run.preferred->FindGlyph(code) >= 0) {
                    useFallback = false;
                    runEnded = true;
                    break;
                }
                const int glyph = font->FindGlyph(code);
                if (glyph < 0) {
                    if (fallback && font != fallback && fallback->FindGlyph(code) >= 0) {
                        // Here too the character is left unread, and the next run takes it in the
                        // fallback font.
                        useFallback = true;
                        runEnded = true;
                        break;
                    }
                    pos += bytes;  // in neither font: no width
                    continue;
                }
                const float penBefore = pen, overhangBefore = overhang;
                const bool wasFirst = firstGlyph;
                if (firstGlyph) {
                    // Puts the left edge of the line's first glyph one pixel (4 quarters) in. A
                    // glyph reaching 4 quarters to the left gives 4+4 = 8.
                    firstShift = 4.0f - font->GlyphLeft(glyph) * run.scale;
                    pen += firstShift;
                    firstOutline = run.outlineSize;
                    firstGlyph = false;
                }
                // Takes back what the glyph before added beyond its advance. With an advance of 20
                // and a right edge of 26 the pen goes to 26 and the overhang is -6, so the next
                // glyph starts at 20. A line's last glyph thus counts with its full extent.
                pen += overhang;
                const float advance = font->GlyphAdvance(glyph) * run.scale,
                            right = font->GlyphRight(glyph) * run.scale;
                if (advance < right) {
                    pen += right;
                    overhang = advance - right;
                } else {
                    pen += advance;
                    overhang = 0.0f;
                }
                // Both outlines and one spare pixel must fit besides the text. In a box 100 wide
                // without outlines the limit is 400, so the pen may reach 396.
                if (Round((firstOutline + 1.0f + run.outlineSize) * 4.0f + pen) > mWidth * 4) {
                    // A blank at pen 0 is not used, since nothing would stand before it on the
                    // line.
                    if (breakPoint.seen && breakPoint.pen != 0.0f) {
                        brokenAtBlank = true;
                        lineEnded = runEnded = true;
                        break;
                    }
                    // The first glyph of a line is never moved on: the line would take nothing,
                    // `pos` would stand still and the outer loop would not end.
                    if (!wasFirst && !legacyWrap) {
                        pen = penBefore;  // the whole character moves to the next line
                        overhang = overhangBefore;
                        lineEnded = runEnded = true;
                        break;
                    }
                    // Reached by a glyph too wide for the whole box, or by legacy wrapping, which
                    // lets the overflowing character stay.
                    lineEnded = runEnded = true;  // the character stays on this line
                }
                if (run.first < 0)
                    run.first = pos;
                // Covers all bytes of the character, since the range is inclusive and counted in
                // bytes.
                run.last = pos + bytes - 1;
                pos += bytes;
                tookCharacter = true;
            }
            // A run that closed without content, as between two style tags, must not raise the
            // line with a font nobody sees.
            if (!tookCharacter && !run.caret && !endedByBreakTag && !run.HasText())
                run.size = run.ascent = 0;
            run.endX = Round(pen / 4.0f);
            line->runs.push_back(std::move(run));
        }

        // In "ab cd" with the overflow at "d", the blank is at 2: the run is cut to bytes 0 to 1
        // and reading starts again at 3.
        if (brokenAtBlank) {
            // Back to the blank: it belongs to neither line, and what followed it is read again.
            line->runs.resize(breakPoint.run + 1);
            TTextRun& last = line->runs.back();
            // If the blank was the run's first character, no text is left in it; otherwise the
            // text ends just before the blank.
            if (last.first >= breakPoint.pos)
                last.first = last.last = -2;
            else if (last.first >= 0)
                last.last = breakPoint.pos - 1;
            // Caret and tab come from the tag that closed the run, which lies after the blank and
            // will be read again.
            last.caret = false;
            last.tabPos = 0;
            if (!last.HasText())
                last.size = last.ascent = 0;
            last.endX = Round(breakPoint.pen / 4.0f);
            pen = breakPoint.pen;
            pos = breakPoint.pos + 1;
            mMarkup = breakPoint.markup;
            useFallback = breakPoint.useFallback;
            pad = 0;
        }

        for (const TTextRun& run : line->runs) {
            // Runs of different sizes share one line: the largest size gives the height and the
            // largest ascent the common baseline.
            line->height = std::max(line->height, run.size);
            line->baseline = std::max(line->baseline, run.ascent);
        }
        line->height += pad;
        int align = alignment;
        // Alignment from the markup wins when it is not negative. Otherwise the box flags decide,
        // with centring ahead of right.
        if (align < 0)
            align = (mFlags & kAlignHCenter) ? 1 : (mFlags & kAlignRight) ? 2 : 0;
        const int w = Round(pen / 4.0f);
        if (align == 1) {
            line->anchorX = mWidth / 2;
            line->xOffset = -float(w) / 2.0f;
        } else if (align == 2) {
            line->anchorX = mWidth - Round(mMarkup.mOutlineSize) - 1;
            line->xOffset = -float(w);
        } else {
            line->anchorX = Round(firstOutline);
            line->xOffset = 0.0f;
        }
        line->xOffset += firstShift / 4.0f + 0.5f;
        mLeftEdge = std::min(mLeftEdge, line->anchorX);
        mTotalHeight += line->height;
        mLines.push_back(std::move(line));
    }

    // The same split vertically: 40 pixels of text in a box of 100 give 50-20 = 30 when centred
    // and 100-40 = 60 at the bottom. Text taller than the box starts above it.
    if (mFlags & kAlignVCenter) {
        mVerticalAnchor = mHeight / 2;
        mVerticalOffset = -float(mTotalHeight) / 2.0f;
    } else if (mFlags & kAlignBottom) {
        mVerticalAnchor = mHeight;
        mVerticalOffset = -float(mTotalHeight);
    }
    if (mLines.empty())
        mLeftEdge = 0;
}

int TTextBlock::FirstVisibleLine() const {
    // The owner may set any float; lines are only ever indexed inside the list.
    if (!(mFirstLine > 0.0f))
        return 0;
    return int(std::min(mFirstLine, float(std::max(LineCount() - 1, 0))));
}

void TTextBlock::Measure(TRect* out, float scale) const {
    // Top and bottom cover the whole text, including lines scrolled away, while left and right
    // come from the lines still visible.
    const int top = mVerticalAnchor + int(scale * mVerticalOffset);
    const int bottom = top + int(scale * float(mTotalHeight));
    bool any = false;
    int left = 0, right = 0;
    for (int i = FirstVisibleLine(); i < LineCount(); ++i) {
        const TTextLine& line = *mLines[size_t(i)];
        if (line.runs.empty())
            continue;
        const int l = int(float(line.anchorX) + scale * (float(line.runs.front().x) + line.xOffset));
        const int r = int(float(line.anchorX) + scale * (float(line.runs.back().endX) + line.xOffset));
        // The first line with runs sets both edges, as a minimum with the initial 0 would be wrong
        // for lines starting further right.
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    *out = TRect(left, top, right, bottom);
}

TString TTextBlock::LinkAt(const TPoint& point, int spacing) const {
    // The first visible line sits at the top of the text, so lines scrolled past take up no
    // height. Positions are compared unscaled.
    float y = float(mVerticalAnchor) + mVerticalOffset;
    for (int i = FirstVisibleLine(); i < LineCount(); ++i) {
        const TTextLine& line = *mLines[size_t(i)];
        // The spacing above a line belongs to it. With spacing 4 and height 20 the bands are -4 to
        // 20 and 20 to 44, so no gap lies between lines.
        if (float(point.y) >= y - float(spacing) && float(point.y) < y + float(line.height)) {
            for (const TTextRun& run : line.runs) {
                const float from = float(line.anchorX + run.x) + line.xOffset;
                const float to = float(line.anchorX + run.endX) + line.xOffset;
                // The right end is excluded, so of two runs that touch only one can claim the
                // point. A run without a link answers with an empty text.
                if (float(point.x) >= from && float(point.x) < to)
                    return run.link;
            }
            return TString();
        }
        y += float(spacing + line.height);
    }
    return TString();
}

bool TTextBlock::SetHighlightAt(const TPoint* point, int spacing) {
    const TString link = point ? LinkAt(*point, spacing) : TString();
    // Links are compared by name, so moving between two runs of the same link changes nothing.
    if (link == mHighlight)
        return false;
    mHighlight = link;
    return true;
}

int TTextBlock::MaxFirstLine(float scale, int spacing) const {
    float sum = 0.0f;
    for (int i = LineCount() - 1; i >= 0; --i) {
        sum += scale * float(spacing + mLines[size_t(i)]->height);
        if (sum > float(mHeight))
            return i + 1;
    }
    // Everything fits, so there is nothing to scroll.
    return 0;
}
