// The window script and the built-in library: building from descriptions, the message loop,
// modal dialogs, pauses and message objects.
#include "engine/script/lua_stack_guard.h"
#include "engine/ui/alignment.h"
#include "engine/ui/button.h"
#include "engine/ui/font_layer.h"
#include "engine/ui/message.h"
#include "engine/ui/tests/text_fixture.h"
#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/window_script.h"

#include <string>

namespace {

class WindowScriptTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        mManager->SetScript(std::make_unique<TWindowScript>());
        mScript = mManager->GetScript();
    }
    void Run(const std::string& text) { mScript->DoLuaString(text.c_str()); }
    std::string Global(const char* name) {
        lua_State* L = mScript->GetState();
        LuaStackGuard guard(L);
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        return text ? text : (lua_type(L, -1) == LUA_TBOOLEAN ? (lua_toboolean(L, -1) ? "true" : "false") : "nil");
    }
    // Lets the waiting script's timer run, as the frame tasks would.
    void Tick() { mScript->Run(); }
    // Clicks a window by its screen rectangle.
    void ClickWindow(TWindow* window) {
        const TRect r = window->GetScreenRect();
        Click(r.left + 2, r.top + 2);
        Send(kEventIdle);
        Send(kEventIdle);
    }

    TWindowScript* mScript = nullptr;
};

