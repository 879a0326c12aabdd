// The credits: entries formatted into the three columns, a long line cut rather than split, and
// the scroll under a test clock (opening pause, speed, loop), standing still on a "time" of 0.
#include "game/screens/credits_window.h"

#include "engine/ui/text_block.h"
#include "game/screens/tests/screen_fixture.h"

#include <string>

namespace {

class CreditsTest : public ScreenTest {
protected:
    TCredits* Open(const std::string& text, const std::string& keys, const std::string& name = "credits") {
        WriteAsset("credits.txt", std::vector<uint8_t>(text.begin(), text.end()));
        Lua("MakeDialog { CreditsWindow { name = '" + name + "', x = 0, y = 0, w = 400, h = 160, file = 'credits.txt',"
            " headercolor = { 1, 0.5, 0, 1 }, columnwidth = 150, columngap = 20" +
            keys + " } }");
        return static_cast<TCredits*>(mScreen->FindChild(name.c_str(), 1));
    }
    static std::string Text(const TCredits* credits, int block) { return credits->GetBlock(block)->GetText().CStr(); }
};

TEST_F(CreditsTest, EntriesAreTrimmedAndTheirBracketsColoured) {
    struct Case {
        const char* entry;
        const char* shown;
    };
    const Case cases[] = {
        {"   Thanks   ", "Thanks\n"},
        {"\t[Art] \t", "<font color='ff7f00ff'>Art</font>\n"},
        {"Jo [Smith]!", "Jo <font color='ff7f00ff'>Smith</font>!\n"},
        {"    ", "\n"},
        {"", "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCreditsLine(c.entry, "ff7f00ff"), c.shown) << "'" << c.entry << "'";
}

TEST_F(CreditsTest, TwoColumnAndFullWidthLinesFillTheirColumns) {
    TCredits* credits = Open("[Art]|Jo Smith\r\n   Thanks   \n", ", fontsize = 16");
    ASSERT_NE(credits, nullptr);
    const std::string tail(160 / 16, '\n');
    const std::string left = "\n<font color='ff7f00ff'>Art</font>\n\n" + tail;
    const std::string right = "\nJo Smith\n\n" + tail;
    const std::string full = "\n\nThanks\n" + tail;
    EXPECT_EQ(Text(credits, 0), left + left) << "each block holds its text twice";
    EXPECT_EQ(Text(credits, 1), right + right);
    EXPECT_EQ(Text(credits, 2), full + full);
    EXPECT_GT(credits->GetHalfHeight(), 0);
}

TEST_F(CreditsTest, ALineOverTheLimitIsCutNotSplit) {
    const std::string longLine(TCredits::kMaxLineBytes + 200, 'x');
    TCredits* credits = Open(longLine + "\nEnd\n", "");
    const std::string full = Text(credits, 2);
    const std::string once = full.substr(0, full.size() / 2);
    EXPECT_EQ(once.substr(0, 1 + TCredits::kMaxLineBytes + 1 + 4),
              "\n" + std::string(TCredits::kMaxLineBytes, 'x') + "\nEnd\n");
}

TEST_F(CreditsTest, ScrollsAfterThePauseAndLoops) {
    TCredits* credits = Open("A|B\nC\n", ", time = 60000, intropause = 3000");
    const float half = float(credits->GetHalfHeight());
    ASSERT_GT(half, 0.0f);
    struct Case {
        uint32_t elapsed;
        float offset;
    };
    const Case cases[] = {
        {0, 0.0f}, {3000, 0.0f}, {4000, half / 60.0f}, {33000, half / 2.0f}, {63000, 0.0f}, {64000, half / 60.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(credits->ScrollOffset(c.elapsed), c.offset, 1e-3f) << c.elapsed;

    // A time of 0 or below stands still, and a font size below 1 reads 16 (both divide).
    TCredits* still = Open("A\n", ", time = 0, fontsize = 0", "still");
    ASSERT_NE(still, credits);
    EXPECT_EQ(still->ScrollOffset(50000), 0.0f);
    EXPECT_EQ(Text(still, 2).size(), 2 * (1 + 2 + 160 / 16));
    Frame();  // drawing a still text divides by nothing
}

TEST_F(CreditsTest, AMissingFileLeavesTheEmptyColumns) {
    Lua("MakeDialog { CreditsWindow { name = 'credits', x = 0, y = 0, w = 100, h = 32, file = 'nothere.txt',"
        " fontsize = 16, time = 1000 } }");
    TCredits* credits = static_cast<TCredits*>(mScreen->FindChild("credits", 1));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(Text(credits, 0), "\n\n\n\n\n\n");
    Frame();
}

}  // namespace
