// Window tree: placement, lookup, hit testing, walks, event routing and focus.
#include "engine/script/lua_object_wrapper.h"
#include "engine/ui/message.h"
#include "engine/ui/tests/ui_fixture.h"
#include "engine/ui/window_script.h"
#include "engine/ui/window_style.h"

#include <string>
#include <vector>

namespace {

// Records the handlers called on it; answers true where told to.
class ProbeWindow : public TWindow {
public:
    // Answers `handles`, false unless a test sets it, so an untouched probe records the event and
    // lets routing carry on past it.
    bool OnMouseDown(const TPoint* p) override { return Note("down", p); }
    bool OnMouseUp(const TPoint* p) override { return Note("up", p); }
    bool OnMouseMove(const TPoint* p) override { return Note("move", p); }
    bool OnMouseLeave() override {
        // Unlike the pointer and key handlers, leaving is answered true whatever `handles` says.
        calls.push_back("leave");
        return true;
    }
    bool OnKeyDown(uint8_t key, int) override {
        calls.push_back("key" + std::to_string(key));
        return handles;
    }
    void OnFocus(TWindow*) override { calls.push_back("focus"); }
    bool OnMessage(TMessage* m) override {
        // Type and name are joined into one entry, so a message of type 4 named "raw:A" is
        // recorded as "msg4:raw:A".
        calls.push_back("msg" + std::to_string(m->GetType()) + ":" + m->GetName().CStr());
        return handlesMessages;
    }
    // Writes the point exactly as the window received it, which lets tests check the conversion to
    // local coordinates. The point is read without a null check.
    bool Note(const char* what, const TPoint* p) {
        calls.push_back(std::string(what) + "@" + std::to_string(p->x) + "," + std::to_string(p->y));
        return handles;
    }
    // Without this flag a press on the probe hands focus to an ancestor instead.
    void AllowFocus() { AddLowFlags(kWindowTakesFocus); }

    std::vector<std::string> calls;
    bool handles = false;
    bool handlesMessages = false;
};

class WindowTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the next line already uses mManager.
        UiTest::SetUp();
        // Place and the style tests take their Lua state from this script object.
        mManager->SetScript(std::make_unique<TWindowScript>());
    }
    // Places a fresh window in an 800x600 parent from a Lua description and answers its rectangle.
    TRect Place(const std::string& description) {
        // Each call gets its own parent of exactly 800x600, so every expected number can be worked
        // out from those two sizes and earlier cases have no influence.
        TWindow* parent = Add(mScreen, 0, 0, 800, 600);
        TWindow* child = new TWindow();
        // The child joins its parent before Init, since centred and far-edge positions are worked
        // out from the parent's size.
        parent->AddChild(child, false);
        lua_State* L = mManager->GetScript()->GetState();
        // The description is a Lua table constructor. Storing it in a global lets the next line
        // push the finished table onto the stack for TLuaTable.
        mManager->GetScript()->DoLuaString(("gTestTable = " + description).c_str());
        lua_getglobal(L, "gTestTable");
        TLuaTable table(L);
        TWindowStyle style(&table);
        child->Init(&style);
        return child->GetRect();
    }
};

TEST_F(WindowTest, PlacementFromDescriptions) {
    struct Case {
        const char* description;
        int left, top, width, height;
    };
    // Around 80000 a position means the centre plus a difference: y=80010 with h=100 gives
    // (600-100)/2+10 = 260. Around 160000 it counts from the far edge: x=159990 gives 800-10 =
    // 790, and with align=2 the right side lands there, so left is 790-100 = 690. A width of
    // 159990 at x=20 ends 10 short of the edge: 800-20-10 = 770.
    const Case cases[] = {
        {"{x=80000, w=100, h=10}", 350, 0, 100, 10},            // centred
        {"{x=159990, w=100, h=10}", 790, 0, 100, 10},           // from the far edge
        {"{x=159990, w=100, h=10, align=2}", 690, 0, 100, 10},  // far edge names the right side
        {"{x=-50, w=100, h=10}", 750, 0, 100, 10},              // negative counts from the far edge
        {"{x=-50, w=100, h=10, align=0}", -50, 0, 100, 10},     // ... unless align is present
        {"{x=400, w=100, h=10, align=1}", 350, 0, 100, 10},     // x names the centre
        {"{x=400, w=100, h=10, align=2}", 300, 0, 100, 10},     // x names the right edge
        {"{x=20, w=160000, h=10}", 20, 0, 780, 10},             // width to the far edge
        {"{x=20, w=159990, h=10}", 20, 0, 770, 10},             // ... minus a margin
        {"{y=80010, h=100, w=10}", 0, 260, 10, 100},            // centred with an offset
        {"{x=90000, w=0}", 0, 0, 0, 0},                         // a centred window without width stays
        {"{x=80000, w=160000, h=10}", 0, 0, 800, 10},           // margin rule, no margin
        {"{x=79990, w=160000, h=10}", 0, 0, 780, 10},           // ... a negative offset: from 0, twice it off the far edge
        {"{x=100, y=40, w=-30, h=-20}", 70, 20, 30, 20},        // extending leftward and upward
    };
    for (const Case& c : cases) {
        // The windows of earlier cases stay on mScreen. The description is streamed into each
        // check so that a failure names its case.
        const TRect rect = Place(c.description);
        EXPECT_EQ(rect.left, c.left) << c.description;
        EXPECT_EQ(rect.top, c.top) << c.description;
        EXPECT_EQ(rect.Width(), c.width) << c.description;
        EXPECT_EQ(rect.Height(), c.height) << c.description;
    }
}