TEST_F(WindowScriptTest, DoModalReturnsTheNameOfTheCloseButtonPressed) {
    WriteAsset("dialog.lua",
               "MakeDialog { Button { name = 'yes', x = 10, y = 10, w = 50, h = 20, close = true },"
               "             Button { name = 'no', x = 100, y = 10, w = 50, h = 20, close = true } }");
    Run("return function() gAnswer = DoModal('dialog.lua'); gAfter = tostring(gReturnValue) end");
    ASSERT_TRUE(mScript->IsSuspended());
    TModalWindow* dialog = mManager->GetTopModal();
    ASSERT_NE(dialog, mScreen);
    ClickWindow(dialog->FindChild("no", -1));
    EXPECT_EQ(Global("gAnswer"), "no");
    EXPECT_EQ(Global("gAfter"), "nil");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

TEST_F(WindowScriptTest, DisplayDialogHandsItsTableToTheDialogAndAnswersItsValue) {
    WriteAsset("ask.lua",
               "MakeDialog { Button { name = gDialogTable.button, x = 10, y = 10, w = 50, h = 20,"
               "  command = function() CloseWindow(gDialogTable[2] .. '!') end } }");
    Run("return function() gEmpty = DisplayDialog({''}) == nil;"
        "  gAnswer = DisplayDialog({'ask.lua', 'picked', button = 'go'}) end");
    ASSERT_TRUE(mScript->IsSuspended()) << LogText();
    EXPECT_EQ(Global("gEmpty"), "true");  // an empty script opens nothing
    TModalWindow* dialog = mManager->GetTopModal();
    ASSERT_NE(dialog, mScreen);
    ASSERT_NE(dialog->FindChild("go", -1), nullptr);
    ClickWindow(dialog->FindChild("go", -1));
    EXPECT_EQ(Global("gAnswer"), "picked!");
    EXPECT_EQ(Global("gReturnValue"), "nil");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

// A screen measures a text before it builds the window that shows it.
TEST_F(WindowScriptTest, GetTextHeightAnswersThePixelsATextTakesLaidOutAtTheWidth) {
    TFontLayer layer;
    const std::vector<uint8_t> font = BoxFontImage();
    WriteAsset("fonts/box.mvec", std::string(font.begin(), font.end()));
    // The box font at size 25: lines 25 px high, letters 10 px apart, the blank 5.
    Run("local box = { 'fonts/box.mvec', 25 }\n"
        "gOneLine = GetTextHeight('ab cd', box, 200)\n"
        "gBroken = GetTextHeight('ab cd', box, 30)\n"
        "gLarger = GetTextHeight('ab', { 'fonts/box.mvec', 50 }, 200)\n"
        "gNoFont = GetTextHeight('ab', nil, 200)\n"
        "gNoWidth = GetTextHeight('ab', box, 0)\n"
        "gNoIntSize = GetTextHeight('ab', { '__DEFAULT', 1e300 }, 200)");
    EXPECT_EQ(Global("gOneLine"), "25");
    EXPECT_EQ(Global("gBroken"), "50") << "broken at the blank";
    EXPECT_EQ(Global("gLarger"), "50");
    EXPECT_EQ(Global("gNoFont"), "16") << "as a Text window without a font: the built-in one at 16";
    EXPECT_EQ(Global("gNoWidth"), "0");
    EXPECT_EQ(Global("gNoIntSize"), "16") << "a size no int holds reads as a missing one";
    EXPECT_EQ(CountLogged("TWindowScript::GetTextHeight: 1e+300 is no number an int holds"), 1);
}

TEST_F(WindowScriptTest, SwapToModalReplacesTheTopModalsWindowsInPlace) {
    WriteAsset("second.lua", "MakeDialog { Bitmap { name = 'second', x = 0, y = 0, w = 30, h = 40 } }");
    Run("PushModal('first'); MakeDialog { Bitmap { name = 'old', x = 0, y = 0, w = 10, h = 10 } }");
    TModalWindow* modal = mManager->GetTopModal();
    ASSERT_NE(modal, mScreen);
    Run("SwapToModal('second.lua')");
    Send(kEventIdle);  // removed windows are deleted after the event
    EXPECT_EQ(mManager->GetTopModal(), modal);
    EXPECT_EQ(modal->FindChild("old", -1), nullptr);
    ASSERT_NE(modal->FindChild("second", -1), nullptr);
    EXPECT_EQ(modal->GetRect().Width(), 30);  // fitted to the new children
    EXPECT_EQ(modal->GetRect().Height(), 40);
}

// A dialog or swap whose script cannot be read (missing, or not compiling), fails while it
// builds or builds no window is logged by name and answers nil; the modal stack and the screen's
// windows stay as they were, and the waiting screen goes on: its button runs its command again.
// A dialog not shown is handed to the game's DialogNotShown.
TEST_F(WindowScriptTest, ScriptThatCannotBeReadLeavesTheWaitingScreenAsItWas) {
    WriteAsset("broken.lua", "MakeDialog { Button { name = 'half'");
    WriteAsset("fails.lua", "MakeDialog { Button { name = 'ok', x = 0, y = 0, w = 40, h = 20, close = true } }\n"
                            "NoSuchFunction()");
    WriteAsset("empty.lua", "");
    Run("gRuns = 0; MakeDialog { Button { name = 'open', x = 300, y = 300, w = 40, h = 20,"
        "  command = function() gAnswer = tostring(gOpen()); gRuns = gRuns + 1 end } }");
    Run("return function() while true do WaitForMessage() end end");
    Run("gNotShown = ''; function DialogNotShown(script) gNotShown = gNotShown .. script .. ';' end");
    struct Case {
        const char* call;  // gOpen's body
        const char* logged;
    };
    const Case cases[] = {
        {"return DoModal('missing.lua')", "DoModal could not open missing.lua: cannot read assets/missing.lua"},
        {"return DisplayDialog({'missing.lua'})", "DisplayDialog could not open missing.lua"},
        {"return SwapToModal('missing.lua')", "SwapToModal could not open missing.lua"},  // the screen is the top modal
        {"return DoModal('broken.lua')", "DoModal could not open broken.lua: assets/broken.lua:1:"},
        {"return DoModal('fails.lua')", "DoModal: fails.lua failed: assets/fails.lua:2: attempt to call global"},
        {"return DisplayDialog({'fails.lua'})", "DisplayDialog: fails.lua failed:"},
        {"return DisplayDialog({'empty.lua'})", "DisplayDialog: empty.lua built no window"},
        {"return DoModal('empty.lua')", "DoModal: empty.lua built no window"},
    };
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        Run(std::string("function gOpen() ") + c.call + " end");
        TWindow* open = mScreen->FindChild("open", -1);
        ASSERT_NE(open, nullptr);
        ClickWindow(open);
        EXPECT_EQ(Global("gRuns"), std::to_string(++runs));
        EXPECT_EQ(Global("gAnswer"), "nil");
        EXPECT_EQ(mManager->GetModalStack().size(), 1u);
        EXPECT_EQ(CountLogged(c.logged), 1) << LogText();
        EXPECT_TRUE(mScript->IsSuspended());
    }
    // The game hears of each dialog that could not be shown; a swap is no dialog.
    EXPECT_EQ(Global("gNotShown"), "missing.lua;missing.lua;broken.lua;fails.lua;fails.lua;empty.lua;empty.lua;");
    EXPECT_EQ(CountLogged("lua_resume"), 0) << LogText();
}

// A dialog that closes itself while it is read (a second pause asked for while one shows) builds
// no window on purpose: it closes as it asked, and nothing is logged.
TEST_F(WindowScriptTest, ADialogThatClosesItselfAtOnceIsNotTakenForAnEmptyOne) {
    WriteAsset("once.lua", "if gShown then CloseWindow('again'); return end\n"
                           "gShown = true\n"
                           "MakeDialog { Button { name = 'ok', x = 0, y = 0, w = 40, h = 20, close = true } }");
    Run("return function() gFirst = DoModal('once.lua') end");
    ASSERT_NE(mManager->GetTopModal(), mScreen);
    TModalWindow* first = mManager->GetTopModal();
    Run("gSecond = DoModal('once.lua')");
    Send(kEventIdle);
    Send(kEventIdle);
    EXPECT_EQ(Global("gSecond"), "again");
    EXPECT_EQ(mManager->GetTopModal(), first) << "the first dialog stays";
    ClickWindow(first->FindChild("ok", -1));
    EXPECT_EQ(Global("gFirst"), "ok");
    EXPECT_EQ(CountLogged("built no window"), 0) << LogText();
    EXPECT_EQ(CountLogged("lua_resume"), 0) << LogText();
}

// A main screen whose script cannot be read or fails still leaves its modal waiting: the loop
// that opens the main screen neither spins nor ends, a command handed to the waiting script (the
// close box's prompt) still runs, and closing the modal ends the wait as for any main screen.
TEST_F(WindowScriptTest, AMainWindowWhoseScriptFailsStillWaits) {
    WriteAsset("fails.lua", "MakeDialog { Bitmap { name = 'built', x = 0, y = 0, w = 10, h = 10 } }\nerror('late')");
    struct Case {
        const char* script;
        const char* logged;
        bool built;  // what the script built before it failed stays
    };
    const Case cases[] = {
        {"missing.lua", "DoMainWindow could not open missing.lua", false},
        {"fails.lua", "DoMainWindow: fails.lua failed: assets/fails.lua:2: late", true},
    };
    const size_t below = mManager->GetModalStack().size();
    Run("gOpened = 0; return function() for _, s in ipairs({'missing.lua', 'fails.lua'}) do"
        "  gOpened = gOpened + 1; DoMainWindow(s) end; gDone = 'yes' end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        for (int i = 0; i < 3; ++i) {
            sNow += 20;
            Tick();
        }
        ASSERT_TRUE(mScript->IsSuspended()) << LogText();
        EXPECT_EQ(Global("gOpened"), std::to_string(&c - cases + 1));
        ASSERT_EQ(mManager->GetModalStack().size(), below + 1);
        TModalWindow* screen = mManager->GetTopModal();
        EXPECT_EQ(screen->FindChild("built", -1) != nullptr, c.built);
        EXPECT_EQ(CountLogged(c.logged), 1) << LogText();
        Run("gCommand = 'ran'");
        Tick();
        EXPECT_EQ(Global("gCommand"), "ran");
        Run("gCommand = nil");
        mManager->DoPopModal(screen->GetIdText());
        Send(kEventMouseMove, 1, 1);
        Tick();
    }
    EXPECT_EQ(Global("gDone"), "yes");
    EXPECT_EQ(CountLogged("lua_resume"), 0) << LogText();
}

