// The two click surfaces the scripts build around: the store pet / difficulty chooser and the
// comic window.
#include "game/core/game_mode.h"
#include "game/core/shop_world.h"
#include "game/screens/adopt_window.h"
#include "game/screens/comic_window.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text_block.h"
#include "game/screens/tests/screen_fixture.h"

#include <fstream>
#include <iterator>

#include <memory>
#include <string>

namespace {

// Sends synthetic mouse events to the two windows and reads the outcome from their getters, from
// the shop world's store pet and from a Lua string. SetUp defines PopModal and CloseWindow as
// recorders that append to gRan, and Ran() returns that string and empties it, so a check sees
// just the calls made since the last one. A test that needs a world creates mWorld before it
// clicks; the chooser is never handed it. Challenge mode is a query held outside the fixture, so
// it has to be taken back after a test.
class ChoiceTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Lua("gRan = ''\n"
            "function PopModal(name) gRan = gRan .. 'pop ' .. name .. ' ' end\n"
            "function CloseWindow() gRan = gRan .. 'close ' end\n");
    }
    void TearDown() override {
        // The world goes before the base fixture is taken down, the reverse of the order in which
        // they were built.
        mWorld.reset();
        // Without this the next test would still open a chooser in whatever mode was set here.
        SetChallengeModeQuery(nullptr);
        ScreenTest::TearDown();
    }
    void Challenge(bool on) {
        // Captured by value: the query is called after this method has returned, when a reference
        // to the parameter would dangle.
        SetChallengeModeQuery([on] { return on; });
    }
    AdoptWindow* Chooser() {
        AdoptWindow* window = Open<AdoptWindow>(730, 330);
        return window;
    }
    // The move comes first because the chooser tracks a hovered panel from OnMouseMove; press and
    // release then follow at the same point, as with a real mouse.
    static void Click(TWindow* window, int x, int y) {
        const TPoint p(x, y);
        window->OnMouseMove(&p);
        window->OnMouseDown(&p);
        window->OnMouseUp(&p);
    }
    std::string Ran() {
        const std::string ran = Global("gRan");
        Lua("gRan = ''");
        return ran;
    }
    // Null until a test fills it, which is how the test without a world gets its state.
    std::unique_ptr<ShopWorld> mWorld;
};

TEST_F(ChoiceTest, EachPanelChoosesItsPetOnceAndPopsTheMenu) {
    struct Case {
        int x, y;
        StorePetKind kind;
        const char* ran;
    };
    // Panel centres are 150 apart. The misses pin the first panel to x 165 up to but not including
    // 265, and to y below 230: (265, 229) fails on x alone, (215, 230) on y alone, and 290 lies in
    // the gap before the second panel.
    const Case cases[] = {
        {215, 180, StorePetKind::kPuppy, "pop adoptmenu "},     // left
        {365, 180, StorePetKind::kKitten, "pop adoptmenu "},    // middle
        {515, 180, StorePetKind::kHedgehog, "pop adoptmenu "},  // right
        {164, 180, StorePetKind::kNone, ""},                    // just left of the first panel
        {265, 229, StorePetKind::kNone, ""},                    // right and bottom edges are outside
        {215, 230, StorePetKind::kNone, ""},
        {290, 180, StorePetKind::kNone, ""},                    // between panels
    };
    for (const Case& c : cases) {
        // A new world for each row, so mStorePet starts at kNone and a row that misses can't
        // inherit the pet chosen by the row before.
        mWorld = std::make_unique<ShopWorld>(BareWorld{});
        AdoptWindow* chooser = Chooser();
        Click(chooser, c.x, c.y);
        EXPECT_EQ(mWorld->mStorePet.GetPetKind(), c.kind)
            << c.x << "," << c.y;
        EXPECT_EQ(Ran(), c.ran) << c.x << "," << c.y;
        if (c.kind != StorePetKind::kNone) {
            // Lands on the middle panel, so in the puppy and hedgehog rows an overwritten choice
            // would show as a kitten. In the kitten row the pet can't change, and it is the empty
            // Ran() that proves the click was ignored.
            Click(chooser, 365, 180);  // a second click comes after the choice
            EXPECT_EQ(mWorld->mStorePet.GetPetKind(), c.kind) << "the choice stands";
            EXPECT_EQ(Ran(), "") << "the menu is popped once";
        }
        // The window is removed before the world it writes its choice to.
        Remove(chooser);
        mWorld.reset();
    }
}

