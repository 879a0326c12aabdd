// Drawing a laid-out text block: lines from the first visible one, runs with their strokes and
// colours, glyphs at the pen, and the caret and underline bars.
#include "engine/core/application.h"
#include "engine/core/platform_shell.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"
#include "engine/ui/utf8.h"

#include <algorithm>
#include <cmath>

namespace {

// Bars are drawn at 16 quarter pixels (4 pixels) per font unit, so that a glyph unit is 1/32 pixel
// and a bar may be over a thousand pixels long.
constexpr float kBarScale = 16.0f;

// Rounds to the nearest integer, clamps to the signed 16-bit range and appends the low byte first;
// 300 (0x012C) goes out as 2C 01. The clamp makes an overlong bar stop at the limit instead of
// wrapping to the other sign.
void PutValue(std::vector<uint8_t>& out, float v) {
    const int16_t value = int16_t(std::clamp(std::lround(v), long(INT16_MIN), long(INT16_MAX)));
    out.push_back(uint8_t(uint16_t(value)));
    out.push_back(uint8_t(uint16_t(value) >> 8));
}

// A filled rectangle in glyph units.
std::vector<uint8_t> BarOutline(float left, float top, float right, float bottom) {
    std::vector<uint8_t> out;
    // The first corner is repeated at the end so that the path closes on itself.
    const float corners[5][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    out.push_back(kOutlineLeftStyle);
    // Style number 1 is the one DrawRun gives the text colour through SetColor, so bars take the
    // colour of their run.
    out.push_back(1);
    for (int i = 0; i < 5; ++i) {
        out.push_back(i == 0 ? kOutlineMove : kOutlineLine);
        PutValue(out, corners[i][0]);
        PutValue(out, corners[i][1]);
    }
    out.push_back(kOutlineEnd);
    return out;
}

}  // namespace

void TTextBlock::Draw(const TRect& rect, float scale, float, float alpha) {
    TTextDrawParams params;
    params.rect = rect;
    params.scale = scale;
    params.alpha = alpha;
    Draw(params);
}

void TTextBlock::Draw(const TTextDrawParams& params) {
    float scale = params.scale;
    TFontLayer* layer = TFontLayer::Current();
    // The self-comparison catches NaN, which passes the "less than zero" test but is unequal to
    // itself.
    if (scale < 0.0f || !layer || !(scale == scale))
        return;
    if (mTextSprite && scale == 0.0f)  // that mode divides by the scale
        return;
    TQmMiniVecDraw& drawer = layer->GetDrawer();
    // With a target the rectangle is used as given; without one the viewport's corner and the
    // shell's zoom are added as well.
    float originX = float(params.rect.left), originY = float(params.rect.top);
    if (!params.target) {
        if (TRenderFacade* facade = TRenderFacade::Find()) {
            const TRect viewport = facade->GetViewport();
            originX += float(viewport.left);
            originY += float(viewport.top);
        }
        float zoom = 1.0f;
        if (TApplication* app = TApplication::Get())
            if (app->GetShell() && app->GetShell()->GetZoom(&zoom))
                scale *= zoom;
    }
    drawer.SetRotation(mCos, mSin);

    // In sprite mode y is multiplied by the scale further down, so the anchor is divided by it
    // here to come out unscaled.
    float y = mTextSprite ? mVerticalOffset + float(mVerticalAnchor) / scale
                          : float(mVerticalAnchor) + scale * mVerticalOffset;
    const int first = FirstVisibleLine();
    // The part of a line scrolled away: with mFirstLine at 2.25 and first at 2 it is 0.25, and the
    // block moves up by a quarter of the font size. An infinite or NaN position gives no shift.
    const float fraction = std::isfinite(mFirstLine) ? std::clamp(mFirstLine - float(first), 0.0f, 1.0f) : 0.0f;
    originY -= scale * fraction * float(mFontSize);
    const float boxHeight = float(params.rect.Height());
    for (int i = first; i < LineCount(); ++i) {
        const TTextLine& line = *mLines[size_t(i)];
        // The first line that ends below the box, or above its top, stops the whole loop; the
        // lines after it are not tried.
        const float bottom = mTextSprite ? scale * (y + float(mFontSize)) : float(line.height) * scale + y;
        if (bottom > boxHeight || bottom < 0.0f)
            break;
        // The line's origin, turned about the block's rotation origin.
        const float lx = float(line.anchorX) + scale * line.xOffset;
        const float ly = scale * (float(line.baseline) / 4.0f + y);
        const float dx = lx - float(mOriginX), dy = ly - float(mOriginY);
        // A plain rotation of (dx, dy) about the origin: with cosine 0 and sine 1, (10, 0) becomes
        // (0, 10). The block's position is added only afterwards, so mOriginX and mOriginY are
        // relative to the block.
        const float rx = float(mOriginX) + dx * mCos - dy * mSin, ry = float(mOriginY) + dx * mSin + dy * mCos;
        drawer.BeginText(originX + rx, originY + ry, params.target);
        float pen = 0.0f;  // quarter pixels along the line
        bool prevItalic = false;
        for (const TTextRun& run : line.runs) {
            // Where the slant changes, the pen gets extra room: a third of the ascent when italics
            // begin, a third of the descent when they end. With a run scale of 48, a scale of 1
            // and an ascent of 0.75, that is 12 quarter pixels.
            if (run.italic != prevItalic && run.font)
                pen += run.scale * scale / 3.0f * (run.italic ? run.font->Ascent() : run.font->Descent());
            prevItalic = run.italic;
            DrawRun(run, scale, params.alpha, &pen);
        }
        y += float(line.height + params.spacing);
    }
    if (params.target)
        drawer.EndText();
    else
        drawer.Flush();
}

// Sets strokes, colours and slant first, since the drawer applies them to the glyphs that follow,
// then draws the glyphs and last the bars. The pen comes in at the run's start and leaves at its
// end, so runs must be drawn in order. Needs a current font layer, which Draw has checked.
void TTextBlock::DrawRun(const TTextRun& run, float scale, float alpha, float* pen) {
    TQmMiniVecDraw& drawer = TFontLayer::Current()->GetDrawer();
    // The test for an empty link keeps ordinary runs from counting as highlighted when mHighlight
    // is empty too.
    const TVec4 textColour = !run.link.IsEmpty() && run.link == mHighlight ? run.colour : run.fontColour;
    const float boldWidth = run.bold ? float(run.size) * scale * 0.0125f : 0.0f;
    float strokes[2] = {0.0f, 0.0f};
    // An outlined bold run needs two strokes: the outer one is widened by the bold width so that
    // the outline still shows around the inner one, which thickens the letter in the text colour.
    if (run.outlineSize != 0.0f) {
        strokes[0] = run.outlineSize + boldWidth;
        drawer.SetColor(255, run.outlineColour, alpha);
        if (run.bold) {
            strokes[1] = boldWidth;
            drawer.SetColor(254, textColour, alpha);
        }
    } else if (run.bold) {
        strokes[0] = boldWidth;
        drawer.SetColor(255, textColour, alpha);
    }
    // Set for every run, zeros included, so that one run's strokes do not carry over to the next.
    drawer.SetStrokes(strokes[0], strokes[1]);
    drawer.SetColor(1, textColour, alpha);
    drawer.SetItalic(run.italic);

    const float glyphScale = run.scale * scale;
    const float runStart = *pen;
    if (run.font && run.HasText()) {
        const char* text = mText.CStr();
        const int length = mText.Length();
        // run.last is inclusive. The position moves by the bytes read, at least one, so the loop
        // always ends.
        for (int pos = run.first; pos <= run.last && pos < length;) {
            int bytes = 1;
            const uint32_t code = ReadTextCharacter(text, length, pos, &bytes);
            pos += bytes;
            const int glyph = run.font->FindGlyph(code);
            // A character the font lacks draws nothing and leaves the pen where it is.
            if (glyph < 0)
                continue;
            // Only the height is reduced to fit; the width keeps the full scale and so agrees with
            // the advance added below.
            drawer.SetScale(glyphScale, glyphScale * run.font->GlyphFitScale(glyph));
            // The distance along the line is turned into x and y on the rotated baseline. Only the
            // drawn position is rounded; the pen stays fractional, so rounding errors do not add
            // up.
            drawer.DrawGlyph(run.font->GlyphOutlineBytes(glyph), int(std::lround(*pen * mCos)),
                             int(std::lround(*pen * mSin)));
            *pen += run.font->GlyphAdvance(glyph) * glyphScale;
        }
    }

    // Bars: drawn upright in their own scale, without the run's slant.
    drawer.SetItalic(false);
    drawer.SetScale(kBarScale, kBarScale);
    const float unit = 128.0f / kBarScale;  // glyph units per quarter pixel
    if (run.underline && *pen > runStart) {
        const float q = 4.0f * scale;  // quarter pixels per pixel at this scale
        // At scale 1, q is 4 and unit is 8, so the bar runs from 64 to 88 glyph units, 2 to 2.75
        // pixels below the baseline.
        const std::vector<uint8_t> bar = BarOutline(0.0f, 2.0f * q * unit, (*pen - runStart) * unit, 2.75f * q * unit);
        drawer.DrawShape({bar.data(), int(bar.size())}, int(std::lround(runStart * mCos)),
                         int(std::lround(runStart * mSin)));
    }
    // The caret stands at the pen after the run's text and does not advance it. Its width is 24
    // glyph units, or 0.75 pixel, at any scale.
    if (run.caret && run.font) {
        const float top = -(run.font->Ascent() + 0.5f) * glyphScale, bottom = (run.font->Descent() + 0.5f) * glyphScale;
        const std::vector<uint8_t> bar = BarOutline(0.0f, top * unit, 3.0f * unit, bottom * unit);
        drawer.DrawShape({bar.data(), int(bar.size())}, int(std::lround(*pen * mCos)), int(std::lround(*pen * mSin)));
    }
    // A tab sets the pen to a distance from the line's start instead of adding to it, so it must
    // come after the bars, which use the old pen. Zero means no tab.
    if (run.tabPos != 0)
        *pen = float(run.tabPos) * scale;
}
