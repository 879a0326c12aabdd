// The committed HUD texts on the committed left board: every week's "Week N", the weekday names
// and the clock's caption, laid out in the game's font where the HUD places them, stand on a plate
// of the board (not on its planks or past its edge), and the week never runs into the caption.
#include "engine/core/string_table.h"
#include "engine/graphics/image_file_decode.h"
#include "engine/ui/text_block.h"
#include "game/core/hud_block.h"
#include "game/core/popup_text.h"
#include "game/core/tests/committed_font_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HudTextsDataTest : public CommittedFontTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CommittedFontTest::SetUp());
        // The board is drawn centred at (91, 53.5): its pixels are the screen's.
        uint8_t* pixels = nullptr;
        bool alpha = false;
        const std::string path = "::" + std::string(TW_SOURCE_DIR) + "/assets/gui/guiboard_left.png";
        ASSERT_TRUE(DecodePng(path.c_str(), &pixels, &mWidth, &mHeight, &mSide, &alpha));
        mBoard.assign(pixels, pixels + size_t(mSide) * mSide * 4);
        FreeDecodedImage(pixels);
    }
    // The box a HUD text covers, centred on its point as the HUD places it.
    TRect Placed(const TString& text, int size, int x, int y) {
        TextBlockPtr block(
            TTextBlock::Create(TString(), 200, 200, 0, TString("fonts/kidprint.mvec"), size, TVec4(0.2f, 0.2f, 1, 1)));
        TRect rect, measured;
        PlaceTextRect(*block, rect, x, y, text, 1, 1);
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
    void ExpectOnAPlate(const TRect& box, const std::string& what) {
        const int midY = (box.top + box.bottom) / 2, midX = (box.left + box.right) / 2;
        for (int x = box.left; x < box.right; ++x)
            if (!OnPlate(x, midY)) {
                ADD_FAILURE() << what << " leaves its plate at (" << x << ", " << midY << ")";
                return;
            }
        for (int y = box.top + 4; y < box.bottom - 4; ++y)
            if (!OnPlate(midX, y)) {
                ADD_FAILURE() << what << " leaves its plate at (" << midX << ", " << y << ")";
                return;
            }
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
