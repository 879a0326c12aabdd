// Text markup: tag names, attributes, colours and the style stacks.
#include "engine/ui/text_markup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Checks the markup parser one tag at a time, reading the result from the returned TTagResult and
// from the parser's own state. Parse expects the whole tag to be consumed, and Fresh gives a
// parser whose stacks hold just their bottom entries. Within a test the parser usually lives on
// from tag to tag, so the order of the calls matters: later checks rely on the entries and colours
// that earlier tags left.
TTagResult Parse(TTextMarkup& m, const char* tag) {
    TTagResult r;
    EXPECT_EQ(m.ParseTag(tag, 0, &r), int(std::strlen(tag))) << tag;
    return r;
}

TTextMarkup Fresh() {
    TTextMarkup m;
    m.Reset("fonts/base.mvec", 20, TVec4(0, 0, 0, 1));
    return m;
}

}  // namespace

TEST(TTextMarkup, TagNamesMatchByPrefixInOrder) {
    struct Case {
        const char* tag;
        TTagKind kind;
        bool endsLine;
    };
    // A name matches when the tag begins with it, so the order of the tries decides: "<br>" also
    // begins with b, yet has to come out as a line break, while "<blink>" falls through to bold.
    const Case cases[] = {
        {"<br>", TTagKind::LineBreak, true},
        {"<BR pad='3'>", TTagKind::LineBreak, true},  // lower-cased before matching
        {"<bold>", TTagKind::Bold, false},            // begins with b
        {"< / b >", TTagKind::BoldEnd, false},        // blanks outside quotes go
        {"</p>", TTagKind::ParagraphEnd, true},
        {"<cursor>", TTagKind::Cursor, false},
        {"<center>", TTagKind::Centre, true},
        {"</right>", TTagKind::RightEnd, true},
        {"<tab pos='5'>", TTagKind::Tab, false},
        {"<blink>", TTagKind::Bold, false},
        {"<zz>", TTagKind::None, false},  // consumed, no effect
        {"<>", TTagKind::None, false},
    };
    for (const Case& c : cases) {
        TTextMarkup m = Fresh();
        const TTagResult r = Parse(m, c.tag);
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.tag;
        EXPECT_EQ(r.endsLine, c.endsLine) << c.tag;
    }
    TTextMarkup m = Fresh();
    TTagResult r;
    EXPECT_EQ(m.ParseTag("a<b", 1, &r), -1) << "no > after the <: ordinary text";
}

