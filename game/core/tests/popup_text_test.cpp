// Rising popup texts over the shop floor and the placing of texts in the frame.
#include "game/core/popup_text.h"

#include "engine/graphics/tests/image_fixtures.h"
#include "game/core/tests/hud_text_world.h"

namespace {

class PopupTextTest : public HudTextWorldTest {};

const TVec4 kGreen(0.0f, 0.8f, 0.0f, 1.0f);

}  // namespace

TEST_F(PopupTextTest, PlaceTextRectAlignsAroundThePoint) {
    // Ten letters measure 101 pixels across (the last box's edge included) and 25 down: the
    // halves round toward zero.
    struct Case {
        PlaceAlign vertical, horizontal;
        int left, top;
    };
    const Case cases[] = {
        {PlaceAlign::kStart, PlaceAlign::kStart, 200, 100},                // from the top-left corner
        {PlaceAlign::kCentre, PlaceAlign::kCentre, 150, 88},               // centred both ways
        {PlaceAlign::kEnd, PlaceAlign::kEnd, 99, 75},                      // from the bottom-right corner
        {static_cast<PlaceAlign>(7), static_cast<PlaceAlign>(5), 99, 75},  // any other value counts as right and bottom
    };
    TextBlockPtr block(TTextBlock::Create(TString(), 200, 200, 0, "fonts/kidprint.mvec", 25, kGreen));
    for (const Case& c : cases) {
        TRect rect;
        PlaceTextRect(*block, rect, 200, 100, "ABCDEFGHIJ", c.vertical, c.horizontal);
        EXPECT_EQ(rect.left, c.left) << int(c.vertical) << "," << int(c.horizontal);
        EXPECT_EQ(rect.top, c.top) << int(c.vertical) << "," << int(c.horizontal);
        EXPECT_EQ(rect.right, 800) << "laid out to the frame's right edge";
        EXPECT_EQ(rect.bottom, 600);
    }
    EXPECT_STREQ(block->GetText().CStr(), "ABCDEFGHIJ");
}

TEST_F(PopupTextTest, PopupsStayOnTheShopRiseAndExpire) {
    PopupTextList popups;
    // Ten letters: 101 pixels wide, half of it 50.
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(10.0f, 300.0f), TVec2(0.0f, 0.0f), 3.0f);
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(1000.0f, 300.0f), TVec2(0.0f, -1.0f), 100.0f);
    ASSERT_EQ(popups.GetPopups().size(), 2u);
    const PopupText& left = popups.GetPopups()[0];
    EXPECT_EQ(left.mWidth, 101);
    EXPECT_FLOAT_EQ(left.mPosition.x, 50.0f) << "moved onto the shop's left end";
    EXPECT_EQ(left.mRect.left, 0);
    EXPECT_EQ(left.mRect.top, 300 - 12);
    EXPECT_FLOAT_EQ(popups.GetPopups()[1].mPosition.x, 974.0f) << "moved onto the shop's right end";

    popups.Update();
    EXPECT_FLOAT_EQ(popups.GetPopups()[0].mPosition.y, 300.0f) << "no velocity: it stays";
    EXPECT_FLOAT_EQ(popups.GetPopups()[1].mPosition.y, 299.0f);
    EXPECT_EQ(popups.GetPopups()[1].mRect.top, 299 - 12) << "the rectangle follows";
    popups.Update();
    popups.Update();
    EXPECT_EQ(popups.GetPopups().size(), 2u) << "a popup of 3 ticks lives through 3 updates";
    popups.Update();
    ASSERT_EQ(popups.GetPopups().size(), 1u) << "and is gone with the 4th";
    EXPECT_FLOAT_EQ(popups.GetPopups()[0].mPosition.x, 974.0f) << "the next one moved into its place";
}

TEST_F(PopupTextTest, TheWorldTicksAndClearsItsPopupsEachDay) {
    ShopWorld& w = StoryWeek(1);
    w.mPopups.Add("+$15", 100, 24, kGreen, TVec2(500.0f, 300.0f), TVec2(0.0f, -1.0f), 100.0f);
    Ticks(10);
    ASSERT_EQ(w.mPopups.GetPopups().size(), 1u);
    EXPECT_FLOAT_EQ(w.mPopups.GetPopups()[0].mPosition.y, 290.0f) << "the amount rises a pixel a tick";
    w.StartDay();
    EXPECT_TRUE(w.mPopups.GetPopups().empty());
}

