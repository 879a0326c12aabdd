// Vector fonts: metrics, look-ups, damaged files and the font cache.
#include "engine/ui/tests/text_fixture.h"
#include "engine/ui/vec_font.h"

#include <gtest/gtest.h>

namespace {

// Checks how a vector font is loaded, measured and searched, and how the font cache replaces files
// it cannot use. The TVecFont tests pass images straight to Load, while the cache tests write them
// to the asset folder and ask for them by name. Several tests edit or cut image bytes directly and
// so depend on the layout: a 12-byte header, 18-byte records, then the outlines. WFont makes a
// font with just a "W", the glyph that sets the ascent.
std::vector<uint8_t> WFont(int wTop, int wBottom = 0) {
    return BuildFontImage({{'W', 0, 100, wTop, wBottom, 120, RectOutline(0, wTop, 100, wBottom)}});
}

}  // namespace

TEST(TVecFont, MetricsComeFromWAndTheAsciiDescenders) {
    TVecFont font;
    // The top is in glyph units and negative above the baseline: 17566 / 128 = 137.234375 font
    // units.
    ASSERT_TRUE(font.Load(WFont(-17566)));
    EXPECT_FLOAT_EQ(font.Ascent(), 137.234375f);

    ASSERT_TRUE(font.Load(BoxFontImage()));
    EXPECT_FLOAT_EQ(font.Ascent(), 64.0f);
    EXPECT_FLOAT_EQ(font.Descent(), 16.0f) << "the underscore's 40 does not count";
    // Ascent plus descent, 80, is 0.8 of the line box, so the box is 100 high. Of the 20 left
    // over, 15 go above the text and 5 below.
    EXPECT_FLOAT_EQ(font.Margin(true), 15.0f);
    EXPECT_FLOAT_EQ(font.Margin(false), 5.0f);
    EXPECT_FLOAT_EQ(TVecFont::ContentFraction(), 0.8f);
    const int a = font.FindGlyph('a');
    ASSERT_GE(a, 0);
    EXPECT_FLOAT_EQ(font.GlyphAdvance(a), 40.0f);
    EXPECT_FLOAT_EQ(font.GlyphRight(a), 40.0f);
    EXPECT_FLOAT_EQ(font.GlyphLeft(a), 0.0f);
    // "^" reaches 120 above the baseline; ascent + top margin is 79.
    EXPECT_FLOAT_EQ(font.GlyphFitScale(font.FindGlyph('^')), 79.0f / 120.0f);
    EXPECT_FLOAT_EQ(font.GlyphFitScale(a), 1.0f);
    // Below the baseline there is room for descent 16 plus margin 5, so 21 of the 40 units fit. A
    // glyph that fits already, such as "a", keeps the scale 1 and is not enlarged.
    EXPECT_FLOAT_EQ(font.GlyphFitScale(font.FindGlyph('_')), 21.0f / 40.0f);
}

TEST(TVecFont, LookupOutsideTheTable) {
    TVecFont font;
    ASSERT_TRUE(font.Load(BoxFontImage()));
    EXPECT_EQ(font.FindGlyph(' ' - 1), -1) << "below the first record";
    EXPECT_EQ(font.FindGlyph('z' + 1), -1) << "above the last record";
    EXPECT_EQ(font.FindGlyph('!'), -1) << "between records";
    EXPECT_EQ(font.FindGlyph(' '), 0);
    // -1 is what FindGlyph returns for a miss, so its result can go straight into these calls: no
    // outline, no advance, scale 1.
    for (int index : {-1, font.GlyphCount()}) {
        EXPECT_EQ(font.GlyphOutline(index), nullptr);
        EXPECT_EQ(font.GlyphAdvance(index), 0.0f);
        EXPECT_EQ(font.GlyphFitScale(index), 1.0f);
    }
}

