// Laying out text: runs, alignment, wrapping, tags, links and missing characters.
#include "engine/core/global_settings.h"
#include "engine/ui/tests/text_fixture.h"
#include "engine/ui/text_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// In the box font at size 25 a letter is 40 quarter pixels wide, the blank 20, and the first
// glyph of a line starts 4 quarter pixels in.
constexpr const char* kBox = "fonts/box.mvec";

struct Block {
    TTextBlock* block;
    explicit Block(const char* text, int width = 200, int height = 100, int flags = 0, int size = 25)
        : block(TTextBlock::Create(text, width, height, flags, kBox, size, TVec4(0, 0, 0, 1))) {}
    ~Block() { TTextBlock::Destroy(block); }
    TTextBlock* operator->() { return block; }
    const TTextLine& Line(int i) { return *block->GetLines().at(size_t(i)); }
    TRect Measured(float scale = 1.0f) {
        TRect r;
        block->Measure(&r, scale);
        return r;
    }
};

class TextBlockTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        WriteFont(kBox, BoxFontImage());
    }
};

}  // namespace

TEST_F(TextBlockTest, OneLineRunsAndMetrics) {
    Block b("ab");
    ASSERT_EQ(b->LineCount(), 1);
    const TTextLine& line = b.Line(0);
    EXPECT_EQ(line.height, 25);
    EXPECT_EQ(line.baseline, 79) << "(ascent 64 + top margin 15) at 1 quarter pixel per unit";
    ASSERT_EQ(line.runs.size(), 1u);
    const TTextRun& run = line.runs[0];
    EXPECT_FLOAT_EQ(run.scale, 1.0f);
    EXPECT_EQ(run.first, 0);
    EXPECT_EQ(run.last, 1);
    EXPECT_EQ(run.x, 0);
    EXPECT_EQ(run.endX, 21) << "(4 + 40 + 40) / 4";
    EXPECT_EQ(b->GetTotalHeight(), 25);
    EXPECT_EQ(b->LineCount(), 1);
}

TEST_F(TextBlockTest, AlignmentFlagsPlaceTheLines) {
    struct Case {
        int flags;
        int anchorX;
        float xOffset;
        TRect measured;
    };
    const Case cases[] = {
        {0, 0, 1.5f, TRect(1, 0, 22, 25)},                   // left: the first-glyph shift + 0.5
        {kAlignHCenter, 100, -9.0f, TRect(91, 0, 112, 25)},  // half the box, minus half the width
        {kAlignRight, 199, -19.5f, TRect(179, 0, 200, 25)},  // box width - 1, minus the width
        {kAlignVCenter, 0, 1.5f, TRect(1, 38, 22, 63)},      // anchor 50, offset -12.5
        {kAlignBottom, 0, 1.5f, TRect(1, 75, 22, 100)},      // anchor 100, offset -25
        {kAlignHCenter | kAlignBottom, 100, -9.0f, TRect(91, 75, 112, 100)},
    };
    for (const Case& c : cases) {
        Block b("ab", 200, 100, c.flags);
        EXPECT_EQ(b.Line(0).anchorX, c.anchorX) << "flags " << c.flags;
        EXPECT_FLOAT_EQ(b.Line(0).xOffset, c.xOffset) << "flags " << c.flags;
        const TRect m = b.Measured();
        EXPECT_EQ(m.left, c.measured.left) << "flags " << c.flags;
        EXPECT_EQ(m.top, c.measured.top) << "flags " << c.flags;
        EXPECT_EQ(m.right, c.measured.right) << "flags " << c.flags;
        EXPECT_EQ(m.bottom, c.measured.bottom) << "flags " << c.flags;
    }
    Block scaled("ab", 200, 100, kAlignBottom);
    const TRect half = scaled.Measured(0.5f);
    EXPECT_EQ(half.top, 100 - 12);
    EXPECT_EQ(half.bottom, 100 - 12 + 12);
    EXPECT_EQ(half.right, int(0 + 0.5f * (21 + 1.5f)));
}