TEST_F(WindowTest, DefaultStyleSuppliesMissingKeysAndFitNeverShrinks) {
    // x sits in the default style itself and y one level up in its parent table, so the test
    // covers the direct lookup as well as the climb.
    mManager->GetScript()->DoLuaString("gCurrentDefaultStyle = { parent = { y = 7 }, x = 10 }");
    const TRect rect = Place("{w=5, h=5}");
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 7);

    // The child is narrower but taller than the box: the width stays 300 instead of shrinking to
    // 200, while the height grows from 50 to 80.
    TWindow* box = Add(mScreen, 0, 0, 300, 50);
    Add(box, 0, 0, 200, 80);
    box->FitToChildren();
    EXPECT_EQ(box->GetWidth(), 300);
    EXPECT_EQ(box->GetHeight(), 80);
}

TEST_F(WindowTest, StyleReadsBooleansNumbersAndKeepsTheStack) {
    TWindowScript* script = mManager->GetScript();
    lua_State* L = script->GetState();
    script->DoLuaString("gTestTable = { a = 1, b = 0, c = 'yes', n = 2.9, m = -2.9, f = false }");
    lua_getglobal(L, "gTestTable");
    TLuaTable table(L);
    TWindowStyle style(&table);
    // The depth is taken once the table and style exist, so the later comparison covers only what
    // the reads push and pop.
    const int top = lua_gettop(L);
    EXPECT_TRUE(style.GetBool("a", false));
    // The number 0 reads as false here, although Lua itself treats 0 as true. The fallback is
    // true, so a lookup that failed would show.
    EXPECT_FALSE(style.GetBool("b", true));
    // A string is not a boolean: the answer is false, not the fallback, and one line is logged,
    // which the count at the end checks.
    EXPECT_FALSE(style.GetBool("c", true));
    EXPECT_FALSE(style.GetBool("f", true));  // false counts as found
    EXPECT_TRUE(style.GetBool("missing", true));
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(style.GetInt("n", 0), 2);
    EXPECT_EQ(style.GetInt("m", 0), -2);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(CountLogged("PopBool used on lua string yes"), 1);
}

// A style's integers go through the one checked conversion (its own test holds the edges): a
// number it refuses gives the caller's fallback, as a missing key does, but with a log line.
TEST_F(WindowTest, StyleIntegersNoIntHoldsGiveTheFallback) {
    TWindowScript* script = mManager->GetScript();
    lua_State* L = script->GetState();
    // 2147483648 is one more than a 32-bit int can hold, and 0/0 is not a number in Lua. 1.5 is in
    // range and merely loses its fraction.
    script->DoLuaString("gTestTable = { big = 2147483648, nan = 0/0, half = 1.5 }");
    lua_getglobal(L, "gTestTable");
    TLuaTable table(L);
    TWindowStyle style(&table);
    for (const char* key : {"big", "nan"})
        EXPECT_EQ(style.GetInt(key, 7), 7) << key;
    // One line for each of the two refused values. The same count at the end proves that neither
    // the cut fraction nor the missing key logs.
    EXPECT_EQ(CountLogged("TWindowStyle::GetInt: "), 2);
    EXPECT_EQ(style.GetInt("half", 7), 1);
    EXPECT_EQ(style.GetInt("missing", 7), 7);
    EXPECT_EQ(CountLogged("TWindowStyle::GetInt: "), 2);
}

TEST_F(WindowTest, FindChildDepthAndIdText) {
    TWindow* a = Add(mScreen, 0, 0, 10, 10, "a");
    TWindow* b = Add(a, 0, 0, 10, 10, "b");
    // Depth 0 looks at the window itself only, 1 adds its direct children, and -1 searches without
    // a limit, which is how the screen finds b two levels down.
    EXPECT_EQ(a->FindChild("a", 0), a);
    EXPECT_EQ(a->FindChild("b", 0), nullptr);
    EXPECT_EQ(a->FindChild("b", 1), b);
    EXPECT_EQ(mScreen->FindChild("b", -1), b);
    EXPECT_EQ(a->GetIdText().Length(), 8);
}