TEST(TTextMarkup, AttributesAndColours) {
    TTextMarkup m = Fresh();
    EXPECT_EQ(Parse(m, "<br pad=\"12\">").pad, 12);
    EXPECT_EQ(Parse(m, "<br pad=12>").pad, 0) << "an unquoted value is not found";
    // The position is given in pixels and kept in quarter pixels: 40 * 4 = 160.
    EXPECT_EQ(Parse(m, "<tab pos='40'>").tabPos, 160);

    // Eight digits are red, green, blue, alpha: the last pair, 80 hex, is 128 of 255. The leading
    // # is optional, as the later tags show.
    Parse(m, "<font size='30' color='#FF000080' face='Fonts/Kid.mvec'>");
    EXPECT_EQ(m.TopFont().size, 30);
    EXPECT_FLOAT_EQ(m.TopFont().colour.r, 1.0f);
    EXPECT_FLOAT_EQ(m.TopFont().colour.a, 128.0f / 255.0f);
    EXPECT_EQ(m.TopFont().face, TString("Fonts/Kid.mvec")) << "values keep their case";
    Parse(m, "<font face='x' SIZE='24'>");
    EXPECT_EQ(m.TopFont().size, 24) << "a blank ends the kept case: the next name is lower-cased";
    // Drops the size 24 entry, so the next tag copies the red entry of size 30 and replaces just
    // its colour.
    Parse(m, "</font>");
    Parse(m, "<font color='00ff00'>");
    EXPECT_FLOAT_EQ(m.TopFont().colour.g, 1.0f);
    EXPECT_FLOAT_EQ(m.TopFont().colour.a, 1.0f) << "six digits: alpha 255";
    EXPECT_EQ(m.TopFont().size, 30) << "a copy of the top entry";
    Parse(m, "<font color='zz0000'>");
    EXPECT_FLOAT_EQ(m.TopFont().colour.g, 1.0f) << "a bad colour changes nothing";

    // A link's colour goes to mColour and leaves the font stack alone, which is why closing the
    // link can restore green from the top font entry.
    Parse(m, "<a id='shop' color='0000ff'>");
    EXPECT_EQ(m.mLink, TString("shop"));
    EXPECT_FLOAT_EQ(m.mColour.b, 1.0f);
    Parse(m, "</a>");
    EXPECT_EQ(m.mLink, TString(""));
    EXPECT_FLOAT_EQ(m.mColour.g, 1.0f) << "back to the top font entry's colour";
    Parse(m, "<a id=\"x\">");
    EXPECT_FLOAT_EQ(m.mColour.g, 1.0f) << "without a colour: the top font entry's colour";

    // The unquoted size is not found, so the outline gets the default of 2.
    Parse(m, "<outline color='ff0000' size=5>");
    EXPECT_FLOAT_EQ(m.mOutlineSize, 2.0f);
    EXPECT_FLOAT_EQ(m.mOutlineColour.r, 1.0f);
    // The attributes are taken separately: the size changes to 4 although the colour is refused
    // and stays red.
    Parse(m, "<outline color='00ff00ff' size='4'>");
    EXPECT_FLOAT_EQ(m.mOutlineSize, 4.0f);
    EXPECT_FLOAT_EQ(m.mOutlineColour.r, 1.0f) << "eight digits are not an outline colour";
    Parse(m, "</outline>");
    EXPECT_FLOAT_EQ(m.mOutlineSize, 0.0f);
    EXPECT_FLOAT_EQ(m.mOutlineColour.a, 0.0f);

    // A tag longer than the buffer is cut, not overrun.
    std::string longTag = "<font face='" + std::string(300, 'x') + "'>";
    TTagResult r;
    // The returned length covers all 314 characters of the tag, so the caller resumes after the
    // ">" even when the text was cut.
    EXPECT_EQ(m.ParseTag(longTag.c_str(), 0, &r), int(longTag.size()));
    EXPECT_EQ(int(r.kind), int(TTagKind::Font));
}

TEST(TTextMarkup, StacksKeepTheirBottomAndNeverReadOutside) {
    TTextMarkup m = Fresh();
    for (int i = 0; i < 40; ++i)
        Parse(m, "<center>");
    EXPECT_EQ(m.AlignmentDepth(), 41) << "pushes past the array still count";
    EXPECT_EQ(m.TopAlignment(), 1);
    // 39 closes bring the depth from 41 to 2, still inside the centred part; the next one reaches
    // the bottom. Counting the pushes that were not stored keeps opening and closing tags paired.
    for (int i = 0; i < 39; ++i)
        Parse(m, "</center>");
    EXPECT_EQ(m.TopAlignment(), 1);
    Parse(m, "</center>");
    EXPECT_EQ(m.TopAlignment(), -1) << "the bottom entry: the block's flags";
    // Any closing alignment tag pops the same stack, whatever its name, but the bottom entry
    // stays.
    for (int i = 0; i < 5; ++i)
        Parse(m, "</left>");
    EXPECT_EQ(m.AlignmentDepth(), 1);
    EXPECT_EQ(m.TopAlignment(), -1);
    Parse(m, "<right>");
    EXPECT_EQ(m.TopAlignment(), 2);

    for (int i = 0; i < 40; ++i)
        Parse(m, "<font size='9'>");
    EXPECT_EQ(m.FontDepth(), TTextMarkup::kStackSize) << "font pushes beyond the array are ignored";
    // More closes than entries: the pops stop at the entry that Reset made.
    for (int i = 0; i < 50; ++i)
        Parse(m, "</font>");
    EXPECT_EQ(m.FontDepth(), 1);
    EXPECT_EQ(m.TopFont().face, TString("fonts/base.mvec"));
    EXPECT_EQ(m.TopFont().size, 20);
}
