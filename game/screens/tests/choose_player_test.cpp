// The player list: the text handed to the script (capped table, full count, any bytes in a
// name arriving unchanged and running no code), the selected button, a listed player the
// registry lost, and a late deletion leaving a successor's functions bound.
#include "game/screens/choose_player.h"
#include "game/screens/custom_text_edit.h"

#include "engine/script/lua_quoted.h"
#include "engine/ui/button.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/text.h"
#include "engine/ui/text_block.h"
#include "game/core/user_map.h"
#include "game/screens/tests/screen_fixture.h"

#include <string>
#include <vector>

namespace {

// The script's side: keeps the arguments; names joined by "/".
const char* const kRecorder =
    "function UpdatePlayerChoices(current, count, names)"
    "  gCurrent = current; gCount = count; gNames = table.concat(names, '/'); gListed = table.getn(names)"
    "end";

std::string Dialog(int buttons, const std::string& name) {
    std::string text = "MakeDialog { ChoosePlayerWindow { name = '" + name + "', x = 0, y = 0, w = 400, h = 400,";
    for (int i = 0; i < buttons; ++i)
        text += " Button { name = 'button" + std::to_string(i) + "', type = kToggle, x = 10, y = " +
                std::to_string(10 + 30 * i) + ", w = 100, h = 25 },";
    return text + " } }";
}

class ChoosePlayerTest : public ScreenTest {
protected:
    TChoosePlayer* Open(int buttons = 10, const std::string& name = "chooser") {
        Lua(kRecorder);
        Lua(Dialog(buttons, name));
        return static_cast<TChoosePlayer*>(mScreen->FindChild(name.c_str(), 1));
    }
    // Exactly these players: the profile is kept on disk between contexts.
    void OnlyPlayers(const std::vector<const char*>& names) {
        if (!GameContext::Get())
            Players({});
        GameContext* context = GameContext::Get();
        while (context->GetNumUsers() > 0)
            context->DeleteUser(0);
        for (const char* name : names)
            context->CreateNewUser(name);
    }
    void Press(TWindow* chooser, int index, bool on = true) {
        CastToButton(chooser->FindChild(("button" + std::to_string(index)).c_str(), -1))->SetToggleState(on);
    }
};

TEST_F(ChoosePlayerTest, HandsTheScriptTheListInStoreOrder) {
    struct Case {
        std::vector<const char*> players;
        int current;
        const char* call;
    };
    const Case cases[] = {
        {{}, -1, "UpdatePlayerChoices( -1, 0, {} )"},
        {{"Ann", "Bob", "Cy"}, 1, "UpdatePlayerChoices( 1, 3, {'Ann','Bob','Cy',} )"},
        {{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "B0", "B1"}, 11,
         "UpdatePlayerChoices( 11, 12, {'A0','A1','A2','A3','A4','A5','A6','A7','A8','A9',} )"},
        {{"O'Neil"}, 0, "UpdatePlayerChoices( 0, 1, {'O\\039Neil',} )"},
    };
    for (const Case& c : cases) {
        OnlyPlayers(c.players);
        if (c.current >= 0)
            GameContext::Get()->SetCurrentUser(c.current);
        EXPECT_EQ(TChoosePlayer::PlayerChoicesCall(), c.call);
    }
    // Opening runs it: the table is capped at ten, the count is not.
    OnlyPlayers(cases[2].players);
    TChoosePlayer* chooser = Open();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(Global("gCount"), "12");
    EXPECT_EQ(Global("gListed"), "10");
    EXPECT_EQ(Global("gCurrent"), "11");
    Remove(chooser);
}

TEST_F(ChoosePlayerTest, AnyBytesInANameArriveUnchangedAndRunNothing) {
    const std::vector<std::string> names = {"O'Neil", "back\\slash", "line\nbreak", "cr\rtab\t",
                                            "x'); gHacked = 1 --", "\x7f\x80\xff", "]]"};
    for (const std::string& name : names) {
        lua_pushnil(L());
        lua_setglobal(L(), "gBack");
        Lua("gBack = " + LuaQuoted(TString(name.c_str())));
        lua_getglobal(L(), "gBack");
        const char* back = lua_tostring(L(), -1);
        const size_t length = lua_strlen(L(), -1);
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(std::string(back, length), name);
        lua_pop(L(), 1);
    }
    EXPECT_EQ(Global("gHacked"), "nil");
    // Through the window: a stored name with a quote reaches the script whole.
    Players({"Ann", "O'Neil"});
    TChoosePlayer* chooser = Open();
    EXPECT_EQ(Global("gNames"), "Ann/O'Neil");
    Remove(chooser);
}

TEST_F(ChoosePlayerTest, TheSelectionIsTheFirstButtonOn) {
    Players({"Ann", "Bob", "Cy"});
    TChoosePlayer* chooser = Open(3);
    ASSERT_NE(chooser, nullptr);
    struct Case {
        std::vector<int> on;
        int index;
        const char* name;
    };
    const Case cases[] = {{{}, 0, "Ann"}, {{2}, 2, "Cy"}, {{1, 2}, 1, "Bob"}};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            Press(chooser, i, false);
        for (int i : c.on)
            Press(chooser, i);
        Lua("gIndex = GetCurrentSelectedUser(); gName = GetSelectedPlayerName()");
        EXPECT_EQ(Global("gIndex"), std::to_string(c.index));
        EXPECT_EQ(Global("gName"), c.name);
    }
    Remove(chooser);