TEST_F(ChoiceTest, ChallengePanelsNameTheDifficulties) {
    struct Case {
        bool challenge;
        const char* heading;
        const char* names[3];
    };
    // The expected texts are label keys, and the heading is compared together with its outline
    // markup.
    const Case cases[] = {
        {false, "chooseyourpet", {"storepuppyname", "storekittenname", "storehedgehogname"}},
        {true, "challengemode", {"easy", "medium", "hard"}},
    };
    for (const Case& c : cases) {
        // Has to precede Chooser(): the labels are read straight after opening, with no event in
        // between that could refresh them.
        Challenge(c.challenge);
        AdoptWindow* chooser = Chooser();
        EXPECT_EQ(std::string(chooser->GetHeadingText().CStr()),
                  std::string("<outline color='ffffff' size=3>") + c.heading + "</outline>");
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(chooser->GetNameText(i).CStr(), c.names[i]) << i;
        EXPECT_STREQ(chooser->GetTitleText(1).CStr(), "bluekittentitle") << "titles stay the pets'";
        Remove(chooser);
    }
}

TEST_F(ChoiceTest, HoverOutlinesOnePanelAndLaysOutOnlyOnChange) {
    AdoptWindow* chooser = Chooser();
    // Opening may lay text out too, so the later counts are taken relative to this one.
    const int layouts = chooser->GetLayoutCount();
    const auto move = [chooser](int x, int y) {
        const TPoint p(x, y);
        chooser->OnMouseMove(&p);
    };
    move(200, 150);
    EXPECT_EQ(chooser->GetHovered(), 0);
    EXPECT_STREQ(chooser->GetNameText(0).CStr(), "<outline color='ffffff' size=2>storepuppyname</outline>");
    EXPECT_STREQ(chooser->GetNameText(1).CStr(), "storekittenname");
    move(230, 200);  // the same panel
    // Entering panel 0 costs one layout and moving within it none. Leaving every panel is a change
    // as well, since the outline has to come off, and brings the total to two.
    EXPECT_EQ(chooser->GetLayoutCount(), layouts + 1);
    move(600, 400);
    EXPECT_EQ(chooser->GetHovered(), -1);
    EXPECT_STREQ(chooser->GetNameText(0).CStr(), "storepuppyname");
    EXPECT_EQ(chooser->GetLayoutCount(), layouts + 2);
}