TEST_F(PopupTextTest, DeletingPopupsSkipsNoneAfterThem) {
    // Two neighbours run out on the same update; the one after them still moves that update.
    PopupTextList popups;
    popups.Add("A", 200, 25, kGreen, TVec2(300.0f, 300.0f), TVec2(0.0f, -1.0f), 1.0f);
    popups.Add("B", 200, 25, kGreen, TVec2(400.0f, 300.0f), TVec2(0.0f, -1.0f), 1.0f);
    popups.Add("C", 200, 25, kGreen, TVec2(500.0f, 300.0f), TVec2(0.0f, -1.0f), 10.0f);
    popups.Add("D", 200, 25, kGreen, TVec2(600.0f, 300.0f), TVec2(0.0f, -1.0f), 1.0f);
    popups.Update();
    popups.Update();
    ASSERT_EQ(popups.GetPopups().size(), 1u) << "all three that ran out are gone";
    EXPECT_FLOAT_EQ(popups.GetPopups()[0].mPosition.x, 500.0f);
    EXPECT_FLOAT_EQ(popups.GetPopups()[0].mPosition.y, 298.0f) << "moved on both updates";
}

TEST_F(PopupTextTest, PopupsShowInsideTheFrameAndBelowWhatCoversThem) {
    // A sale at the shop's right end seen from its left end, one at its left end seen from its
    // right end, and one risen under a 107-pixel board over columns 618..800.
    PopupTextList popups;
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(900.0f, 300.0f), TVec2(0.0f, 0.0f), 100.0f);
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(60.0f, 300.0f), TVec2(0.0f, 0.0f), 100.0f);
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(700.0f, 30.0f), TVec2(0.0f, 0.0f), 100.0f);
    popups.Add("ABCDEFGHIJ", 200, 25, kGreen, TVec2(400.0f, 30.0f), TVec2(0.0f, 0.0f), 100.0f);
    const auto board = [](float left, float right) { return left < 800.0f && right > 618.0f ? 107.0f : 0.0f; };
    const std::vector<PopupText>& p = popups.GetPopups();
    struct Case {
        size_t popup;
        int viewX;
        int left, top;
    };
    const Case cases[] = {
        {0, 0, 699, 288},     // would run past the right edge
        {1, -224, 0, 288},    // would run past the left edge
        {2, 0, 650, 107},     // would rise over the board's labels
        {3, 0, 350, 18},      // nothing covers the middle: it rises on
        {0, -224, 626, 288},  // in view: where its place on the floor is
    };
    for (const Case& c : cases) {
        const TRect at = PopupTextList::ScreenRect(p[c.popup], c.viewX, 0, board);
        EXPECT_EQ(at.left, c.left) << "popup " << c.popup << " view " << c.viewX;
        EXPECT_EQ(at.top, c.top) << "popup " << c.popup << " view " << c.viewX;
        EXPECT_EQ(at.Width(), 101);
        EXPECT_LE(at.right, 800);
    }
}

TEST_F(PopupTextTest, SaleAmountsRiseNoHigherThanTheHudsBoards) {
    // A text that rose to the top of the screen under the right board stops below it while the
    // HUD shows.
    ShopWorld& w = StoryWeek(1);
    PngFixture picture;
    picture.width = 182;
    picture.height = 107;
    picture.colourType = 6;
    picture.samples.assign(size_t(182 * 107 * 4), 255);
    WriteAsset("gui/guiboard_right.png", MakePng(picture));
    w.GetHud().Build(false);
    Ticks(120);
    ASSERT_TRUE(w.IsHudShown());
    w.mPopups.Add("+$15", 100, 24, kGreen, TVec2(700.0f, 20.0f), TVec2(0.0f, -1.0f), 100.0f);
    const TRect at = w.PopupScreenRect(w.mPopups.GetPopups().back());
    const float board = w.GetHudBottomOver(float(at.left), float(at.right));
    EXPECT_GT(board, 90.0f) << "the right board hangs over these columns";
    EXPECT_GE(at.top, int(board));
    EXPECT_GE(at.left, 0);
    EXPECT_LE(at.right, 800);
}