TEST_F(WindowScriptTest, DisplaySplashWithoutAPictureItCanShowEndsAtOnce) {
    for (const char* image : {"nil", "'missing.png'"}) {
        SCOPED_TRACE(image);
        Run(std::string("gDone = nil; return function() DisplaySplash('', ") + image + ", 1000); gDone = 'yes' end");
        for (int i = 0; i < 4 && Global("gDone") != "yes"; ++i) {
            sNow += 60;  // the picture path waits twice 50 ms before it checks the picture
            Tick();
        }
        EXPECT_EQ(Global("gDone"), "yes");
        Send(kEventIdle);
        EXPECT_EQ(mManager->GetTopModal(), mScreen);
    }
}

// A button's command runs inside the waiting loop and may open a dialog. Each command runs in a
// coroutine of its own, collected once it ends: the button a command built (swapped into the
// dialog) and the message that button's command posts still work afterwards.
TEST_F(WindowScriptTest, ButtonCommandRunsInsideTheWaitingLoopAndMayOpenADialog) {
    WriteAsset("inner.lua", "MakeDialog { Button { name = 'swap', x = 0, y = 0, w = 40, h = 20,"
                            "  command = function() SwapToModal('swapped.lua') end } }");
    WriteAsset("swapped.lua", "MakeDialog { Button { name = 'ok', x = 0, y = 0, w = 40, h = 20,"
                              "  command = function() CloseWindow('ok') end } }");
    Run("MakeDialog { Button { name = 'open', x = 300, y = 300, w = 40, h = 20,"
        "  command = function() gInner = DoModal('inner.lua') end } }");
    Run("return function() while true do local m = WaitForMessage(); if m then gLast = m.name end;"
        "  collectgarbage() end end");
    ClickWindow(mScreen->FindChild("open", -1));
    TModalWindow* inner = mManager->GetTopModal();
    ASSERT_NE(inner, mScreen);
    ClickWindow(inner->FindChild("swap", -1));
    Run("collectgarbage()");
    ASSERT_NE(inner->FindChild("ok", -1), nullptr);
    ClickWindow(inner->FindChild("ok", -1));
    Send(kEventIdle);
    EXPECT_EQ(Global("gInner"), "ok");
    EXPECT_EQ(mManager->GetTopModal(), mScreen);
}

