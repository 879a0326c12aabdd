// The committed tutorials: every message they show has a text, and that text fits the bubble's
// largest box in the game's own font as the engine lays it out.
#include "game/core/tutorial.h"

#include "engine/core/string_table.h"
#include "engine/graphics/tests/graphics_fixture.h"
#include "engine/ui/font_layer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> SourceFile(const std::string& name) {
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class TutorialDataTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_TRUE(OpenDisplay(false));
        mLayer = std::make_unique<TFontLayer>();
        WriteAsset("fonts/kidprint.mvec", SourceFile("assets/fonts/kidprint.mvec"));
    }
    void TearDown() override {
        mLayer.reset();
        GraphicsTest::TearDown();
    }
    std::unique_ptr<TFontLayer> mLayer;
};

}  // namespace

TEST_F(TutorialDataTest, EveryMessageHasATextThatFitsTheLargestBox) {
    const std::vector<uint8_t> sheet = SourceFile("assets/strings.xml");
    TStringTable strings;
    ASSERT_TRUE(strings.ReadData(reinterpret_cast<const char*>(sheet.data()), sheet.size()));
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
            EXPECT_EQ(line.find('\r'), std::string::npos) << name << ":" << at;
            if (!line.empty())
                last = line;
            std::istringstream words(line);
            std::string command, label;
            int x = 0, y = 0;
            if (!(words >> command) || command != "showmessage")
                continue;
            ASSERT_TRUE(words >> x >> y >> label) << name << ":" << at;
            const TString text = strings.GetString(TString(label.c_str()));
            ASSERT_FALSE(text == TString("#####")) << name << ":" << at << ": no text for " << label;
            bubble.Layout(text, x, y, 1, 1);
            const TRect box = bubble.MeasureBox(2);
            ASSERT_GT(box.Height(), 0) << name << ":" << at << ": the font laid nothing out";
            EXPECT_LE(box.Width(), TutorialBubble::kBoxWidths[2]) << name << ":" << at << " " << label;
            EXPECT_LE(box.Height(), TutorialBubble::kBoxHeights[2]) << name << ":" << at << " " << label;
            const TRect& placed = bubble.GetTextRect();
            const TRect measured = bubble.MeasureBox(bubble.GetChosenBox());
            EXPECT_TRUE(placed.left >= 0 && placed.top >= 0 && placed.left + measured.Width() <= 800 &&
                        placed.top + measured.Height() <= 600)
                << name << ":" << at << " " << label << ": off the screen";
            ++messages;
        }
        EXPECT_EQ(last, "end") << name;
    }
    EXPECT_GT(messages, 0);
}
