// The cross-sell window: game slots, logos, the site link and its layout script.
#include "engine/online/xsell_window.h"

#include "engine/core/path_map.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/tests/ui_application_fixture.h"
#include "engine/ui/text.h"
#include "engine/ui/window_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A layout with every window the screen uses; buttons and logos given by their centres.
constexpr const char* kLayout = R"(
local function Slot(n)
    return Group { Text { name = 'descrip' .. n, x = 10, y = n * 40, w = 400, h = 30, label = '#' },
                   Window { name = 'xsellbutton' .. n, x = 500, y = n * 40, w = 40, h = 20 } }
end
MakeDialog { XSellWindow { name = 'xsell', w = 800, h = 600,
    Text { name = 'centertext1', x = 10, y = 0, w = 400, h = 20, label = '#' },
    Text { name = 'centertext2', x = 10, y = 20, w = 400, h = 20, label = '#' },
    Slot(1), Slot(2), Slot(3), Slot(4), Slot(5), Slot(6), Slot(7), Slot(8),
    Window { name = 'sitelogo', x = 100, y = 560, w = 60, h = 30 },
    Window { name = 'quillbrooklogo', x = 700, y = 560, w = 60, h = 30 },
    Window { name = 'gamesite', x = 400, y = 560, w = 100, h = 40 } } }
)";

// Builds one game entry whose number shows up in both texts. For example, 2 without link text
// gives the description "Game 2" and a link ending in /2, so a mix-up between slots is visible.
std::string GameInfo(int n, bool withLinkText) {
    std::string entry = "<gameinfo description=\"Game " + std::to_string(n) + "\" link=\"https://example.invalid/" +
                        std::to_string(n) + "\"";
    // Without link text the attribute is left out altogether rather than written empty.
    return entry + (withLinkText ? " linktext=\"Play it\"/>" : "/>");
}

// Opens the window through the real window manager and a script layout, the way a game would. Open
// must come before Child, Text or Shown, because these look below mWindow.
class XSellWindowTest : public UiApplicationTest {
protected:
    void SetUp() override {
        RegisterCrossSellWindow();  // before the window manager's script registers the type
        UiApplicationTest::SetUp();
    }
    void TearDown() override {
        // The base goes first, so the factory is still set while the window manager is taken down.
        // The factory is static and would otherwise stay set for later tests.
        UiApplicationTest::TearDown();
        TWindowManager::SetCrossSellFactory(nullptr);
    }
    // An empty xml text means that no file is written, which is how the missing-file case is made.
    TXSellWindow* Open(const std::string& xml) {
        if (!xml.empty())
            WriteAsset("xsell/xsell.xml", xml);
        mManager->GetScript()->DoLuaString(kLayout);
        // Only works after the layout has run: creating the window is what gives the script its
        // SetupXSell function.
        mManager->GetScript()->DoLuaString("SetupXSell()");
        TWindow* window = mManager->GetTopModal()->FindChild("xsell", -1);
        EXPECT_TRUE(window && window->IsKindOf(TXSellWindow::ClassId()));
        mWindow = static_cast<TXSellWindow*>(window);
        return mWindow;
    }
    TWindow* Child(const std::string& name) { return mWindow->FindChild(name.c_str(), -1); }
    // A missing window gives "(missing)", so a comparison fails with a readable text. The name
    // must belong to a text window, since the cast does not check it.
    std::string Text(const std::string& name) {
        TWindow* window = Child(name);
        return window ? std::string(static_cast<TText*>(window)->GetLabel().CStr()) : "(missing)";
    }
    // The window must exist in the layout; this only asks for the flag of the window itself, not
    // of its parents.
    bool Shown(const std::string& name) { return (Child(name)->GetFlags() & kWindowVisible) != 0; }

    // Not owned: the window belongs to the modal window on top of the manager's stack.
    TXSellWindow* mWindow = nullptr;
};

TEST_F(XSellWindowTest, GamesFillTheirSlotsAndTheRestAreHidden) {
    Open("<xsell>" + GameInfo(1, true) + GameInfo(2, false) + GameInfo(3, true) +
         "<sitelink link=\"https://example.invalid/\"/><centertext text1=\"More\" text2=\"Fun\"/></xsell>");
    // The anchor's id is the name of the slot's button, which ties the link in the text to that
    // button.
    EXPECT_EQ(Text("descrip1"), "Game 1 <u><font color=\"003cff\"><a id='xsellbutton1'>Play it</a></font></u>");
    EXPECT_EQ(Text("descrip2"), "Game 2") << "no link text, no link markup";
    EXPECT_EQ(Text("centertext1"), "More");
    EXPECT_EQ(Text("centertext2"), "Fun");
    // Three games leave slots 1 to 3 visible and hide 4 to 8, text and button alike.
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Shown("descrip" + std::to_string(n)), n <= 3) << n;
        EXPECT_EQ(Shown("xsellbutton" + std::to_string(n)), n <= 3) << n;
    }
    EXPECT_TRUE(Shown("gamesite"));
    EXPECT_STREQ(mWindow->GetLink(0).CStr(), "https://example.invalid/");
    EXPECT_STREQ(mWindow->GetLink(3).CStr(), "https://example.invalid/3");
    // Slot 4 is in range but was not filled, while 8 lies outside the range. Both give an empty
    // link.
    EXPECT_STREQ(mWindow->GetLink(4).CStr(), "");
    EXPECT_STREQ(mWindow->GetLink(8).CStr(), "");
}

