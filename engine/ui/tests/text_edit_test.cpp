// Text windows and entry fields inside a running application: localised labels, links, typing,
// paste from the clipboard, passwords, the Tab ring and markup escaping.
#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/game_state.h"
#include "engine/core/platform_shell.h"
#include "engine/core/string_table.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/tests/script_host_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/modal_window.h"
#include "engine/ui/text_block.h"
#include "engine/ui/text_edit.h"
#include "engine/ui/tests/ui_application_fixture.h"
#include "engine/ui/window_manager.h"

#include <cstdlib>
#include <string>

namespace {

// Builds dialogs from script and drives them as a player would. A test runs MakeDialog, feeds
// events to the window manager through Send or Type, then reads labels, carets, focus or the log.
// Field and Label look windows up in the top modal, so the dialog has to be built before either is
// called. Typed characters go to the focused window, which is why the typing tests set the focus
// first.
class TextEditTest : public UiApplicationTest {
protected:
    // Null when the name is not found or belongs to another kind of window.
    TTextEdit* Field(const char* name) {
        TWindow* window = mManager->GetTopModal()->FindChild(name, -1);
        return window && window->IsKindOf(TTextEdit::ClassId()) ? static_cast<TTextEdit*>(window) : nullptr;
    }
    // The cast is unchecked: pass only names of windows created as Text.
    TText* Label(const char* name) { return static_cast<TText*>(mManager->GetTopModal()->FindChild(name, -1)); }
    // For kEventChar the param is the character, for kEventKeyDown the key code.
    void Send(int code, int param, int modifiers = 0) {
        TEvent event;
        event.code = code;
        event.param = param;
        event.modifiers = modifiers;
        mManager->HandleEvent(&event);
    }
    // Sends character events only, so "\b" and "\t" reach the field as characters, without a key
    // press. The cast keeps bytes above 127 from turning negative where char is signed.
    void Type(const std::string& text) {
        for (char c : text)
            Send(kEventChar, static_cast<unsigned char>(c));
    }
};

TEST_F(TextEditTest, LabelsLocaliseOnlyOnceTheStringTableIsLoaded) {
    const char table[] = "<Row><Data>greeting</Data><Data>Hello there</Data></Row>";
    // The size leaves out the literal's terminating zero.
    mApplication->GetStringTable()->ReadData(table, sizeof(table) - 1);
    // The table already holds the key here, so it is the flag set next, not the table's content,
    // that decides whether a label is looked up.
    Run("MakeDialog { Text { name = 'early', w = 100, h = 20, label = 'greeting' } }");
    mManager->SetStringsLoaded(true);
    // A leading # marks literal text: '#greeting' loses the # and is not looked up. 'after' has to
    // follow 'field', since it shows that creating a field does not switch the lookup off for
    // later windows.
    Run("MakeDialog { Text { name = 'key', w = 100, h = 20, label = 'greeting' },"
        "  Text { name = 'word', w = 100, h = 20, label = '#greeting' },"
        "  Text { name = 'number', w = 100, h = 20, label = '12.5' },"
        "  Text { name = 'empty', w = 0, h = 20, label = '#x' },"
        "  TextEdit { name = 'field', w = 100, h = 20, label = 'greeting' },"
        "  Text { name = 'after', w = 100, h = 20, label = 'greeting' } }");
    EXPECT_EQ(Label("early")->GetLabel(), "greeting");
    EXPECT_EQ(Field("field")->GetLabel(), "greeting") << "a field's text is never a key";
    EXPECT_EQ(Label("after")->GetLabel(), "Hello there") << "the field leaves the tables loaded";
    EXPECT_EQ(Label("key")->GetLabel(), "Hello there");
    EXPECT_EQ(Label("word")->GetLabel(), "greeting");
    EXPECT_EQ(Label("number")->GetLabel(), "12.5");
    EXPECT_EQ(Label("empty")->GetLabel(), "");
    EXPECT_EQ(CountLogged("ERROR: Attempting to create text window of size(0,0): named 'empty', label 'x'"), 1);
}

TEST_F(TextEditTest, TypingStopsAtTheMaximumLengthAndEditingKeysAnswer) {
    Run("MakeDialog { TextEdit { name = 'f', w = 200, h = 20 } }; SetFocus('f')");
    Type("abcdefghijk");
    TTextEdit* field = Field("f");
    EXPECT_EQ(field->GetLabel(), "abcdefghij");  // the eleventh character is refused
    Send(kEventKeyDown, 46);                     // delete at the end: nothing to delete
    EXPECT_EQ(field->GetLabel(), "abcdefghij");
    // Twelve steps from position 10: the last two must leave the caret at 0.
    for (int i = 0; i < 12; ++i)
        Send(kEventKeyDown, 37);  // left, past position 0
    EXPECT_EQ(field->GetCaret(), 0);
    // With the caret at 0, delete takes the "a", and the backspace after it finds nothing to its
    // left.
    Send(kEventKeyDown, 46);
    Type("\b");
    EXPECT_EQ(field->GetLabel(), "bcdefghij");
}

// A length or font size no int holds reads as a missing one: ten characters, the size 16.
TEST_F(TextEditTest, NumbersNoIntHoldsReadAsMissing) {
    Run("MakeDialog { TextEdit { name = 'f', w = 200, h = 20, length = 1e300 },"
        "  Text { name = 't', w = 100, h = 20, label = 'x', font = { '__DEFAULT', -1e300 } } }; SetFocus('f')");
    Type("abcdefghijk");
    EXPECT_EQ(Field("f")->GetLabel(), "abcdefghij");
    ASSERT_NE(Label("t")->GetBlock(), nullptr);
    EXPECT_EQ(Label("t")->GetBlock()->GetFontSize(), 16);
    EXPECT_EQ(CountLogged("TWindowStyle::GetInt: 1e+300 is no number an int holds"), 1);
    EXPECT_EQ(CountLogged("TText::Init: -1e+300 is no number an int holds"), 1);
}

TEST_F(TextEditTest, TypedMarkupIsShownAsTextAndPasswordsAsStars) {
    Run("MakeDialog { TextEdit { name = 'f', w = 200, h = 20, length = 20 },"
        "             TextEdit { name = 'p', w = 200, h = 20, password = true } }; SetFocus('f')");
    Type("a<b>\\");
    TTextEdit* field = Field("f");
    EXPECT_EQ(field->GetLabel(), "a<b>\\");
    const std::string shown = field->GetShownMarkup().CStr();
    // A backslash goes before "<" and before a backslash, but not before ">", so the five typed
    // characters become seven. The cut at seven leaves out whatever follows the text, such as a
    // caret tag.
    EXPECT_EQ(shown.substr(0, 7), "a\\<b>\\\\");
    mManager->SetFocus(Field("p"));
    Type("abc");
    // The clock has to move before the tick, which brings the shown markup up to date.
    sNow += 500;  // the caret shows in the second half of each 800 ms
    Field("p")->OnTick();
    EXPECT_EQ(Field("p")->GetShownMarkup(), "***<cursor>");
}

TEST_F(TextEditTest, PasteCutsToTheMaximumThenDropsIgnoredCharacters) {
    Run("MakeDialog { TextEdit { name = 'f', w = 200, h = 20, length = 6, ignore = ' ' } }; SetFocus('f')");
    ASSERT_TRUE(mApplication->SetClipboardText("a b c d e f"));
    // Key code 86 is V, so this is Ctrl+V.
    Send(kEventKeyDown, 86, kEventModControl);
    // The first six of eleven characters hold three blanks, leaving three letters. Dropping the
    // blanks first would have given "abcdef".
    EXPECT_EQ(Field("f")->GetLabel(), "abc");          // "a b c " cut first, then the blanks go
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);  // a paste posts no edit message
}

