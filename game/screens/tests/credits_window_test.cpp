// The credits: entries formatted into the three columns, a long line cut rather than split, and
// the scroll under a test clock (opening pause, speed, loop), standing still on a "time" of 0; the
// committed screen shows its version, and the story's finale ends in it.
#include "game/screens/credits_window.h"

#include "engine/core/global_settings.h"
#include "engine/ui/asset_loaders.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "game/screens/tests/screen_fixture.h"

#include <memory>
#include <string>

namespace {

// Opens credits windows through Lua dialogs, mostly over a short text file written for the test,
// then reads their text blocks or asks for the scroll offset at a chosen elapsed time. Block 0 is
// the left column, 1 the right and 2 the full width. A line of the file takes up a line in all
// three, blank where it has no text, which keeps the columns level. Each block repeats its text so
// that the scroll can loop after half its height. The last two tests run the committed scripts
// instead, and a font layer is made only where real letters must be drawn.
class CreditsTest : public ScreenTest {
protected:
    void TearDown() override {
        ScreenTest::TearDown();  // the windows go before the fonts they drew with
        mFonts.reset();
    }
    // The file is written first because the window reads it while the dialog is being built. The
    // keys are spliced in after columngap, so they must be empty or start with a comma. A test
    // that keeps several windows open must give each its own name, since the result is looked up
    // by name.
    TCredits* Open(const std::string& text, const std::string& keys, const std::string& name = "credits") {
        WriteAsset("credits.txt", std::vector<uint8_t>(text.begin(), text.end()));
        Lua("MakeDialog { CreditsWindow { name = '" + name + "', x = 0, y = 0, w = 400, h = 160, file = 'credits.txt',"
            " headercolor = { 1, 0.5, 0, 1 }, columnwidth = 150, columngap = 20" +
            keys + " } }");
        return static_cast<TCredits*>(mScreen->FindChild(name.c_str(), 1));
    }
    static std::string Text(const TCredits* credits, int block) { return credits->GetBlock(block)->GetText().CStr(); }

