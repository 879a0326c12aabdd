// Binding C++ functions to scripts: argument conversion, results, tables and user data.
#include "engine/script/lua_binding.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/script.h"
#include "engine/script/tests/script_host_fixture.h"
#include "testing/new_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Position {
    std::string name;
    int x, y;
};

class Board {
public:
    std::vector<Position> positions;
    double area = -1;
    TLuaTable* lastTable = nullptr;
    lua_State* rawState = nullptr;

    void SetPosition(TString name, int x, int y) { positions.push_back({name.CStr(), x, y}); }
    TString GetLabel(const TString& name) { return name + "!"; }
    bool IsEnabled(TString name) { return name == TString("on"); }
    unsigned GetTimer() { return 3000000000u; }
    void FillRect(TLuaTable* rect, TLuaTable* colour) {
        lastTable = rect;
        area = rect ? rect->GetNumber(3, 0) * rect->GetNumber(4, 0) : -2;
        (void)colour;
    }
    TString Repeat(TString text, int times) {
        std::string out;
        for (int i = 0; i < times; i++)
            out += text.CStr();
        return TString(out.c_str());
    }
    int Raw(lua_State* L) {
        rawState = L;
        lua_pushnumber(L, lua_gettop(L));
        lua_pushstring(L, "second");
        return 2;
    }
};

TString JoinConfig(TString key, TString fallback) { return key + "=" + fallback; }

// Objects are bound through a class derived from the one that declares the members.
class Holder : public Board {};

}  // namespace

class LuaBindingTest : public ScriptHostTest {
protected:
    void SetUp() override {
        ScriptHostTest::SetUp();
        mScript = std::make_unique<TScript>();
        L = mScript->GetState();
        // The target record holds a 64-bit object pointer and a two-word member pointer: a
        // record sized for less overflows its userdata, which the sanitizer build reports.
        BindLuaMember(L, "SetPosition", &mBoard, &Board::SetPosition);
        BindLuaMember(L, "GetLabel", &mBoard, &Board::GetLabel);
        BindLuaMember(L, "IsEnabled", &mBoard, &Board::IsEnabled);
        BindLuaMember(L, "GetTimer", &mBoard, &Board::GetTimer);
        BindLuaMember(L, "FillRect", &mBoard, &Board::FillRect);
        BindLuaMember(L, "Repeat", &mBoard, &Board::Repeat);
        BindLuaRawMember(L, "Raw", &mBoard, &Board::Raw);
        BindLuaFunction(L, "GetConfig", JoinConfig);
    }
    void TearDown() override {
        mScript.reset();
        ScriptHostTest::TearDown();
    }
    std::string Global(const char* name) {
        lua_getglobal(L, name);
        return mScript->PopString().CStr();
    }

    Holder mBoard;
    std::unique_ptr<TScript> mScript;
    lua_State* L = nullptr;
};

TEST_F(LuaBindingTest, ArgumentsConvertByParameterType) {
    mScript->DoLuaString(
        "SetPosition('n', 10.9, -3.7); SetPosition(); SetPosition({}, '12', true); SetPosition(5, 1e300, -1e300)");
    ASSERT_EQ(mBoard.positions.size(), 4u);
    struct Case {
        const char* name;
        int x, y;
    };
    const Case expected[] = {
        {"n", 10, -3},  // truncated toward zero
        {"", 0, 0},     // missing arguments
        {"", 12, 0},    // a table has no text; a numeric string converts; true is no number
        {"5", 0, 0},    // numbers beyond int read 0
    };
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(mBoard.positions[i].name, expected[i].name) << i;
        EXPECT_EQ(mBoard.positions[i].x, expected[i].x) << i;
        EXPECT_EQ(mBoard.positions[i].y, expected[i].y) << i;
    }
}