TEST_F(TextBlockTest, WrappingAtBlanksAndInsideWords) {
    struct Case {
        const char* what;
        const char* text;
        int width;
        std::vector<std::pair<int, int>> lines;  // first and last byte of each line's text
    };
    const Case cases[] = {
        // Two words, one blank, a box just too narrow for both: no blank at either end.
        {"blank", "ab cd", 40, {{0, 1}, {3, 4}}},
        {"wide enough", "ab cd", 47, {{0, 4}}},  // 184 quarter pixels and one pixel to spare
        {"a pixel short", "ab cd", 46, {{0, 1}, {3, 4}}},
        // A word longer than the box breaks before the character that overflows.
        {"long word", "abcdef", 20, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        // A newline ends the line and belongs to neither.
        {"newline", "ab\ncd", 200, {{0, 1}, {3, 4}}},
        // A blank at the start of the line is no place to break.
        {"leading blank", " abcd", 40, {{0, 3}, {4, 4}}},
    };
    for (const Case& c : cases) {
        Block b(c.text, c.width);
        ASSERT_EQ(b->LineCount(), int(c.lines.size())) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const TTextLine& line = b.Line(int(i));
            ASSERT_FALSE(line.runs.empty()) << c.what;
            EXPECT_EQ(line.runs.front().first, c.lines[i].first) << c.what << " line " << i;
            EXPECT_EQ(line.runs.back().last, c.lines[i].second) << c.what << " line " << i;
        }
    }
    Block twoWords("ab cd", 40);
    EXPECT_EQ(twoWords.Line(0).runs[0].endX, 21) << "the pen goes back to the blank";
    EXPECT_EQ(twoWords.Line(1).runs[0].endX, 21);
}

