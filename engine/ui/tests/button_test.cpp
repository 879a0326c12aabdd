// Buttons: layers per state, masks, radio groups, press messages and Enter as the default button.
#include "engine/ui/button.h"
#include "engine/ui/message.h"
#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/window_script.h"

#include <string>
#include <vector>

namespace {

class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mManager->SetScript(std::make_unique<TWindowScript>());
    }
    void Run(const std::string& text) { mManager->GetScript()->DoLuaString(text.c_str()); }
    TButton* Find(const char* name) { return CastToButton(mScreen->FindChild(name, -1)); }
    // The name of the one visible image child ("" when none or several).
    std::string Shown(TButton* button) {
        std::string shown;
        for (TWindow* child : button->GetChildren())
            if (child->GetFlags() & kWindowVisible)
                shown += child->GetName().CStr();
        return shown;
    }
    // Writes a 2x2 PNG under the name.
    void Picture(const std::string& name) { WriteAsset(name + ".png", TinyPng()); }
    static std::string TinyPng() {
        // 2x2 white RGBA, made with the engine's own PNG writer's format by hand: IHDR, IDAT, IEND.
        static const unsigned char bytes[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
            0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72,
            0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
            0x0f, 0x04, 0x0c, 0x10, 0x0a, 0x42, 0x01, 0x00, 0x5a, 0xca, 0x07, 0xf9, 0xa7, 0x70, 0x2c,
            0xe8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
    }
};

TEST_F(ButtonTest, LayersFollowTheStateForEachKind) {
    for (const char* name : {"a", "b", "c", "d"})
        Picture(name);
    Run("MakeDialog { Button { name = 'push', x = 0, y = 0, graphics = { 'a', 'b', 'c' } },"
        "             Button { name = 'gap', x = 100, y = 0, graphics = { 'a', '', 'c' } },"
        "             Button { name = 'toggle', type = kToggle, on = true, x = 200, y = 0, graphics = { 'a', 'b', 'c', "
        "'d' } } }");
    TButton* push = Find("push");
    ASSERT_NE(push, nullptr);
    struct Case {
        const char* button;
        int state;
        const char* shown;
    };
    const Case cases[] = {
        {"push", kButtonIdle, "image0"},   {"push", kButtonPressed, "image1"},   {"push", kButtonHovered, "image2"},
        {"gap", kButtonPressed, "image0"},  // an empty entry shows the previous image
        {"toggle", kButtonIdle, "image1"}, {"toggle", kButtonPressed, "image0"}, {"toggle", kButtonHovered, "image3"},
    };
    for (const Case& c : cases) {
        TButton* button = Find(c.button);
        button->SetState(c.state);
        EXPECT_EQ(Shown(button), c.shown) << c.button << " state " << c.state;
    }
}

// Each step clicks one button (by its left edge) and lists which buttons are on afterwards. A
// group starts at its first button, so clicking that one turns the others off too, and b1,
// which starts the second group, was built on without turning a1 off.
TEST_F(ButtonTest, RadioButtonTurnsOffOnlyItsOwnGroup) {
    Run("MakeDialog { BeginGroup(), Button { name = 'a1', type = kRadio, x = 0, y = 0, w = 10, h = 10, on = true },"
        "  Button { name = 'a2', type = kRadio, x = 20, y = 0, w = 10, h = 10 },"
        "  BeginGroup(), Button { name = 'b1', type = kRadio, x = 40, y = 0, w = 10, h = 10, on = true },"
        "  Button { name = 'b2', type = kRadio, x = 60, y = 0, w = 10, h = 10 } }");
    auto on = [this] {
        std::string names;
        for (const char* name : {"a1", "a2", "b1", "b2"})
            if (Find(name)->IsOn())
                names += std::string(names.empty() ? "" : " ") + name;
        return names;
    };
    EXPECT_EQ(on(), "a1 b1") << "as built";
    struct Step {
        int x;
        const char* on;
    };
    const Step steps[] = {
        {22, "a2 b1"},  // a later button of the first group
        {2, "a1 b1"},   // the first button of a group
        {62, "a1 b2"},
        {42, "a1 b1"},
    };
    for (const Step& step : steps) {
        Click(step.x, 2);
        EXPECT_EQ(on(), step.on) << "after clicking at x " << step.x;
    }
}