TEST_F(WindowTest, LaterChildIsOnTopAndReverseWalkFollowsAddOrder) {
    TWindow* first = Add(mScreen, 0, 0, 100, 100, "first");
    TWindow* second = Add(mScreen, 50, 50, 100, 100, "second");
    // The windows share the square from 50 to 100, so (60,60) lies in both and the later one must
    // win. (10,10) lies in the first alone.
    TPoint overlap(60, 60);
    EXPECT_EQ(mScreen->HitTest(&overlap, -1), second);
    TPoint onlyFirst(10, 10);
    EXPECT_EQ(mScreen->HitTest(&onlyFirst, -1), first);

    struct Names : TWindowSpider {
        bool Visit(TWindow* w) override {
            order += w->GetName().CStr();
            return true;
        }
        std::string order;
    } spider;
    // With true, siblings come in the order they were added, which is bottom to top, the reverse
    // of the preference hit testing shows above.
    mScreen->WalkTree(&spider, true);
    EXPECT_EQ(spider.order, "firstsecond");
}

TEST_F(WindowTest, VisibilityNeedsAModalRoot) {
    // The chain of parents above the child ends at this plain window and reaches no modal one, so
    // the child does not count as visible.
    TWindow loose;
    TWindow* child = new TWindow();
    loose.AddChild(child, false);
    EXPECT_FALSE(child->IsVisible());
    TWindow* inside = Add(mScreen, 0, 0, 10, 10);
    EXPECT_TRUE(inside->IsVisible());
    // Only the visible bit is cleared, so the change in the answer can come from nothing else.
    inside->SetFlags(inside->GetFlags() & ~kWindowVisible);
    EXPECT_FALSE(inside->IsVisible());
}

TEST_F(WindowTest, UnhandledPointerEventFallsThroughToTheSiblingBeneath) {
    ProbeWindow* below = Add<ProbeWindow>(mScreen, 0, 0, 200, 200);
    ProbeWindow* above = Add<ProbeWindow>(mScreen, 100, 100, 200, 200);
    // The point lies in both windows. The upper one starts at (100,100) and sees (50,50), the
    // lower one sees (150,150). Comparing whole lists also shows that each was called just once.
    Send(kEventMouseDown, 150, 150);
    EXPECT_EQ(above->calls, std::vector<std::string>{"down@50,50"});
    EXPECT_EQ(below->calls, std::vector<std::string>{"down@150,150"});
}

TEST_F(WindowTest, PressGivesFocusToNearestFocusTakerEvenWhenHandled) {
    ProbeWindow* group = Add<ProbeWindow>(mScreen, 0, 0, 200, 200);
    group->AllowFocus();
    ProbeWindow* leaf = Add<ProbeWindow>(group, 10, 10, 50, 50);
    // The leaf handles the press but does not take focus, so focus must climb to the group even
    // though the event goes no further.
    leaf->handles = true;
    Send(kEventMouseDown, 20, 20);
    EXPECT_EQ(mManager->GetFocus(), group);

    TWindow* plain = Add(mScreen, 300, 300, 50, 50);
    (void)plain;
    // This point misses the group, which ends at 200, and the plain window takes no focus, so the
    // search climbs to the screen.
    Send(kEventMouseDown, 310, 310);
    EXPECT_EQ(mManager->GetFocus(), mScreen);  // the modal window takes it at the latest
}

TEST_F(WindowTest, UnhandledReleaseAndKeyAtTheModalRootPostPressAnyKey) {
    ProbeWindow* probe = Add<ProbeWindow>(mScreen, 0, 0, 800, 600);
    probe->handlesMessages = false;
    // The probe needs the focus to receive the messages that are posted for nobody in particular.
    mManager->SetFocus(probe);
    // The probe leaves `handles` false, so the release and the key both travel up to the modal
    // root.
    Send(kEventMouseUp, 5, 5);
    Send(kEventKeyDown, 0, 0, 65);
    Send(kEventChar, 0, 0, 'x');
    // Untargeted messages go to the focus window first.
    std::vector<std::string> messages;
    // The probe also records focus, pointer and key calls, so only message entries are kept. The
    // exact match below shows that the character event posted nothing.
    for (const std::string& call : probe->calls)
        if (call.rfind("msg", 0) == 0)
            messages.push_back(call);
    EXPECT_EQ(messages, (std::vector<std::string>{"msg4:mouse:up", "msg4:raw:A"}));
}

}  // namespace