// A command that fails while the script waits ends only itself: the dialog whose loop ran it is
// logged by its script and closed, the wait that opened it goes on with nil, and the script still
// waits. A command failing in a main screen's loop leaves the screen; one in a dialog opened by a
// dialog closes only the inner one; one failing after its own wait closes its own dialog.
TEST_F(WindowScriptTest, ACommandThatFailsClosesItsDialogAndTheScreenBelowGoesOn) {
    WriteAsset("dialog.lua", "MakeDialog { Button { name = 'go', x = 10, y = 10, w = 50, h = 20,"
                             "  command = function() gGo() end } }");
    WriteAsset("inner.lua", "MakeDialog { Button { name = 'in', x = 10, y = 10, w = 50, h = 20,"
                            "  command = function() gIn() end } }");
    WriteAsset("title.lua", "MakeDialog { Button { name = 'open', x = 300, y = 300, w = 40, h = 20,"
                            "  command = function() gAnswer = tostring(DoModal('dialog.lua')) end },"
                            "  Button { name = 'bad', x = 400, y = 300, w = 40, h = 20,"
                            "  command = function() error('screen', 0) end } }");
    Run("return function() DoMainWindow('title.lua') end");
    TModalWindow* screen = mManager->GetTopModal();
    ASSERT_NE(screen->FindChild("open", -1), nullptr) << LogText();
    struct Case {
        const char* go;     // the dialog button's command
        const char* inner;  // the inner dialog's button command, when go opens it
        const char* logged;
        const char* answer;  // what the screen's DoModal answered
    };
    const Case cases[] = {
        {"ModalReturn('half'); NoSuchFunction()", "", "DoModal: dialog.lua failed: [string \"function gGo()", "nil"},
        {"gInner = tostring(DoModal('inner.lua')); CloseWindow('kept')", "error('deep', 0)",
         "DoModal: inner.lua failed: deep", "kept"},
        {"gInner = DoModal('inner.lua'); error('after the wait', 0)", "CloseWindow('fine')",
         "DoModal: dialog.lua failed: after the wait", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        Run(std::string("function gGo() ") + c.go + " end; function gIn() " + c.inner + " end");
        ClickWindow(screen->FindChild("open", -1));
        TModalWindow* dialog = mManager->GetTopModal();
        ASSERT_NE(dialog, screen);
        ClickWindow(dialog->FindChild("go", -1));
        if (*c.inner) {
            TModalWindow* inner = mManager->GetTopModal();
            ASSERT_NE(inner, dialog);
            ClickWindow(inner->FindChild("in", -1));
        }
        Send(kEventIdle);
        EXPECT_EQ(Global("gAnswer"), c.answer);
        EXPECT_EQ(mManager->GetTopModal(), screen);
        EXPECT_EQ(CountLogged(c.logged), 1) << LogText();
        ASSERT_TRUE(mScript->IsSuspended());
    }
    EXPECT_EQ(Global("gInner"), "fine");
    ClickWindow(screen->FindChild("bad", -1));
    EXPECT_EQ(CountLogged("DoMainWindow: title.lua failed: screen"), 1) << LogText();
    EXPECT_EQ(mManager->GetTopModal(), screen);
    EXPECT_TRUE(mScript->IsSuspended());
    EXPECT_EQ(CountLogged("lua_resume"), 0) << LogText();
}

// A type whose factory makes nothing (the cross-sell window without the online services) builds
// nothing: its contents are not built, and its parent keeps its name, place and place on the
// parent stack, so the next sibling lands in that parent.
TEST_F(WindowScriptTest, NestedTypeThatMakesNothingLeavesItsParentAlone) {
    Run("MakeDialog { Window { name = 'outer', x = 10, y = 20, w = 200, h = 100,"
        "    XSellWindow { name = 'ghost', x = 300, y = 400, w = 50, h = 50,"
        "      Bitmap { name = 'lost', x = 0, y = 0, w = 5, h = 5 } },"
        "    Bitmap { name = 'inside', x = 1, y = 1, w = 10, h = 10 } },"
        "  Bitmap { name = 'sibling', x = 2, y = 2, w = 10, h = 10 } }");
    TWindow* outer = mScreen->FindChild("outer", -1);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetParent(), mScreen);
    EXPECT_EQ(outer->GetRect().left, 10);
    EXPECT_EQ(outer->GetRect().top, 20);
    EXPECT_EQ(outer->GetRect().Width(), 200);
    EXPECT_EQ(outer->GetRect().Height(), 100);
    ASSERT_NE(mScreen->FindChild("inside", -1), nullptr);
    EXPECT_EQ(mScreen->FindChild("inside", -1)->GetParent(), outer);
    ASSERT_NE(mScreen->FindChild("sibling", -1), nullptr);
    EXPECT_EQ(mScreen->FindChild("sibling", -1)->GetParent(), mScreen);
    EXPECT_EQ(mScreen->FindChild("lost", -1), nullptr);
    EXPECT_EQ(mScreen->FindChild("ghost", -1), nullptr);
}