TEST_F(ButtonTest, CloseButtonPostsCloseBeforePressAndSetsTheReturnValue) {
    struct Sink : TWindow {
        std::vector<std::string> seen;
        bool OnMessage(TMessage* m) override {
            seen.push_back(std::to_string(m->GetType()) + ":" + m->GetName().CStr());
            return false;
        }
    };
    TModalWindow* dialog = new TModalWindow();
    mManager->PushModal(dialog);
    Sink* sink = Add<Sink>(dialog, 0, 0, 10, 10);
    TButton* button = Add<TButton>(sink, 0, 0, 10, 10, "done");
    button->SetOptions(4);
    EXPECT_FALSE(button->Press());
    mManager->SetFocus(sink);
    mManager->ProcessMessages();
    // The close message comes first and pops the dialog; the press message then finds its
    // target inside a deleted dialog and goes untargeted to the new focus.
    ASSERT_FALSE(sink->seen.empty());
    EXPECT_EQ(sink->seen.front(), "1:" + std::string(dialog->GetIdText().CStr()));
    EXPECT_EQ(sink->seen.size(), 1u);
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
    lua_State* L = mManager->GetScript()->GetState();
    lua_getglobal(L, "gReturnValue");
    EXPECT_STREQ(lua_tostring(L, -1), "done");
    lua_pop(L, 1);
}

TEST_F(ButtonTest, SendToParentTargetsTheWindowBelowTheTopModal) {
    TModalWindow* dialog = new TModalWindow();
    mManager->PushModal(dialog);
    TButton* button = Add<TButton>(dialog, 0, 0, 10, 10, "up");
    button->SetOptions(2);
    button->Press();
    ASSERT_EQ(mManager->GetQueuedMessageCount(), 1u);
    struct Catch : TWindow {
        std::string got;
        bool OnMessage(TMessage* m) override {
            got = m->GetName().CStr();
            return true;
        }
    };
    (void)button;
    // The screen is the top modal's parent; its own handler sends the message on to the script.
    mManager->ProcessMessages();
    lua_State* L = mManager->GetScript()->GetState();
    mManager->GetScript()->DoLuaString("gName = gMessageQueue[1].name");
    lua_getglobal(L, "gName");
    EXPECT_STREQ(lua_tostring(L, -1), "up");
    lua_pop(L, 1);
}

TEST_F(ButtonTest, EnterPressesTheVisibleDefaultButtonOrSendsDefaultAction) {
    Run("MakeDialog { Button { name = 'ok', x = 0, y = 0, w = 10, h = 10, default = true,"
        "  command = function() gPressed = 'yes' end } }");
    Run("gSeen = ''; return function() while true do local m = WaitForMessage();"
        "  if m then gLast = m.type; gSeen = gSeen .. m.type .. ':' .. m.name .. ' ' end end end");
    Send(kEventChar, 0, 0, 13);
    Send(kEventIdle);
    lua_State* L = mManager->GetScript()->GetState();
    lua_getglobal(L, "gPressed");
    EXPECT_STREQ(lua_tostring(L, -1), "yes");
    lua_pop(L, 1);
    // The press (its command, then its press message, queued) and, since the button is still
    // there, the default action at once.
    lua_getglobal(L, "gSeen");
    EXPECT_STREQ(lua_tostring(L, -1), "8:LuaAction:ok 2: 3:ok ");
    lua_pop(L, 1);

    Run("EnableWindow('ok', false); gPressed = nil; gLast = nil");
    Send(kEventChar, 0, 0, 13);
    lua_getglobal(L, "gPressed");
    EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
    lua_getglobal(L, "gLast");
    EXPECT_EQ(lua_tonumber(L, -1), kDefaultAction);
    lua_pop(L, 2);
}

}  // namespace