// Each pet's name fits inside its panel's frame at the largest size that fits (the keys stand
// in for the names here, longer than "Pink Hedgehog"), and hovering outlines it at that size.
TEST_F(ChoiceTest, TitlesFitTheirFramesAtTheLargestSizeThatFits) {
    TFontLayer fonts;
    std::ifstream font(std::string(TW_SOURCE_DIR) + "/assets/fonts/kidprint.mvec", std::ios::binary);
    // The font must be among the fixture's assets before the chooser opens, because the chooser
    // measures its titles with it.
    WriteAsset("fonts/kidprint.mvec", std::vector<uint8_t>(std::istreambuf_iterator<char>(font), {}));
    AdoptWindow* chooser = Chooser();
    // Measures a text independently of the window. The block must be wider than kTitleWidth, or a
    // title too long for its frame could wrap and seem to fit.
    auto widthAt = [](const char* text, int size) {
        TextBlockPtr block(TTextBlock::Create(text, 415, 309, 0, "fonts/kidprint.mvec", size, TVec4(0, 0, 0, 1)));
        TRect measured;
        block->Measure(&measured, 1.0f);
        return measured.Width();
    };
    const char* const titles[] = {"bluepuppytitle", "bluekittentitle", "bluehedgehogtitle"};
    // Guards the test itself: if the longest title fitted at full size, the shrinking checked in
    // the loop would never happen.
    ASSERT_GT(widthAt(titles[2], AdoptWindow::kTitleSize), AdoptWindow::kTitleWidth) << "too long at full size";
    EXPECT_LE(widthAt("Grey Kitten", AdoptWindow::kTitleSize), AdoptWindow::kTitleWidth) << "a short name keeps it";
    for (int i = 0; i < AdoptWindow::kPanels; ++i) {
        const int size = chooser->GetTitleSize(i);
        EXPECT_GT(chooser->GetTitleWidth(i), 0) << titles[i];
        EXPECT_LE(chooser->GetTitleWidth(i), AdoptWindow::kTitleWidth) << titles[i];
        EXPECT_EQ(chooser->GetTitleWidth(i), widthAt(titles[i], size)) << titles[i];
        // Shows that the size is the largest possible: a title settled at 20, say, must be too
        // wide at 21. At kTitleSize there is no larger size to try.
        if (size < AdoptWindow::kTitleSize) {
            EXPECT_GT(widthAt(titles[i], size + 1), AdoptWindow::kTitleWidth) << titles[i] << " at " << size + 1;
        }
    }
    const int hedgehog = chooser->GetTitleSize(2);
    const TPoint over(515, 180);
    chooser->OnMouseMove(&over);
    // Without a real hit on panel 2 the size would trivially stay the same and the next check
    // would prove nothing.
    ASSERT_EQ(chooser->GetHovered(), 2);
    EXPECT_EQ(chooser->GetTitleSize(2), hedgehog) << "the outline keeps the size";
    // Removed here while the local font layer still exists; TearDown runs only after that layer is
    // gone.
    Remove(chooser);
}

// Opened by a stray script with no game running: a click still lets the player out.
TEST_F(ChoiceTest, WithoutAWorldAClickOnlyPopsTheMenu) {
    AdoptWindow* chooser = Chooser();
    Click(chooser, 365, 180);
    EXPECT_EQ(Ran(), "pop adoptmenu ");
    // One click is three mouse events, yet they leave a single message.
    EXPECT_EQ(CountLogged("AdoptWindow: no shop world"), 1) << "logged once";
    Remove(chooser);
    // A kind forced from the number 7 gets the cat's prefix, so an odd value still names a sprite
    // set.
    EXPECT_EQ(std::string(AdoptWindow::GetPetSpritePrefix(static_cast<StorePetKind>(7))), "shop_cat/sc");
}

TEST_F(ChoiceTest, ComicPressAdvancesAndAComicWithoutAdvanceCloses) {
    TComicWindow* comic = Open<TComicWindow>();
    Lua("gAdvanced = 0\nfunction AdvanceScreen() gAdvanced = gAdvanced + 1 end");
    const TPoint p(400, 300);
    EXPECT_TRUE(comic->OnMouseDown(&p));
    EXPECT_FALSE(comic->OnMouseUp(&p)) << "a release does nothing";
    EXPECT_TRUE(comic->OnMouseMove(&p)) << "movement never reaches the windows behind";
    comic->OnMouseDown(&p);
    // Two presses, one release and one move add up to 2, so presses alone advance the comic.
    EXPECT_EQ(Global("gAdvanced"), "2");
    EXPECT_EQ(Ran(), "");

    Lua("AdvanceScreen = nil");
    // The same window now closes, so the function is looked up at each press and not once at
    // opening.
    comic->OnMouseDown(&p);
    EXPECT_EQ(Ran(), "close ") << "else the comic could never be left";
    EXPECT_EQ(CountLogged("defines no AdvanceScreen"), 1);
}

}  // namespace