// Whole-number arguments go through the one checked conversion (its own test holds the edges):
// a number it refuses reads 0, with its log line, and leaves the other arguments alone.
TEST_F(LuaBindingTest, WholeNumberArgumentsAreTruncatedOrRefused) {
    struct Case {
        const char* number;
        int x;
        bool refused;
    };
    const Case cases[] = {
        {"-1.5", -1, false},
        {"2147483648", 0, true},
        {"0/0", 0, true},
    };
    for (const Case& c : cases) {
        mBoard.positions.clear();
        const int before = CountLogged("LuaArgument<int>::Get: ");
        mScript->DoLuaString(("SetPosition('p', " + std::string(c.number) + ", 7)").c_str());
        ASSERT_EQ(mBoard.positions.size(), 1u) << c.number;
        EXPECT_EQ(mBoard.positions[0].x, c.x) << c.number;
        EXPECT_EQ(mBoard.positions[0].y, 7) << c.number;
        EXPECT_EQ(CountLogged("LuaArgument<int>::Get: ") - before, c.refused ? 1 : 0) << c.number;
    }
}

TEST_F(LuaBindingTest, ResultsArePushed) {
    mScript->DoLuaString(
        "a = GetLabel('x'); b = IsEnabled('on'); c = IsEnabled('off');"
        "d = GetTimer(); e = GetConfig('k', 'v'); f, g, h = Raw(7, 8)");
    EXPECT_EQ(Global("a"), "x!");
    EXPECT_EQ(Global("b"), "");  // booleans have no text form
    mScript->DoLuaString("b = tostring(b); c = tostring(c)");
    EXPECT_EQ(Global("b"), "true");
    EXPECT_EQ(Global("c"), "false");
    EXPECT_EQ(Global("d"), "3000000000");
    EXPECT_EQ(Global("e"), "k=v");
    EXPECT_EQ(Global("f"), "2");
    EXPECT_EQ(Global("g"), "second");
    EXPECT_EQ(mBoard.rawState, L);
}

TEST_F(LuaBindingTest, TableArgumentsLiveUntilTheNextCallIntoLua) {
    mScript->DoLuaString("FillRect({0, 0, 4, 5}, {1, 1, 1, 1})");
    EXPECT_EQ(mBoard.area, 20);
    EXPECT_EQ(mScript->GetPendingReleaseCount(), 2);
    lua_getglobal(L, "tostring");
    lua_pushnumber(L, 1);
    mScript->RunFunction(1, 1);
    lua_settop(L, 0);
    EXPECT_EQ(mScript->GetPendingReleaseCount(), 0);
    mScript->DoLuaString("FillRect(nil)");
    EXPECT_EQ(mBoard.area, 0);  // a wrapper of nil reads its defaults
}

TEST_F(LuaBindingTest, AnUnboundNameRaisesTheNilCallError) {
    UnbindLuaFunction(L, "SetPosition");
    mScript->DoLuaString("SetPosition('n', 1, 2)");
    EXPECT_TRUE(mBoard.positions.empty());
    EXPECT_EQ(CountLogged("Lua error: "), 1);
    EXPECT_EQ(CountLogged("a nil value"), 1);
}

TEST_F(LuaBindingTest, UserDataArgumentsReadBoxedPointers) {
    int target = 0;
    lua_pushboxedpointer(L, &target);
    EXPECT_EQ(LuaToUserData(L, -1), &target);
    lua_pushnil(L);
    EXPECT_EQ(LuaToUserData(L, -1), nullptr);
    EXPECT_EQ(LuaToUserData(L, 10), nullptr);
    lua_settop(L, 0);
}

// A bound function whose own allocation fails (operator new refuses a megabyte or more here) gives
// the script the interpreter's memory error, and the host reports it as any script error.
TEST_F(LuaBindingTest, OutOfMemoryInABoundFunctionIsTheScriptsMemoryError) {
    NewFailsFrom failing(1 << 20);
    mScript->DoLuaString("local ok, e = pcall(Repeat, 'ab', 1000000) r = tostring(ok) .. ' ' .. e");
    EXPECT_EQ(Global("r"), "false not enough memory");
    mScript->DoLuaString("Repeat('ab', 1000000)");
    EXPECT_EQ(CountLogged("not enough memory"), 1);
    mScript->DoLuaString("r = Repeat('ab', 3)");
    EXPECT_EQ(Global("r"), "ababab");
}