TEST(TVecFont, DamagedFilesLoadAsFontsWithoutGlyphs) {
    const std::vector<uint8_t> good = BoxFontImage();
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[3] = '3';
    // The header still promises 68 glyphs, but the data ends after the fifth record.
    std::vector<uint8_t> cutRecords(good.begin(), good.begin() + 12 + 18 * 5);
    std::vector<uint8_t> unsorted = good;
    // Swaps the first two records, the blank and "0", whole: bytes 12 to 29 with bytes 30 to 47.
    // Nothing but the order is wrong.
    std::swap_ranges(unsorted.begin() + 12, unsorted.begin() + 30, unsorted.begin() + 30);
    const Case cases[] = {
        {"empty", {}},
        {"not MVC4", wrongMagic},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"records cut off", cutRecords},
        {"records not sorted", unsorted},
    };
    // A failed load has to leave an empty font that can still be asked for glyphs, not one that is
    // half filled.
    for (const Case& c : cases) {
        TVecFont font;
        EXPECT_FALSE(font.Load(c.image)) << c.what;
        EXPECT_EQ(font.GlyphCount(), 0) << c.what;
        EXPECT_EQ(font.FindGlyph('a'), -1) << c.what;
        EXPECT_FALSE(font.HasLineBox()) << c.what;
    }
}

TEST(TVecFont, OutlineOffsetsAreCheckedAgainstTheFile) {
    std::vector<uint8_t> image = BoxFontImage();
    TVecFont reference;
    ASSERT_TRUE(reference.Load(image));
    const int a = reference.FindGlyph('a');
    // Point glyph "a" past the end of the file.
    const size_t at = 12 + size_t(a) * 18 + 14;
    image[at] = image[at + 1] = image[at + 2] = image[at + 3] = 0xFF;
    TVecFont font;
    // One bad offset costs that glyph its outline, not the whole font its load.
    ASSERT_TRUE(font.Load(image));
    EXPECT_EQ(font.GlyphOutline(a), nullptr);
    EXPECT_TRUE(font.GlyphOutlineBytes(a).IsEmpty());
    // The readers of an outline get its bytes up to the end of the file, never more.
    const int lastIndex = font.GlyphCount() - 1;
    const size_t lastAt = 12 + size_t(lastIndex) * 18 + 14;
    const int lastOffset = image[lastAt] | image[lastAt + 1] << 8 | image[lastAt + 2] << 16 | image[lastAt + 3] << 24;
    // The last outline ends the file, so the bytes up to the end are exactly its own: 28 for the
    // box of "z", which is 2 for the style, 25 for the rectangle and 1 for the end mark.
    EXPECT_EQ(font.GlyphOutlineBytes(lastIndex).size, int(image.size()) - lastOffset);
}

TEST(TVecFont, AFontWithoutLineBoxHasNoHeight) {
    // No "W" and nothing below the baseline: ascent + descent is 0.
    TVecFont font;
    // The "a" reaches above the baseline, but the ascent is taken from "W" alone and stays 0. With
    // no line box to fit into, the scale is 1.
    ASSERT_TRUE(font.Load(BuildFontImage({{'a', 0, 100, -100, 0, 120, RectOutline(0, -100, 100, 0)}})));
    EXPECT_EQ(font.Ascent(), 0.0f);
    EXPECT_FALSE(font.HasLineBox());
    EXPECT_EQ(font.GlyphFitScale(0), 1.0f);
}

TEST(TVecFont, TheBuiltInFontHasLatinText) {
    TVecFont font;
    ASSERT_TRUE(font.Load(BuiltInFontImage()));
    EXPECT_GT(font.GlyphCount(), 400);
    // Beyond ASCII these are e with acute, the OE ligature, the euro sign and the replacement
    // character.
    for (uint32_t code : {uint32_t('A'), uint32_t('z'), 0xE9u, 0x152u, 0x20ACu, 0xFFFDu})
        EXPECT_GE(font.FindGlyph(code), 0) << std::hex << code;
    EXPECT_GT(font.Ascent(), 0.0f);
    EXPECT_GT(font.Descent(), 0.0f);
}

using TFontCacheTest = TextTest;