    // No players and no button on: player 0, named by nothing.
    OnlyPlayers({});
    chooser = Open(0);
    Lua("gIndex = GetCurrentSelectedUser(); gName = GetSelectedPlayerName()");
    EXPECT_EQ(Global("gIndex"), "0");
    EXPECT_EQ(Global("gName"), "");
    Remove(chooser);
}

TEST_F(ChoosePlayerTest, AListedPlayerTheRegistryLostIsRegisteredBeforeTheList) {
    Players({"Ann", "Bob"});
    ASSERT_FALSE(UserMap::Get()->GetStem("Bob").IsEmpty());
    mUsers->RemoveUser("Bob");
    ASSERT_TRUE(UserMap::Get()->GetStem("Bob").IsEmpty());
    TChoosePlayer* chooser = Open();
    EXPECT_FALSE(UserMap::Get()->GetStem("Bob").IsEmpty());
    EXPECT_EQ(Global("gNames"), "Ann/Bob");
    Remove(chooser);
}

// Windows die late: a list opened since owns the functions and keeps them.
TEST_F(ChoosePlayerTest, ALateDeathLeavesTheSuccessorItsFunctions) {
    Players({"Ann"});
    TChoosePlayer* old = Open();
    TChoosePlayer* next = Open(10, "next");
    ASSERT_NE(next, old);
    Remove(old);
    for (const char* name : {"SetPlayerChoices", "GetCurrentSelectedUser", "GetSelectedPlayerName"})
        EXPECT_EQ(Global(name), "function") << name;
    Lua("gName = GetSelectedPlayerName()");
    EXPECT_EQ(Global("gName"), "Ann");
    Remove(next);
    for (const char* name : {"SetPlayerChoices", "GetCurrentSelectedUser", "GetSelectedPlayerName"})
        EXPECT_EQ(Global(name), "nil") << name;
}

}  // namespace

// The committed list: a name of twenty of the widest letter shows whole on one line of its row
// and of the name field, inside them (not pushed above their top), while a short name keeps the
// laid-out size.
TEST_F(ChoosePlayerTest, TheWidestNameShowsWholeOnOneLine) {
    TFontLayer fonts;
    for (const char* file : {"scripts/chooseplayer.lua", "fonts/arial.mvec"})
        CopyAsset(file, file);
    mManager->RegisterWindowType("TextEdit", TCustomTextEdit::GetFactory());  // as the game does
    const std::string wide(20, 'W');
    OnlyPlayers({"Ann", wide.c_str()});
    Lua("SwapToModal('scripts/chooseplayer.lua')");
    mManager->RunDeferredDeletes();
    TWindow* list = mManager->GetTopModal();
    ASSERT_NE(list, nullptr);
    const auto expectOneLine = [](TText* text, const std::string& what) {
        ASSERT_NE(text, nullptr) << what;
        TTextBlock* block = text->GetBlock();
        ASSERT_NE(block, nullptr) << what;
        const TRect extent = text->GetTextExtent();
        EXPECT_EQ(block->LineCount(), 1) << what;
        EXPECT_GE(extent.top, 0) << what << ": its top cut off";
        EXPECT_LE(extent.bottom, text->GetHeight()) << what;
        EXPECT_LE(extent.Width(), text->GetWidth()) << what;
    };
    const auto rowLabel = [&](int i) {
        TWindow* row = list->FindChild(("button" + std::to_string(i)).c_str(), -1);
        return row ? static_cast<TText*>(row->FindChild("label", -1)) : nullptr;
    };
    expectOneLine(rowLabel(0), "Ann's row");
    expectOneLine(rowLabel(1), "the wide name's row");
    ASSERT_NE(rowLabel(0), nullptr);
    ASSERT_NE(rowLabel(1), nullptr);
    EXPECT_EQ(rowLabel(0)->GetBlock()->GetFontSize(), 20) << "a short name keeps its size";
    EXPECT_LT(rowLabel(1)->GetBlock()->GetFontSize(), 20);

    auto* field = static_cast<TText*>(list->FindChild("nameentry", -1));
    ASSERT_NE(field, nullptr);
    field->SetLabel(wide.c_str());  // as Rename fills it
    expectOneLine(field, "the name field");
    field->SetLabel("Ann");
    EXPECT_EQ(field->GetBlock()->GetFontSize(), 20) << "and gets its size back";
}
