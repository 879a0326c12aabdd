// The committed HUD texts on the committed pictures: every week's "Week N", the weekday names
// and the clock's caption, laid out in the game's font where the HUD places them, stand on a plate
// of the left board (not on its planks or past its edge), and the week never runs into the
// caption; the label under the cash balloon names the day's takings and stands on the right
// board's face; every week's goal and expert goal stand inside their circle.
#include "engine/core/string_table.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/ui/text_block.h"
#include "game/core/hud_block.h"
#include "game/core/popup_text.h"
#include "game/core/shop_world.h"
#include "game/core/tests/committed_font_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class HudTextsDataTest : public CommittedFontTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CommittedFontTest::SetUp());
        // The board is drawn centred at (91, 53.5): its pixels are the screen's.
        ASSERT_TRUE(Decode("guiboard_left.png", mBoard, mWidth, mHeight, mSide));
    }
    static bool Decode(const char* name, std::vector<uint8_t>& picture, unsigned& width, unsigned& height,
                       unsigned& side) {
        uint8_t* pixels = nullptr;
        bool alpha = false;
        const std::string path = "::" + std::string(TW_SOURCE_DIR) + "/assets/gui/" + name;
        if (!DecodePng(path.c_str(), &pixels, &width, &height, &side, &alpha))
            return false;
        picture.assign(pixels, pixels + size_t(side) * side * 4);
        FreeDecodedImage(pixels);
        return true;
    }
    // The box a HUD text covers, centred on its point as the HUD places it.
    TRect Placed(const TString& text, int size, int x, int y) {
        TextBlockPtr block(
            TTextBlock::Create(TString(), 200, 200, 0, TString("fonts/kidprint.mvec"), size, TVec4(0.2f, 0.2f, 1, 1)));
        TRect rect, measured;
        PlaceTextRect(*block, rect, x, y, text, PlaceAlign::kCentre, PlaceAlign::kCentre);
        block->Measure(&measured, 1.0f);
        return TRect(rect.left, rect.top, rect.left + measured.Width(), rect.top + measured.Height());
    }
    // A plate is cream; the planks are wood, far less blue.
    bool OnPlate(int x, int y) const {
        if (x < 0 || y < 0 || x >= int(mWidth) || y >= int(mHeight))
            return false;
        const uint8_t* p = &mBoard[(size_t(y) * mSide + size_t(x)) * 4];  // B, G, R, A
        return p[3] == 255 && p[0] > 180 && p[1] > 210 && p[2] > 230;
    }
    // Along the text's middle row from end to end, and down its middle column but for the line's
    // spacing above and below the letters.
    static void ExpectOn(const TRect& box, const std::string& what, const std::function<bool(int, int)>& on) {
        const int midY = (box.top + box.bottom) / 2, midX = (box.left + box.right) / 2;
        for (int x = box.left; x < box.right; ++x)
            if (!on(x, midY)) {
                ADD_FAILURE() << what << " leaves its ground at (" << x << ", " << midY << ")";
                return;
            }
        for (int y = box.top + 4; y < box.bottom - 4; ++y)
            if (!on(midX, y)) {
                ADD_FAILURE() << what << " leaves its ground at (" << midX << ", " << y << ")";
                return;
            }
    }
    void ExpectOnAPlate(const TRect& box, const std::string& what) {
        ExpectOn(box, what, [this](int x, int y) { return OnPlate(x, y); });
    }

    std::vector<uint8_t> mBoard;
    unsigned mWidth = 0, mHeight = 0, mSide = 0;
};

}  // namespace

TEST_F(HudTextsDataTest, WeekWeekdayAndTimeStandOnTheirPlatesApart) {
    const TString caption = mStrings.GetString(TString("time"));
    ASSERT_FALSE(caption == TString("#####"));
    const TRect time = Placed(caption, 18, 143, 71);
    ExpectOnAPlate(time, "the time caption");
    for (int week = 1; week <= 52; ++week) {
        const TRect text = Placed(TString::Format("Week %d", week), 20, 89, 71);
        ExpectOnAPlate(text, "week " + std::to_string(week));
        EXPECT_LT(text.right, time.left) << "week " << week << " runs into the time caption";
    }
    for (int day = 0; day < 6; ++day)
        ExpectOnAPlate(Placed(TString(HudBlock::WeekdayName(day)), 16, 90, 86), HudBlock::WeekdayName(day));
}

