// Drawing laid-out text: glyph positions, italics, links, underline and caret.
#include "engine/core/global_settings.h"
#include "engine/graphics/render_facade.h"
#include "engine/ui/tests/text_fixture.h"
#include "engine/ui/text_block.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFF0000u, kGreen = 0x00FF00u;

// The box font at size 25 drawn in red at (10, 10): a line's glyphs start at x 11.5, the baseline
// lies at y 29.75, and each letter is a 10 x 12 pixel box ("a" spans x 11.5 to 21.5, "b" 21.5 to
// 31.5, both y 17.75 to 29.75).
class TextDrawTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        WriteFont("fonts/box.mvec", BoxFontImage());
    }
    void DrawFrame(TTextBlock* block, float scale = 1.0f) {
        ASSERT_TRUE(Facade().BeginDraw(false));
        Facade().FillRect(TRect(0, 0, 800, 600), TVec4(0, 0, 0, 1));
        {
            TDraw2dScope scope;
            block->Draw(TRect(10, 10, 400, 300), scale, 0.0f, 1.0f);
        }
        Facade().EndDraw(false);
    }
    uint32_t Rgb(int x, int y) { return Pixel(x, y) & 0xFFFFFFu; }
    TTextBlock* Make(const char* text) {
        return TTextBlock::Create(text, 300, 200, 0, "fonts/box.mvec", 25, TVec4(1, 0, 0, 1));
    }
};

}  // namespace

TEST_F(TextDrawTest, GlyphsLandAtTheirLayoutPositions) {
    TTextBlock* b = Make("ab");
    DrawFrame(b);
    EXPECT_EQ(Rgb(12, 18), kRed);
    EXPECT_EQ(Rgb(20, 28), kRed);
    EXPECT_EQ(Rgb(30, 28), kRed) << "b";
    EXPECT_EQ(Rgb(10, 22), 0u) << "left of the first glyph";
    EXPECT_EQ(Rgb(33, 22), 0u) << "right of the last glyph";
    EXPECT_EQ(Rgb(15, 16), 0u) << "above the box";
    EXPECT_EQ(Rgb(15, 30), 0u) << "below the baseline";
    EXPECT_NE(Rgb(11, 22), 0u) << "the half-covered first column";
    EXPECT_NE(Rgb(11, 22), kRed);

    DrawFrame(b, -1.0f);
    EXPECT_EQ(Rgb(15, 22), 0u) << "a negative scale draws nothing";
    DrawFrame(b, 2.0f);  // twice the size: "a" spans x 13 to 33, y 25.5 to 49.5
    EXPECT_EQ(Rgb(15, 40), kRed);
    EXPECT_EQ(Rgb(15, 22), 0u);
    TTextBlock::Destroy(b);
}

TEST_F(TextDrawTest, ItalicRunsMoveThePenAsTheLayoutDoes) {
    // Italic on moves the pen by ascent / 3 (5.33 pixels), off by descent / 3 (1.33): "b" is drawn
    // slanted from x 26.8, and the upright "c" spans x 38.2 to 48.2.
    TTextBlock* b = Make("a<i>b</i>c");
    DrawFrame(b);
    EXPECT_EQ(Rgb(40, 28), kRed);
    EXPECT_EQ(Rgb(47, 22), kRed);
    EXPECT_EQ(Rgb(50, 22), 0u) << "right of the last glyph";
    TTextBlock::Destroy(b);
}

TEST_F(TextDrawTest, LinkColourShowsOnlyWhileHighlighted) {
    TTextBlock* b = Make("<a id='x' color='00ff00'>ab</a>");
    DrawFrame(b);
    EXPECT_EQ(Rgb(15, 22), kRed);
    const TPoint over(5, 10);
    ASSERT_TRUE(b->SetHighlightAt(&over, 0));
    DrawFrame(b);
    EXPECT_EQ(Rgb(15, 22), kGreen);
    TTextBlock::Destroy(b);
}

TEST_F(TextDrawTest, UnderlineAndCaretBars) {
    TTextBlock* plain = Make("ab");
    DrawFrame(plain);
    EXPECT_EQ(Rgb(15, 32), 0u);
    EXPECT_EQ(Rgb(32, 22), 0u);
    TTextBlock::Destroy(plain);

    // Underline: 2 to 2.75 pixels below the baseline, along the run.
    TTextBlock* underlined = Make("<u>ab</u>");
    DrawFrame(underlined);
    EXPECT_NE(Rgb(15, 32), 0u);
    EXPECT_NE(Rgb(30, 32), 0u);
    EXPECT_EQ(Rgb(15, 34), 0u);
    EXPECT_EQ(Rgb(36, 32), 0u) << "no further than the run";
    TTextBlock::Destroy(underlined);

    // Caret: 3 quarter pixels wide after the last glyph, from the ascent to the descent.
    TTextBlock* caret = Make("ab<cursor>");
    DrawFrame(caret);
    EXPECT_NE(Rgb(31, 22), 0u);
    EXPECT_NE(Rgb(31, 32), 0u) << "down into the descent";
    EXPECT_EQ(Rgb(33, 22), 0u);
    TTextBlock::Destroy(caret);
}

TEST_F(TextDrawTest, TextSpriteModeAtScaleZeroDrawsNothing) {
    SetGlobalSetting(kSettingTextSpriteRender, "1");
    TTextBlock* b = Make("ab");
    ASSERT_TRUE(b->IsTextSpriteMode());
    DrawFrame(b, 0.0f);
    EXPECT_EQ(mLayer->GetDrawer().GetRasterisedCount(), 0);
    DrawFrame(b, 1.0f);
    EXPECT_EQ(Rgb(15, 22), kRed) << "at scale 1 both modes place lines alike";
    TTextBlock::Destroy(b);
}