TEST_F(WindowScriptTest, QueuedMessagesComeNewestFirst) {
    mManager->SendToScript(new TMessage(kButtonPress, "first", nullptr), nullptr);
    mManager->SendToScript(new TMessage(kButtonPress, "second", nullptr), nullptr);
    Run("return function() local a = WaitForMessage(); local b = WaitForMessage(); gOrder = a.name .. ',' .. b.name "
        "end");
    EXPECT_EQ(Global("gOrder"), "second,first");
}

TEST_F(WindowScriptTest, MessageForAWaitingScriptIsHandedOverNotQueued) {
    Run("return function() gGot = WaitForMessage().name end");
    mManager->SendToScript(new TMessage(kButtonPress, "direct", nullptr), nullptr);
    EXPECT_EQ(Global("gGot"), "direct");
    Run("gCount = table.getn(gMessageQueue)");
    EXPECT_EQ(Global("gCount"), "0");
}

TEST_F(WindowScriptTest, ClosedWindowSeenByAnotherLoopStillEndsItsWait) {
    Run("return function()"
        "  local a = PushModal('a'); local b = PushModal('b'); DoPopModal(a);"
        "  WaitForCloseMessage(a); gA = 'closed';"
        "  WaitForCloseMessage(b); gB = 'closed' end");
    Send(kEventMouseMove, 1, 1);  // the popped modals go; their close messages follow
    EXPECT_EQ(Global("gA"), "closed");
    EXPECT_EQ(Global("gB"), "nil");
    Tick();  // b's message was taken by the first loop: the second ends through gClosedWindows
    EXPECT_EQ(Global("gB"), "closed");
}