TEST_F(TFontCacheTest, LoadsOnceAndStandsInForMissingFiles) {
    TFontCache cache;
    WriteFont("fonts/box.mvec", BoxFontImage());
    TVecFont* box = cache.Find("fonts/box.mvec");
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->FindGlyph('a'), 0);
    EXPECT_EQ(cache.Find("fonts/box.mvec"), box);

    // Without "fonts/default.mvec" a missing font is the built-in one.
    TVecFont* missing = cache.Find("fonts/none.mvec");
    ASSERT_NE(missing, nullptr);
    // The code E9 tells the two fonts apart throughout this test: the built-in font has it, the
    // box font does not.
    EXPECT_GE(missing->FindGlyph(0xE9), 0);
    EXPECT_EQ(cache.Find("fonts/none.mvec"), missing) << "the same object the second time";

    // With it, a missing font is that file, loaded once for each name asked for.
    WriteFont("fonts/default.mvec", BoxFontImage());
    TVecFont* other = cache.Find("fonts/other.mvec");
    EXPECT_EQ(other->FindGlyph(0xE9), -1) << "loaded from fonts/default.mvec";
    EXPECT_GE(other->FindGlyph('a'), 0);
    EXPECT_EQ(cache.Find("fonts/other.mvec"), other);
    // One entry for each name asked for: box, none and other. The default file stood in for
    // "other" without an entry of its own.
    EXPECT_EQ(cache.Count(), 3);

    TVecFont* builtIn = cache.Find("__DEFAULT");
    EXPECT_GE(builtIn->FindGlyph(0xE9), 0) << "the built-in font even with a default file present";
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

// A damaged font file is named in the log with what is wrong, and the default font draws its
// text; a file cut inside its outlines keeps the glyphs that are whole.
TEST_F(TFontCacheTest, DamagedFilesAreNamedAndStoodInFor) {
    const std::vector<uint8_t> good = BoxFontImage();
    std::vector<uint8_t> random(good.size());
    // A fixed byte pattern, so every run sees the same data; it starts with 7 and 138 and cannot
    // pass for the "MVC4" mark.
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t(i * 131 + 7);
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* logged;
    };
    const Case cases[] = {
        {"fonts/empty.mvec", {}, "fonts/empty.mvec is empty; another font stands in"},
        {"fonts/random.mvec", random, "fonts/random.mvec is not a vector font"},
        {"fonts/records.mvec", std::vector<uint8_t>(good.begin(), good.begin() + 40),
         "fonts/records.mvec is cut short inside its glyph records"},
    };
    TFontCache cache;
    for (const Case& c : cases) {
        WriteFont(c.name, c.image);
        TVecFont* font = cache.Find(c.name);
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_GE(font->FindGlyph('a'), 0) << c.name << ": the text still draws";
        // Exactly one line for each file: the fault is reported, and not repeated.
        EXPECT_EQ(CountLogged(c.logged), 1) << c.name;
    }
    // Cut inside the outlines: the records load, the glyphs past the cut are named as lost.
    TVecFont whole;
    ASSERT_TRUE(whole.Load(good));
    const int lost = whole.GlyphCount() - 1;
    const size_t lastAt = 12 + size_t(lost) * 18 + 14;
    const size_t lastOffset = good[lastAt] | good[lastAt + 1] << 8 | good[lastAt + 2] << 16 | size_t(good[lastAt + 3]) << 24;
    // Cuts where the last outline begins, at byte 3085 of 3113. The records and the other outlines
    // stay whole, so the glyph count is unchanged and one outline is lost.
    WriteFont("fonts/cut.mvec", std::vector<uint8_t>(good.begin(), good.begin() + long(lastOffset)));
    TVecFont* cut = cache.Find("fonts/cut.mvec");
    EXPECT_EQ(cut->GlyphCount(), whole.GlyphCount());
    EXPECT_EQ(cut->LostOutlineCount(), 1);
    EXPECT_EQ(CountLogged("fonts/cut.mvec is damaged: 1 of " + std::to_string(whole.GlyphCount()) +
                          " glyphs have no outline in the file"),
              1);
}