    std::unique_ptr<TFontLayer> mFonts;
};

TEST_F(CreditsTest, EntriesAreTrimmedAndTheirBracketsColoured) {
    struct Case {
        const char* entry;
        const char* shown;
    };
    // The newline is added even to an empty or blank entry, so such a line still takes up its
    // height. Blanks and tabs go from both ends, while those inside, as in "Jo [Smith]!", stay.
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
    // The window's height over the font size: 160 / 16 gives ten empty lines, one windowful, after
    // the last entry.
    const std::string tail(160 / 16, '\n');
    // Opening newline, the header, then a blank where "Thanks" stands in the full-width block. The
    // header colour { 1, 0.5, 0, 1 } becomes ff7f00ff: 0.5 * 255 is 127.5, and the fraction is
    // dropped to give 7f.
    const std::string left = "\n<font color='ff7f00ff'>Art</font>\n\n" + tail;
    // The file's line ends in \r\n, and the \r must not stay behind the name.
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
    // The block holds its text twice, so the first half is one full copy.
    const std::string once = full.substr(0, full.size() / 2);
    // The length adds up the opening newline, the cut line, its newline and the four bytes of
    // "End\n". Had the 200 surplus bytes been split off, they would stand where "End" is expected.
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
    // One pass over half the block takes 60000 ms, after a pause of 3000. At 4000 the scroll has
    // run for 1000 ms, so the offset is half / 60; at 33000 it is halfway. At 63000 the pass is
    // complete and the offset is back at 0, and 64000 shows that the pause isn't repeated.
    const Case cases[] = {
        {0, 0.0f}, {3000, 0.0f}, {4000, half / 60.0f}, {33000, half / 2.0f}, {63000, 0.0f}, {64000, half / 60.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(credits->ScrollOffset(c.elapsed), c.offset, 1e-3f) << c.elapsed;

    // A time of 0 or below stands still, and a font size below 1 reads 16 (both divide).
    TCredits* still = Open("A\n", ", time = 0, fontsize = 0", "still");
    // The first window is still open, so a shared name could have found that one again.
    ASSERT_NE(still, credits);
    EXPECT_EQ(still->ScrollOffset(50000), 0.0f);
    // Each copy has the opening newline, "A\n" and 160 / 16 = 10 empty lines, 13 bytes, so 26 in
    // all. Ten is the count for a font size of 16, which shows that the 0 was replaced.
    EXPECT_EQ(Text(still, 2).size(), 2 * (1 + 2 + 160 / 16));
    Frame();  // drawing a still text divides by nothing
}

TEST_F(CreditsTest, TheFontSizeIsRoundedAndOneNoIntHoldsReadsTheDefault) {
    struct Case {
        const char* keys;
        int size;
    };
    // Halves round up, so 20.5 gives 21 while 20.4 gives 20. 1e300 is beyond an int's range and
    // falls back to 16.
    const Case cases[] = {{", fontsize = 20.5", 21}, {", fontsize = 20.4", 20}, {", fontsize = 1e300", 16}};
    for (const Case& c : cases) {
        // The row's index makes the name unique, as the windows of earlier rows stay open.
        const std::string name = "credits" + std::to_string(&c - cases);
        TCredits* credits = Open("A\n", c.keys, name);
        ASSERT_NE(credits, nullptr) << c.keys;
        EXPECT_EQ(credits->GetBlock(2)->GetFontSize(), c.size) << c.keys;
    }
    // Exactly one message: the two sizes that merely needed rounding are accepted silently.
    EXPECT_EQ(CountLogged("TCredits::Init: 1e+300 is no number an int holds"), 1);
}

TEST_F(CreditsTest, AMissingFileLeavesTheEmptyColumns) {
    Lua("MakeDialog { CreditsWindow { name = 'credits', x = 0, y = 0, w = 100, h = 32, file = 'nothere.txt',"
        " fontsize = 16, time = 1000 } }");
    TCredits* credits = static_cast<TCredits*>(mScreen->FindChild("credits", 1));
    ASSERT_NE(credits, nullptr);
    // With no entries a copy is the opening newline plus 32 / 16 = 2 empty lines, so three
    // newlines, and six when doubled.
    EXPECT_EQ(Text(credits, 0), "\n\n\n\n\n\n");
    Frame();
}

TEST_F(CreditsTest, TheCommittedScreenShowsItsVersionUnderTheScrollingLines) {
    // Set before the script runs, because the label is built from it.
    SetGlobalSetting("version", "1.2.3.4");
    mFonts = std::make_unique<TFontLayer>();
    RegisterEngineAssetLoaders();
    for (const char* file : {"scripts/credits.lua", "credits.txt", "fonts/arial.mvec", "screens/credits_back.png",
                             "screens/credits_band.png"})
        CopyAsset(file, file);
    Lua("SwapToModal('scripts/credits.lua')");
    TWindow* credits = mScreen->FindChild("credits", -1);
    TWindow* version = mScreen->FindChild("version", -1);
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(static_cast<TText*>(version)->GetLabel(), "version 1.2.3.4");
    // A child outside its parent is cut away whole.
    const TRect inner = version->GetRect();
    EXPECT_GE(inner.top, 0);
    EXPECT_LE(inner.bottom, credits->GetHeight());
    Frame();
    const TRect shown = version->GetScreenRect();
    // Counts dark pixels inside the label's rectangle, judged by bits 16 to 23 of the colour.
    // Frame() has to come first, since it draws the picture being read.
    int ink = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
        for (int x = shown.left; x < shown.right; ++x)
            ink += ((Pixel(x, y) >> 16) & 0xff) < 150;
    EXPECT_GT(ink, 40) << "the version's letters are drawn";
    // The settings are global and would otherwise carry the version into later tests.
    ClearGlobalSettings();
}

TEST_F(CreditsTest, TheStorysFinaleEndsInTheCredits) {
    for (const char* file : {"scripts/comic_finale.lua", "scripts/credits.lua", "credits.txt"})
        CopyAsset(file, file);
    Lua("SwapToModal('scripts/comic_finale.lua')");
    ASSERT_NE(mScreen->FindChild("comic", -1), nullptr);
    // Calls the function that a press on the comic runs; the third call is the one that moves on
    // to the credits.
    for (int click = 0; click < 3; ++click)
        Lua("AdvanceScreen()");
    // Closed windows are deleted late, so without this the comic could still be found.
    mManager->RunDeferredDeletes();
    EXPECT_EQ(mScreen->FindChild("comic", -1), nullptr);
    TWindow* credits = mScreen->FindChild("credits", -1);
    ASSERT_NE(credits, nullptr);
    // The name alone would match any window called "credits"; this confirms its type.
    EXPECT_TRUE(credits->IsKindOf(TCredits::GetFactory()));
    EXPECT_EQ(mManager->GetTopModal(), mScreen) << "the credits take the comic's place; their Close ends it";
}

}  // namespace