TEST_F(WindowScriptTest, PauseWaitsItsTimeAndKeepsMessagesForTheOwner) {
    Run("return function() Pause(500); gPaused = 'done'; gKept = table.getn(gMessageQueue) end");
    sNow += 300;
    mManager->SendToScript(new TMessage(kButtonPress, "during", nullptr), nullptr);
    Tick();
    EXPECT_EQ(Global("gPaused"), "nil");
    sNow += 200;
    Tick();
    EXPECT_EQ(Global("gPaused"), "done");
    EXPECT_EQ(Global("gKept"), "1");
}

TEST_F(WindowScriptTest, AWaitNoIntHoldsReadsNoWait) {
    Run("return function() HandleGetMessage(1e300); gWoke = 'yes' end");
    EXPECT_EQ(Global("gWoke"), "nil");
    Tick();
    EXPECT_EQ(Global("gWoke"), "yes") << "woken at the next run of the frame tasks";
    EXPECT_EQ(CountLogged("TWindowScript::HandleGetMessage: 1e+300 is no number an int holds"), 1);
}

TEST_F(WindowScriptTest, PauseAcrossTheClockWrapLastsItsTime) {
    sNow = 0xFFFFFF00u;
    Run("return function() Pause(500); gPaused = 'done' end");
    sNow += 0x100;  // wrapped to 0: 256 ms have passed
    Tick();
    EXPECT_EQ(Global("gPaused"), "nil");
    sNow += 244;
    Tick();
    EXPECT_EQ(Global("gPaused"), "done");
}

TEST_F(WindowScriptTest, PauseReturnsEarlyOnAKeyWhenAsked) {
    Run("return function() Pause(500, true); gPaused = 'done' end");
    mManager->SendToScript(new TMessage(kPressAnyKey, "raw:A", nullptr), nullptr);
    EXPECT_EQ(Global("gPaused"), "done");
}

