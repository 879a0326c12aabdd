// The committed texts that tell of damaged saved lists, laid out as the engine draws them: the
// start's message on the registry fits the message box's three lines for a name of common length,
// and High Scores' notes on unread scores fit the side panel.
#include "engine/core/string_table.h"
#include "engine/ui/text_block.h"
#include "game/core/tests/committed_font_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SavedListsTextsDataTest : public CommittedFontTest {
protected:
    void SetUp() override {
        CommittedFontTest::SetUp();
        WriteAsset("fonts/arial.mvec", SourceFile("assets/fonts/arial.mvec"));
    }
    std::string Text(const char* label, const char* argument = "") {
        const TString text = mStrings.GetString(TString(label), TString(argument));
        EXPECT_FALSE(text == TString("#####")) << "no text for " << label;
        return text.CStr();
    }
    // The text laid out in arial 18 in a block of the size given; false when it spills over.
    bool Fits(const std::string& text, int width, int height) {
        TextBlockPtr block(TTextBlock::Create(TString(text.c_str()), width, height, 0, TString("fonts/arial.mvec"), 18,
                                              TVec4(0, 0, 0, 1)));
        if (!block)
            return false;
        block->Layout();
        TRect extent;
        block->Measure(&extent, 1.0f);
        return block->LineCount() > 0 && extent.Width() <= width && block->GetTotalHeight() <= height;
    }
};

}  // namespace

TEST_F(SavedListsTextsDataTest, EachMessageFitsWhereItIsShown) {
    const std::string mended = Text("playersmendedbody") + " ";
    for (const std::string& told : {mended + Text("playerskeptbad"), mended + Text("playersstoryback", "Autopilot"),
                                    mended + Text("playerslisted", "Autopilot")})
        EXPECT_TRUE(Fits(told, 360, 70)) << told;
    for (const char* label : {"hiscorebadbody", "hiscoreemptiedbody", "hiscorekeptrowsbody", "hiscoredamagedbody",
                              "hiscorekeptbody", "hiscoreemptybody"})
        EXPECT_TRUE(Fits(Text(label), 240, 200)) << label;
}
