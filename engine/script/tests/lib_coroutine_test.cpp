// The host's use of coroutines: the main thread as the coroutine, yields from native functions,
// protected calls while suspended, results passed through lua_resume.
#include "engine/script/tests/script_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using script_test::StatePtr;

// A native function that waits: yields its arguments plus a marker.
int WaitForClick(lua_State* L) {
    // The marker goes on top of the caller's arguments, so lua_gettop counts it too:
    // WaitForClick('button', 3) yields three values with "waiting" last.
    lua_pushliteral(L, "waiting");
    return lua_yield(L, lua_gettop(L));
}

// ASSERT_EQ in a helper returns from the helper alone, so after a failed load the calling test
// carries on. The chunk name makes script errors begin with "body:1:".
void LoadBody(lua_State* L, const std::string& code) {
    ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=body"), 0) << lua_tostring(L, -1);
}

std::string StackText(lua_State* L) {
    std::string out;
    // Reads the whole stack from the bottom, so leftovers would show up in the text; the tests
    // empty the stack between steps.
    for (int i = 1; i <= lua_gettop(L); i++)
        out += (i > 1 ? ", " : "") + script_test::Describe(L, i);
    return out;
}

class MainThreadCoroutine : public testing::Test {
protected:
    void SetUp() override {
        mState.reset(script_test::OpenState());
        lua_register(mState.get(), "WaitForClick", WaitForClick);
    }
    StatePtr mState;
};

}  // namespace

TEST_F(MainThreadCoroutine, ResumeAndYieldOnTheMainThread) {
    lua_State* L = mState.get();
    LoadBody(L, "local a, b = coroutine.yield(1, 2) local c = coroutine.yield(a + b) return c, 'done'");
    // A yield and a normal end both return 0 here; lua_issuspended is what tells them apart.
    EXPECT_EQ(lua_resume(L, 0), 0);
    EXPECT_EQ(StackText(L), "1, 2");
    EXPECT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    lua_pushnumber(L, 10);
    lua_pushnumber(L, 5);
    // The two numbers become a and b, so the second yield carries 10 + 5 = 15.
    EXPECT_EQ(lua_resume(L, 2), 0);
    EXPECT_EQ(StackText(L), "15");
    EXPECT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    lua_pushliteral(L, "last");
    EXPECT_EQ(lua_resume(L, 1), 0);
    EXPECT_EQ(StackText(L), "\"last\", \"done\"");  // the body's results
    EXPECT_FALSE(lua_issuspended(L));
}

TEST_F(MainThreadCoroutine, YieldFromInsideANativeFunction) {
    lua_State* L = mState.get();
    LoadBody(L, "local r1, r2 = WaitForClick('button', 3) return 'clicked', r1, r2");
    EXPECT_EQ(lua_resume(L, 0), 0);
    EXPECT_EQ(StackText(L), "\"button\", 3, \"waiting\"");
    EXPECT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    // Values passed to the resume become the native function's results.
    lua_pushnumber(L, 7);
    lua_pushliteral(L, "ok");
    EXPECT_EQ(lua_resume(L, 2), 0);
    EXPECT_EQ(StackText(L), "\"clicked\", 7, \"ok\"");
    EXPECT_FALSE(lua_issuspended(L));
}

TEST_F(MainThreadCoroutine, ProtectedCallsWhileSuspended) {
    lua_State* L = mState.get();
    // The body stops with counter at 0, a later chunk raises that global to 40, and the resumed
    // body then reads it afresh: 40 + 2 = 42.
    LoadBody(L, "counter = 0 local x = WaitForClick() return counter + x");
    ASSERT_EQ(lua_resume(L, 0), 0);
    ASSERT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    // The host keeps calling into the state while its body waits.
    LoadBody(L, "counter = counter + 40 return counter");
    EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(StackText(L), "40");
    lua_settop(L, 0);
    LoadBody(L, "error('inside')");
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "body:1: inside");
    // An error caught in a separate chunk must leave the waiting body resumable.
    EXPECT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    lua_pushnumber(L, 2);
    EXPECT_EQ(lua_resume(L, 1), 0);
    EXPECT_EQ(StackText(L), "42");
    EXPECT_FALSE(lua_issuspended(L));
}

TEST_F(MainThreadCoroutine, ErrorsEndTheBodyAndReachTheResumer) {
    lua_State* L = mState.get();
    LoadBody(L, "WaitForClick() error('after click')");
    ASSERT_EQ(lua_resume(L, 0), 0);
    lua_settop(L, 0);
    // No pcall surrounds the error, so lua_resume itself returns the code and leaves the message
    // on top.
    EXPECT_EQ(lua_resume(L, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "body:1: after click");
    EXPECT_FALSE(lua_issuspended(L));
}

TEST_F(MainThreadCoroutine, ScriptCoroutinesInsideTheSuspendedBody) {
    lua_State* L = mState.get();
    // co(5) yields 10, which WaitForClick hands to the host; the resume passes 100 in as click, so
    // b is 100 and co returns 101. The inner coroutine stays suspended while the outer body waits.
    LoadBody(L,
         "local co = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b + 1 end)"
         " local first = co(5) local click = WaitForClick(first) return co(click)");
    ASSERT_EQ(lua_resume(L, 0), 0);
    EXPECT_EQ(StackText(L), "10, \"waiting\"");
    lua_settop(L, 0);
    lua_pushnumber(L, 100);
    ASSERT_EQ(lua_resume(L, 1), 0);
    EXPECT_EQ(StackText(L), "101");
}