TEST_F(TextEditTest, TabWalksTheFieldsInCreationOrderAndWraps) {
    // Starting on the last field makes the first Tab the one that wraps.
    Run("MakeDialog { TextEdit { name = 'one', w = 100, h = 20 }, TextEdit { name = 'two', w = 100, h = 20 },"
        "             TextEdit { name = 'three', w = 100, h = 20 } }; SetFocus('three')");
    Type("\t");
    EXPECT_EQ(mManager->GetFocus(), Field("one"));
    Type("\t");
    EXPECT_EQ(mManager->GetFocus(), Field("two"));
}

TEST_F(TextEditTest, LinkPressesTheButtonItNamesAndReportsOtherIds) {
    mManager->SetStringsLoaded(true);
    // The first link's id is the button's name, while the second names no window. The button lies
    // far from the presses, so only the link can set off its command.
    Run("MakeDialog { Button { name = 'target', x = 400, y = 400, w = 40, h = 20, command = function() gHit = 1 end },"
        "  Text { name = 'link', x = 0, y = 0, w = 300, h = 40, label = '#<a id=\"target\">press</a> <a "
        "id=\"nobody\">none</a>' } }");
    TText* link = Label("link");
    TEvent down;
    down.code = kEventMouseDown;
    down.x = 10;
    down.y = 8;
    mManager->HandleEvent(&down);
    down.code = kEventMouseUp;
    mManager->HandleEvent(&down);
    lua_State* L = mManager->GetScript()->GetState();
    // Declared before the lua_getglobal below, whose pushed value is not popped here.
    LuaStackGuard guard(L);
    // Nothing waits for commands here: the press queues the button's command for the script.
    mManager->GetScript()->DoLuaString("gQueued = table.getn(gCommandQueue)");
    lua_getglobal(L, "gQueued");
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    TRect extent = link->GetTextExtent();
    down.code = kEventMouseDown;
    // The "none" link ends the text, so five pixels in from the right edge falls on it; y stays at
    // 8.
    down.x = extent.right - 5;
    mManager->HandleEvent(&down);
    down.code = kEventMouseUp;
    mManager->HandleEvent(&down);
    EXPECT_EQ(CountLogged("ERROR: Command window nobody not found"), 1);
}

TEST_F(TextEditTest, GameStateFunctionsReachTheGameStateObject) {
    // One value is set through _SetState and one through SetState. The boolean true is stored as
    // the string "1".
    Run("_SetState('level', '3'); SetState('pause', true); gLevel = GetState('level');"
        "gAnswers = tostring(QueryMuteGame()) .. tostring(QueryRestartMode()) .. tostring(QueryJumpToMenu())");
    ASSERT_NE(TGameState::Get(), nullptr);
    EXPECT_EQ(TGameState::Get()->GetState("level"), "3");
    EXPECT_EQ(TGameState::Get()->GetState("pause"), "1");
    lua_State* L = mManager->GetScript()->GetState();
    LuaStackGuard guard(L);
    lua_getglobal(L, "gLevel");
    EXPECT_STREQ(lua_tostring(L, -1), "3");
    lua_getglobal(L, "gAnswers");
    EXPECT_STREQ(lua_tostring(L, -1), "falsefalsefalse");
}

}  // namespace