TEST_F(TextBlockTest, TagsShapeRunsAndLines) {
    // br pad: 10 pixels taller than the font size.
    Block padded("ab<br pad='10'>cd");
    ASSERT_EQ(padded->LineCount(), 2);
    EXPECT_EQ(padded.Line(0).height, 35);
    EXPECT_EQ(padded.Line(1).height, 25);
    EXPECT_EQ(padded->GetTotalHeight(), 60);

    // A text that begins with centre: an empty first line, then centred lines.
    Block centred("<center>ab<br>cd</center>ef");
    ASSERT_EQ(centred->LineCount(), 4);
    EXPECT_EQ(centred.Line(0).height, 0);
    EXPECT_EQ(centred.Line(1).anchorX, 100);
    EXPECT_EQ(centred.Line(2).anchorX, 100) << "the alignment lasts until its closing tag";
    EXPECT_EQ(centred.Line(3).anchorX, 0);
    Block right("<right>ab");
    EXPECT_EQ(right.Line(1).anchorX, 199);

    // Tab: the following run starts at pos pixels.
    Block tabbed("a<tab pos='50'>b");
    const TTextLine& t = tabbed.Line(0);
    ASSERT_EQ(t.runs.size(), 2u);
    EXPECT_EQ(t.runs[0].tabPos, 200);
    EXPECT_EQ(t.runs[1].x, 50);
    EXPECT_EQ(t.runs[1].endX, 60);

    // Font: size and an eight-digit colour with alpha; the run's scale follows the size.
    Block big("<font size='50' color='ff000080'>a</font>b");
    const TTextLine& f = big.Line(0);
    EXPECT_EQ(f.height, 50);
    EXPECT_EQ(f.baseline, 158);
    const TTextRun& red = f.runs.at(1);
    EXPECT_FLOAT_EQ(red.scale, 2.0f);
    EXPECT_FLOAT_EQ(red.fontColour.r, 1.0f);
    EXPECT_FLOAT_EQ(red.fontColour.a, 128.0f / 255.0f);
    EXPECT_EQ(f.runs.back().size, 25) << "/font pops back to the block's size";

    // Style flags and the caret, each on the run they apply to.
    Block styled("<b>a</b><i>b</i><u>c<cursor></u>");
    bool bold = false, italic = false, underline = false, caret = false;
    for (const TTextRun& run : styled.Line(0).runs) {
        if (run.HasText() && run.first == 3)
            bold = run.bold && !run.italic;
        if (run.HasText() && run.first == 11)
            italic = run.italic && !run.bold;
        if (run.HasText() && run.first == 19)
            underline = run.underline, caret = run.caret;
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_TRUE(underline);
    EXPECT_TRUE(caret);
    // Turning italic on moves the pen by ascent / 3 at the run's scale.
    Block slanted("a<i>b");
    EXPECT_EQ(slanted.Line(0).runs[1].x, int(std::lround((44 + 64.0f / 3.0f) / 4.0f)));
    // Turning it off moves it by descent / 3 (16, the tail of a "g").
    Block upright("a<i>b</i>c");
    EXPECT_EQ(upright.Line(0).runs[2].x, int(std::lround((84 + 64.0f / 3.0f + 16.0f / 3.0f) / 4.0f)));

    // Outline: a quoted colour and an unquoted size give size 2.
    Block outlined("<outline color='ffffff' size=3>a</outline>");
    const TTextRun& o = outlined.Line(0).runs.at(1);
    EXPECT_FLOAT_EQ(o.outlineSize, 2.0f);
    EXPECT_FLOAT_EQ(o.outlineColour.g, 1.0f);
    EXPECT_FLOAT_EQ(o.outlineColour.a, 1.0f);
    Block quoted("<outline color='00ff00' size='3'>a");
    EXPECT_FLOAT_EQ(quoted.Line(0).runs.at(1).outlineSize, 3.0f);

    // Backslashes: a tag shown as text, a doubled backslash, a trailing one.
    Block escaped("\\<b>");
    ASSERT_EQ(escaped.Line(0).runs.size(), 1u);
    EXPECT_FALSE(escaped.Line(0).runs[0].bold);
    EXPECT_EQ(escaped.Line(0).runs[0].endX, 31) << "three glyphs: < b >";
    Block doubled("a\\\\b");
    EXPECT_EQ(doubled.Line(0).runs[0].endX, 31);
    Block trailing("ab\\");
    EXPECT_EQ(trailing.Line(0).runs[0].endX, 31);
    EXPECT_EQ(trailing.Line(0).runs[0].last, 2);
    Block unclosed("a<b");
    EXPECT_EQ(unclosed.Line(0).runs[0].endX, 31) << "a < without > is text";
    Block unknown("a<blink>b<zz>c");
    EXPECT_EQ(unknown.Line(0).runs.back().endX, 31) << "unknown tags are consumed; blink counts as b";
}

TEST_F(TextBlockTest, LinksHitTestAndHighlight) {
    Block b("a<a id='x' color='00ff00'>bc</a>d");
    const TTextLine& line = b.Line(0);
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_EQ(line.runs[1].x, 11);
    EXPECT_EQ(line.runs[1].endX, 31);
    EXPECT_EQ(line.runs[1].link, TString("x"));
    EXPECT_FLOAT_EQ(line.runs[1].colour.g, 1.0f);
    EXPECT_FLOAT_EQ(line.runs[2].colour.g, 0.0f) << "/a returns to the font colour";
    struct Case {
        int x, y, spacing;
        const char* link;
    };
    const Case cases[] = {
        {13, 10, 0, "x"},                                     // from 11 + 1.5
        {12, 10, 0, ""},  {32, 10, 0, "x"},                   // up to 31 + 1.5
        {33, 10, 0, ""},  {20, 24, 0, "x"}, {20, 25, 0, ""},  // below the line
        {20, -3, 4, "x"},                                     // the spacing above the line counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(b->LinkAt(TPoint(c.x, c.y), c.spacing), TString(c.link)) << c.x << "," << c.y;

    const TPoint over(20, 10), beside(100, 10);
    EXPECT_TRUE(b->SetHighlightAt(&over, 0));
    EXPECT_EQ(b->GetHighlightedLink(), TString("x"));
    EXPECT_FALSE(b->SetHighlightAt(&over, 0));
    EXPECT_TRUE(b->SetHighlightAt(&beside, 0));
    EXPECT_TRUE(b->SetHighlightAt(&over, 0));
    EXPECT_TRUE(b->SetHighlightAt(nullptr, 0));
    EXPECT_EQ(b->GetHighlightedLink(), TString(""));

    Block two("ab<br><a id='y'>cd</a>");
    EXPECT_EQ(two->LinkAt(TPoint(10, 30), 0), TString("y"));
    EXPECT_EQ(two->LinkAt(TPoint(10, 55), 0), TString(""));
    EXPECT_EQ(two->LinkAt(TPoint(10, 55), 10), TString("y")) << "the spacing pushes the second line down";
    two->mFirstLine = 1.0f;
    EXPECT_EQ(two->LinkAt(TPoint(10, 5), 0), TString("y")) << "lines are walked from the first visible one";
}

TEST_F(TextBlockTest, MaxFirstLineIsTheFirstLineFromWhichTheRestFits) {
    Block b("a<br>b<br>c<br>d", 200, 60);
    ASSERT_EQ(b->LineCount(), 4);
    struct Case {
        float scale;
        int spacing;
        int expected;
    };
    const Case cases[] = {
        {1.0f, 0, 2},                // 25 + 25 fit in 60, a third line does not
        {1.0f, 5, 2},                // 30 + 30 fit exactly
        {1.0f, 6, 3}, {0.5f, 0, 0},  // all four fit
        {3.0f, 0, 4},                // not even the last line fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(b->MaxFirstLine(c.scale, c.spacing), c.expected) << c.scale << " " << c.spacing;
}

TEST_F(TextBlockTest, FirstVisibleLineIsClampedWhereLinesAreIndexed) {
    Block b("ab<br>abcd");
    for (float first : {-5.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(), 1.5f, 7.0f}) {
        b->mFirstLine = first;
        TRect r;
        b->Measure(&r, 1.0f);
        EXPECT_EQ(r.right, 42) << first;
        EXPECT_EQ(r.left, 1) << first;
        EXPECT_EQ(b->LinkAt(TPoint(5, 5), 0), TString("")) << first;
        b->Draw(TRect(0, 0, 200, 100), 1.0f, 0.0f, 1.0f);  // no display: nothing to draw, nothing to break
    }
    b->mFirstLine = 0.0f;
    Block shortLine("abcd<br>ab");
    shortLine->mFirstLine = 100.0f;
    TRect r;
    shortLine->Measure(&r, 1.0f);
    EXPECT_EQ(r.right, 22) << "only the last line is measured";
}

TEST_F(TextBlockTest, MissingCharactersComeFromTheDefaultFontOrAreSkipped) {
    WriteFont("fonts/default.mvec", BuiltInFontImage());
    Block b(
        "a\xC3\xA9"
        "b");  // é is only in the default font
    const TTextLine& line = b.Line(0);
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_NE(line.runs[1].font, line.runs[0].font);
    EXPECT_EQ(line.runs[1].preferred, line.runs[0].font);
    EXPECT_EQ(line.runs[1].first, 1);
    EXPECT_EQ(line.runs[1].last, 2);
    EXPECT_EQ(line.runs[2].font, line.runs[0].font) << "back to the box font once it has the character";

    // Cut-off and malformed UTF-8 read as U+FFFD (from the default font) without reading past
    // the text.
    Block cut("a\xC3");
    ASSERT_EQ(cut.Line(0).runs.size(), 2u);
    EXPECT_EQ(cut.Line(0).runs[1].first, 1);
    EXPECT_EQ(cut.Line(0).runs[1].last, 1);
    EXPECT_EQ(cut.Line(0).runs[1].preferred, cut.Line(0).runs[0].font);
    for (const char* text : {"a\xE2\x82", "a\xFF\xFE", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF"}) {
        Block bad(text);
        ASSERT_EQ(bad->LineCount(), 1) << text;
        EXPECT_EQ(bad.Line(0).runs.back().last, int(std::strlen(text)) - 1) << "one replacement per bad byte";
    }
}

TEST_F(TextBlockTest, NoFontLayerLogsAndTakesNoWidth) {
    mLayer.reset();
    Block b("ab");
    ASSERT_EQ(b->LineCount(), 1);
    EXPECT_EQ(b.Line(0).runs[0].endX, 0);
    EXPECT_TRUE(Logged("ERROR: FONT missing in text when attempting to render string ab."));
}

TEST_F(TextBlockTest, FontsWithoutALineBoxGiveScaleZero) {
    // A font with glyphs but no "W" and nothing below the baseline. (A file that is not MVC4 never
    // gets here: another font stands in for it.)
    WriteFont("fonts/flat.mvec", BuildFontImage({{'a', 0, 4096, -4096, 0, 4096, RectOutline(0, -4096, 4096, 0)}}));
    const char* face = "fonts/flat.mvec";
    TTextBlock* b = TTextBlock::Create("aa", 200, 100, 0, face, 25, TVec4(0, 0, 0, 1));
    ASSERT_EQ(b->LineCount(), 1);
    for (const TTextRun& run : b->GetLines()[0]->runs) {
        EXPECT_EQ(run.scale, 0.0f);
        EXPECT_LE(run.endX, 1);
    }
    TRect r;
    b->Measure(&r, 1.0f);
    EXPECT_LE(r.right, 2);
    TTextBlock::Destroy(b);
}

TEST_F(TextBlockTest, ChangesLayOutAgain) {
    Block b("ab");
    b->SetText("abcd");
    EXPECT_EQ(b.Line(0).runs[0].endX, 41);
    b->SetFontSize(50);
    EXPECT_EQ(b.Line(0).height, 50);
    b->SetColor(TVec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(b.Line(0).runs[0].fontColour.b, 1.0f);
    b->SetRotation(360.00001f, 5, 5);
    b->SetRotation(90.0f, 5, 5);
    EXPECT_EQ(b->LineCount(), 1);
}

// The legacy flag cannot be cleared once set: keep this test last in the file.
TEST_F(TextBlockTest, LegacyWrapKeepsTheOverflowingCharacter) {
    SetGlobalSetting(kSettingLegacyLineWrap, "1");
    Block b("abcdef", 20);
    ASSERT_EQ(b->LineCount(), 3);
    EXPECT_EQ(b.Line(0).runs[0].last, 1);
    EXPECT_EQ(b.Line(1).runs[0].first, 2);
}