TEST_F(WindowScriptTest, OnlyMessageObjectsArePostedOrCollectedAsMessages) {
    Run("PostMessage(_SCRIPT); PostMessageToParent(_SCRIPT); PostMessage({}); PostMessage(nil)");
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
    Run("local m = CreateNamedMessage(3, 'kept'); gMeta = getmetatable(m); PostMessage(m); m = nil; collectgarbage()");
    EXPECT_EQ(Global("gMeta"), "message");
    ASSERT_EQ(mManager->GetQueuedMessageCount(), 1u);
    Run("setmetatable = nil; collectgarbage()");
    mManager->ProcessMessages();  // the copy still reads the message the script made
    EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
}

TEST_F(WindowScriptTest, TheLibraryNamesMessageTypesAndAlignmentsAsTheEngineNumbersThem) {
    struct Case {
        const char* name;
        int value;
    };
    const Case cases[] = {
        {"kCloseWindow", kCloseWindow},
        {"kDefaultAction", kDefaultAction},
        {"kButtonPress", kButtonPress},
        {"kPressAnyKey", kPressAnyKey},
        {"kQuitNow", kQuitNow},
        {"kModalClosed", kModalClosed},
        {"kTextChanged", kTextChanged},
        {"kLuaCommand", kLuaCommand},
        {"kSliderChanged", kSliderChanged},
        {"kSliderReleased", kSliderReleased},
        {"kSliderBefore", kSliderBefore},
        {"kSliderAfter", kSliderAfter},
        {"kHAlignCenter", kAlignHCenter},
        {"kHAlignRight", kAlignRight},
        {"kVAlignCenter", kAlignVCenter},
        {"kVAlignBottom", kAlignBottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Global(c.name), std::to_string(c.value)) << c.name;
}

TEST_F(WindowScriptTest, LookupsAnswerTheirFixedTexts) {
    Run("MakeDialog { Bitmap { name = 'pic', x = 0, y = 0, w = 10, h = 10 } }");
    Run("gMissing = GetLabel('nothing'); gWrong = GetLabel('pic')");
    EXPECT_EQ(Global("gMissing"), "nothing_is_not_found");
    EXPECT_EQ(Global("gWrong"), "pic_is_not_a_TText_window_or_TButton");
    Run("GenericCreate({ typename = 'NoSuchType' })");
    EXPECT_EQ(mScreen->GetChildren().size(), 1u);
    const size_t depth = mScript->GetParentDepth();
    Run("PopWindow()");
    EXPECT_EQ(mScript->GetParentDepth(), depth);
}

TEST_F(WindowScriptTest, EnableWindowSearchesTheModalsBelowAndCloseMessageNamesTheModal) {
    Run("MakeDialog { Bitmap { name = 'deep', x = 0, y = 0, w = 10, h = 10 } }");
    Run("gId = PushModal('top'); gEnabled = EnableWindow('deep', false);"
        "local m = CreateCloseMessage(); gType = m.type; gName = m.name");
    EXPECT_EQ(Global("gEnabled"), "true");
    EXPECT_EQ(mScreen->FindChild("deep", -1)->GetFlags() & kWindowVisible, 0u);
    EXPECT_EQ(Global("gType"), "1");
    EXPECT_EQ(Global("gName"), Global("gId"));
}

TEST_F(WindowScriptTest, FunctionsWithoutACurrentParentOrModalDoNothing) {
    mManager->PopModal();  // the stack is empty now
    Send(kEventMouseMove, 0, 0);
    Run("MakeDialog { Bitmap { name = 'orphan', w = 10, h = 10 } }; SetWindowName('x'); DoFitToChildren();"
        "DoSelectLayer(1); RealSetFocus('x'); DestroyWindow('x'); ClearModalChildren();"
        "gDepth = GetWindowDepth(); gLabel = GetLabel('x'); local m = CreateCloseMessage(); PostMessageToParent(m)");
    EXPECT_EQ(Global("gDepth"), "0");
    EXPECT_EQ(Global("gLabel"), "");
    mScreen = nullptr;
}

}  // namespace