// The amount over the label is the day's takings, which start from $0 each morning (the cash
// itself is counted in the shop between weeks): "Cash $0" stood over a shop holding $60. The label
// stands on the right board's wooden face, drawn centred at (709, 53.5): clear of its dark edge
// and of the paw print in its corner.
TEST_F(HudTextsDataTest, TheBalloonsLabelNamesTheDaysTakingsOnTheBoardsFace) {
    const TString label = mStrings.GetString(TString("cash"));
    EXPECT_STREQ(label.CStr(), "Today");
    std::vector<uint8_t> board;
    unsigned width = 0, height = 0, side = 0;
    ASSERT_TRUE(Decode("guiboard_right.png", board, width, height, side));
    const int left = 709 - int(width) / 2, top = 53 - int(height) / 2;
    const auto onFace = [&](int x, int y) {
        const int px = x - left, py = y - top;
        if (px < 0 || py < 0 || px >= int(width) || py >= int(height))
            return false;
        const uint8_t* p = &board[(size_t(py) * side + size_t(px)) * 4];  // B, G, R, A
        return p[3] == 255 && p[2] > 170;  // the planks; the paw print and the edge are darker
    };
    ExpectOn(Placed(label, 18, 746, 84), "the balloon's label", onFace);
}

// The goal's amount is centred on (673, 47) over its circle, drawn centred at (674, 44): along the
// amount's middle row and down its middle column (but for the spacing) it stands on the circle's
// light face, never on its dark rim or past it. "$5500" at the largest size stood on the rim.
TEST_F(HudTextsDataTest, EveryGoalAmountStandsInsideItsCircle) {
    for (const char* circle : {"goal.png", "expert.png"}) {
        std::vector<uint8_t> picture;
        unsigned width = 0, height = 0, side = 0;
        ASSERT_TRUE(Decode(circle, picture, width, height, side)) << circle;
        const auto inside = [&](int x, int y) {
            const int px = x - 674 + int(width) / 2, py = y - 44 + int(height) / 2;
            if (px < 0 || py < 0 || px >= int(width) || py >= int(height))
                return false;
            const uint8_t* p = &picture[(size_t(py) * side + size_t(px)) * 4];  // B, G, R, A
            return p[3] == 255 && p[1] > 150;
        };
        TextBlockPtr block(
            TTextBlock::Create(TString(), 200, 200, 0, TString("fonts/kidprint.mvec"), 24, TVec4(0.2f, 0.2f, 1, 1)));
        for (int week = 1; week <= 52; ++week) {
            const int amount =
                std::string(circle) == "goal.png" ? ShopWorld::DayGoalOfWeek(week) : ShopWorld::ExpertGoalOfWeek(week);
            const TString text = TString::Format("$%d", amount);
            HudBlock::FitGoalText(*block, text);
            TRect rect, measured;
            PlaceTextRect(*block, rect, HudBlock::kGoalTextX, HudBlock::kGoalTextY, text, PlaceAlign::kCentre,
                          PlaceAlign::kCentre);
            block->Measure(&measured, 1.0f);
            const TRect box(rect.left, rect.top, rect.left + measured.Width(), rect.top + measured.Height());
            const int midY = (box.top + box.bottom) / 2, midX = (box.left + box.right) / 2;
            bool in = true;
            for (int x = box.left; x < box.right && in; ++x)
                in = inside(x, midY);
            for (int y = box.top + 4; y < box.bottom - 4 && in; ++y)
                in = inside(midX, y);
            EXPECT_TRUE(in) << circle << ": week " << week << "'s " << text.CStr() << " at size "
                            << block->GetFontSize() << " leaves the circle";
        }
    }
}
