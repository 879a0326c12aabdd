// Wrapped script values: collection, table getters and protected calls.
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/lauxlib.h"
#include "engine/script/script.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Pins down the C++ wrappers around script values against a real TScript state. A value made by
// Lua code is left on the stack, a wrapper's constructor takes it off, and the wrapper is then the
// way back to it through Push, the table getters or Call. Each test also checks the stack height,
// since a leftover value would shift what later code reads.
int gCollected = 0;

// Runs as the __gc metamethod, so the counter rises when Lua finalizes the userdata. Returning 0
// tells Lua that no results were pushed.
int CountCollection(lua_State*) {
    ++gCollected;
    return 0;
}

// Pushes the value the Lua text returns.
void PushResult(lua_State* L, const char* text) {
    // Neither status is checked: if the text failed to load or run, an error message would sit
    // where the value is expected, and the caller's checks would fail on it.
    luaL_loadbuffer(L, text, std::strlen(text), "value");
    lua_pcall(L, 0, 1, 0);
}

}  // namespace

using LuaWrapperTest = ScriptHostTest;

TEST_F(LuaWrapperTest, ADestroyedWrapperLetsItsValueBeCollected) {
    TScript script;
    lua_State* L = script.GetState();
    gCollected = 0;
    lua_newuserdata(L, 8);
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, CountCollection);
    lua_settable(L, -3);
    lua_setmetatable(L, -2);
    auto wrapper = std::make_unique<TLuaObjectWrapper>(L);
    EXPECT_EQ(lua_gettop(L), 0);
    // A threshold of zero is below the memory in use, so Lua runs a full collection at once. The
    // stack is empty here, so only the wrapper can be keeping the userdata alive.
    lua_setgcthreshold(L, 0);
    EXPECT_EQ(gCollected, 0);
    wrapper->Push();
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    lua_settop(L, 0);
    wrapper.reset();
    lua_setgcthreshold(L, 0);
    EXPECT_EQ(gCollected, 1);
}

TEST_F(LuaWrapperTest, TableGettersReadEntriesOrDefaults) {
    TScript script;
    lua_State* L = script.GetState();
    PushResult(L, "return {1, 'abc', false, {1, 0.5}, '2.5', n = 3}");
    TLuaTable table(L);
    EXPECT_EQ(lua_gettop(L), 0);
    struct NumberCase {
        double key, fallback, expected;
    };
    const NumberCase numbers[] = {
        {1, 9, 1},   {2, 9, 0},  // present but no number
        {3, 9, 0},               // false is present
        {5, 9, 2.5},             // a numeric string converts
        {6, 9, 9},               // missing
    };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(table.GetNumber(c.key, c.fallback), c.expected) << c.key;
    EXPECT_EQ(table.GetString(2, "d"), TString("abc"));
    EXPECT_EQ(table.GetString(1, "d"), TString("1"));
    EXPECT_EQ(table.GetString(6, "d"), TString("d"));
    EXPECT_EQ(table.GetString(4, "d"), TString(""));  // a table has no text

    const TVec4 fallback(0.1f, 0.2f, 0.3f, 0.4f);
    // Components fall back one by one: entry 4 is {1, 0.5}, so r and g come from the table while b
    // and a keep 0.3 and 0.4.
    const TVec4 colour = table.GetColor(4, fallback);
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_FLOAT_EQ(colour.g, 0.5f);
    EXPECT_FLOAT_EQ(colour.b, 0.3f);
    EXPECT_FLOAT_EQ(colour.a, 0.4f);
    EXPECT_FLOAT_EQ(table.GetColor(1, fallback).r, 0.1f);  // not a table

    EXPECT_FALSE(table.GetTable(1));
    std::unique_ptr<TLuaTable> inner = table.GetTable(4);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetNumber(2, 0), 0.5);

    EXPECT_TRUE(table.PushIndex(3));
    EXPECT_TRUE(lua_isboolean(L, -1));
    lua_settop(L, 0);
    // A missing entry returns false and pushes nothing, so a caller must pop only after true.
    // Entry 3 above holds false and still counts as present.
    EXPECT_FALSE(table.PushIndex(7));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaWrapperTest, FunctionCallRunsProtectedAndSkipsNonFunctions) {
    TScript script;
    lua_State* L = script.GetState();
    PushResult(L, "return function() called = (called or 0) + 1; return 'r' end");
    TLuaFunction function(L);
    PushResult(L, "return {}");
    TLuaFunction notFunction(L);
    PushResult(L, "return function() error('inside') end");
    TLuaFunction failing(L);

    // A value that is no function gives 0, the same status as a successful call, so the status
    // alone does not show that anything ran.
    EXPECT_EQ(notFunction.Call(), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    {
        // The call leaves its result on the stack; the guard's scope ends before the height is
        // checked again below.
        LuaStackGuard guard(L);
        EXPECT_EQ(function.Call(), 0);
        EXPECT_STREQ(lua_tostring(L, -1), "r");
    }
    {
        LuaStackGuard guard(L);
        EXPECT_EQ(failing.Call(), LUA_ERRRUN);
    }
    EXPECT_EQ(CountLogged("Lua error: "), 1);
    EXPECT_EQ(CountLogged("inside"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}
