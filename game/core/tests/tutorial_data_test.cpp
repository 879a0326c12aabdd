// The committed tutorials: every message they show has a text, and that text fits the bubble's
// largest box in the game's own font as the engine lays it out.
#include "game/core/tutorial.h"

#include "engine/core/string_table.h"
#include "game/core/tests/committed_font_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Walks through every tutorial script line by line, looks up the text of each showmessage command
// and lays it out in a TutorialBubble with the font from the fixture. A text must exist, fit box 2
// and lie on the 800 by 600 screen, and each script must close with "end".
class TutorialDataTest : public CommittedFontTest {};

}  // namespace

TEST_F(TutorialDataTest, EveryMessageHasATextThatFitsTheLargestBox) {
    TutorialBubble bubble;
    bubble.Init();
    int messages = 0;
    for (int number = 0; number < kTutorialCount; ++number) {
        const std::string name = TutorialFileName(number).CStr();
        const std::vector<uint8_t> bytes = SourceFile("assets/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        std::string line, last;
        for (int at = 1; std::getline(lines, line); ++at) {
            // getline cuts at the line feed alone, so a carriage return would stay on the line and
            // spoil the comparison with "end".
            EXPECT_EQ(line.find('\r'), std::string::npos) << name << ":" << at;
            // Blank lines are passed over, so empty lines after "end" do no harm.
            if (!line.empty())
                last = line;
            std::istringstream words(line);
            std::string command, label;
            int x = 0, y = 0;
            if (!(words >> command) || command != "showmessage")
                continue;
            ASSERT_TRUE(words >> x >> y >> label) << name << ":" << at;
            const TString text = mStrings.GetString(TString(label.c_str()));
            ASSERT_FALSE(text == TString("#####")) << name << ":" << at << ": no text for " << label;
            bubble.Layout(text, x, y, PlaceAlign::kCentre, PlaceAlign::kCentre);
            const TRect box = bubble.MeasureBox(2);
            // Without this, a font that laid out nothing would measure zero and pass both size
            // checks below.
            ASSERT_GT(box.Height(), 0) << name << ":" << at << ": the font laid nothing out";
            EXPECT_LE(box.Width(), TutorialBubble::kBoxWidths[2]) << name << ":" << at << " " << label;
            EXPECT_LE(box.Height(), TutorialBubble::kBoxHeights[2]) << name << ":" << at << " " << label;
            const TRect& placed = bubble.GetTextRect();
            // Measured again in the box that Layout chose, which may be smaller than box 2,
            // because that is the size the message takes on screen.
            const TRect measured = bubble.MeasureBox(bubble.GetChosenBox());
            EXPECT_TRUE(placed.left >= 0 && placed.top >= 0 && placed.left + measured.Width() <= 800 &&
                        placed.top + measured.Height() <= 600)
                << name << ":" << at << " " << label << ": off the screen";
            ++messages;
        }
        EXPECT_EQ(last, "end") << name;
    }
    // Guards against a run in which no showmessage line was found and so nothing was checked.
    EXPECT_GT(messages, 0);
}