TEST_F(XSellWindowTest, LogosAndButtonsAreMovedFromTheirCentres) {
    Open("<xsell>" + GameInfo(1, true) + "</xsell>");
    struct Case {
        const char* name;
        int left, top;
    };
    // Half the size is taken off the layout position: button 1 goes from 500, 40 to 500 - 20 = 480
    // and 40 - 10 = 30. Button 7 moves although its slot is hidden; button 8 is not among the
    // centred ones and stays at 500, 320.
    const Case cases[] = {{"xsellbutton1", 480, 30}, {"xsellbutton7", 480, 270},   {"xsellbutton8", 500, 320},
                          {"sitelogo", 70, 545},     {"quillbrooklogo", 670, 545}, {"gamesite", 350, 540}};
    for (const Case& c : cases) {
        EXPECT_EQ(Child(c.name)->GetRect().left, c.left) << c.name;
        EXPECT_EQ(Child(c.name)->GetRect().top, c.top) << c.name;
    }
}

TEST_F(XSellWindowTest, WithoutASiteLinkTheSiteButtonIsHiddenAndOpensNothing) {
    Open("<xsell>" + GameInfo(1, true) + "</xsell>");
    EXPECT_FALSE(Shown("gamesite"));
    EXPECT_STREQ(mWindow->GetLink(0).CStr(), "");
    // 0 has no site link here, 9 and -1 are outside the slots, 0/0 is not a number and 1e300 fits
    // no int.
    for (const char* call : {"LaunchGameLink(0)", "LaunchGameLink(9)", "LaunchGameLink(-1)", "LaunchGameLink(0/0)",
                             "LaunchGameLink(1e300)"})
        mManager->GetScript()->DoLuaString(call);  // nothing to open, nothing raised
    EXPECT_EQ(CountLogged("Lua Error"), 0);
}

TEST_F(XSellWindowTest, OnlySevenGamesAreShown) {
    std::string xml = "<xsell>";
    for (int n = 1; n <= 9; ++n)
        xml += GameInfo(n, false);
    Open(xml + "</xsell>");
    EXPECT_EQ(Text("descrip7"), "Game 7");
    // Slot 8 exists in the layout, but the eighth and ninth entries are skipped, so it is hidden
    // like any unfilled slot.
    EXPECT_FALSE(Shown("descrip8"));
    EXPECT_STREQ(mWindow->GetLink(7).CStr(), "https://example.invalid/7");
}

TEST_F(XSellWindowTest, WithoutTheFileEveryGameIsHiddenAndTheCentringStillHappens) {
    Open("");
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(Shown("descrip" + std::to_string(n))) << n;
    // The site button is only hidden when a file was read that has no site link. With no file at
    // all it stays visible.
    EXPECT_TRUE(Shown("gamesite"));
    EXPECT_EQ(Child("gamesite")->GetRect().left, 350);
}

TEST_F(XSellWindowTest, TheGamesLayoutRunsAndFillsItself) {
    std::ifstream file(std::string(TW_SOURCE_DIR) + "/assets/xsell/xsell.lua");
    std::stringstream layout;
    layout << file.rdbuf();
    // A layout that could not be opened would leave an empty text here, and the later checks would
    // then fail for a misleading reason.
    ASSERT_FALSE(layout.str().empty());
    WriteAsset("xsell/xsell.lua", layout.str());
    WriteAsset("xsell/xsell.xml",
               "<xsell>" + GameInfo(1, true) + "<sitelink link=\"https://example.invalid/\"/></xsell>");
    // Nothing in this test calls SetupXSell, so the filled slot below shows that the layout script
    // does so itself.
    EXPECT_TRUE(mManager->GetScript()->DoLuaFile("xsell/xsell.lua"));
    EXPECT_EQ(CountLogged("Lua Error"), 0) << LogText();
    mWindow = static_cast<TXSellWindow*>(mManager->GetTopModal()->FindChild("xsell", -1));
    ASSERT_NE(mWindow, nullptr);
    EXPECT_EQ(Text("descrip1"), "Game 1 <u><font color=\"003cff\"><a id='xsellbutton1'>Play it</a></font></u>");
    EXPECT_FALSE(Shown("descrip2"));
    EXPECT_TRUE(Shown("gamesite"));
}

TEST_F(XSellWindowTest, ItsLuaFunctionsLeaveWithIt) {
    // Made directly and not through the manager, so that the test decides when it is destroyed.
    auto window = std::make_unique<TXSellWindow>();
    mManager->GetScript()->DoLuaString("gKind = type(SetupXSell) .. type(LaunchGameLink)");
    window.reset();
    mManager->GetScript()->DoLuaString("gAfter = type(SetupXSell) .. type(LaunchGameLink)");
    lua_State* L = mManager->GetScript()->GetState();
    // The two type names are joined without a gap: both functions exist while the window lives and
    // both are nil afterwards.
    for (const auto& [global, expected] : {std::pair<const char*, const char*>{"gKind", "functionfunction"},
                                           std::pair<const char*, const char*>{"gAfter", "nilnil"}}) {
        lua_pushstring(L, global);
        // Replaces the name on the stack with the global's value, so the single pop below leaves
        // the stack as it was.
        lua_gettable(L, LUA_GLOBALSINDEX);
        EXPECT_STREQ(lua_tostring(L, -1), expected) << global;
        lua_pop(L, 1);
    }
}

}  // namespace
