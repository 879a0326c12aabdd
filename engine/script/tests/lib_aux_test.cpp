// The auxiliary library: arguments, buffers, references, metatables and loading files.
#include "engine/script/tests/script_test_util.h"
#include "platform/tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using script_test::Case;
using script_test::RunCases;

namespace {

using script_test::StatePtr;

int WideCheck(lua_State* L) {
    size_t n = 0;
    const lua_WChar* w = luaL_checklwstring(L, 1, &n);
    lua_pushlwstring(L, w, n);
    lua_pushnumber(L, (lua_Number)n);
    return 2;
}

// Builds a wide string of n units through a wide buffer: units 'a'+(i % 26).
int WideBuild(lua_State* L) {
    int n = luaL_checkint(L, 1);
    luaL_Buffer b;
    luaL_wbuffinit(L, &b);
    for (int i = 0; i < n; i++) {
        lua_WChar u = static_cast<lua_WChar>('a' + i % 26);
        luaL_addlwstring(&b, &u, 1);
    }
    luaL_pushresult(&b);
    return 1;
}

// Adds every argument to a narrow buffer with luaL_addvalue.
int AddValues(lua_State* L) {
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; i++) {
        lua_pushvalue(L, i);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return 1;
}

StatePtr OpenWithHelpers() {
    StatePtr state(script_test::OpenState());
    lua_register(state.get(), "wcheck", WideCheck);
    lua_register(state.get(), "wbuild", WideBuild);
    lua_register(state.get(), "addvalues", AddValues);
    return state;
}

std::string Eval(lua_State* L, const std::string& code) {
    if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0) {
        std::string msg = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "syntax: " + msg;
    }
    return script_test::CallAndDescribe(L);
}

}  // namespace

TEST(AuxLibrary, WideArgumentsAndBuffers) {
    StatePtr state = OpenWithHelpers();
    lua_State* L = state.get();
    const Case cases[] = {
        {"return wcheck(L\"ab\")", "L\"ab\", 2"},
        {"return wcheck(12.5)", "L\"12.5\", 4"},
        {"return wcheck({})", "error: t:1: bad argument #1 to `wcheck' (wstring expected, got table)"},
        {"return wcheck(\"ab\")", "error: t:1: bad argument #1 to `wcheck' (wstring expected, got string)"},
        {"return wbuild(0)", "L\"\""},  // an empty wide buffer still gives a wide string
        {"return wbuild(3)", "L\"abc\""},
        {"local w = wbuild(1000) return string.len(tostring(w)), w == wbuild(1000)", "1000, true"},
        {"local w = wbuild(300) return tostring(w) == string.rep(\"abcdefghijklmnopqrstuvwxyz\", 11) .. "
         "\"abcdefghijklmn\"",
         "true"},
        {"return addvalues(\"a\", 1, L\"w\", \"b\")", "\"a1b\""},  // a wide value adds nothing
        {"return string.len(addvalues(string.rep(\"x\", 600), L\"w\", string.rep(\"y\", 700)))", "1300"},
        // results of thousands of pieces, more levels of them on the stack than a C function starts with
        {"local s = string.gsub(string.rep(\"ab\", 1048576), \"a\", \"xyz\") return string.len(s),"
         " s == string.rep(\"xyzb\", 1048576)",
         "4194304, true"},
        {"local w = wbuild(1048576) return string.len(tostring(w)), string.sub(tostring(w), -3)", "1048576, \"tuv\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(L, c.code), c.expected) << c.code;
}

TEST(AuxLibrary, ArraySizesAndReferences) {
    const Case cases[] = {
        {"return table.getn({n = 3}), table.getn({1, 2, nil, 4}), table.getn({})", "3, 2, 0"},
        {"local t = {1, 2, 3} table.setn(t, 10) return table.getn(t), t.n", "10, nil"},
        {"local t = {n = 1} table.setn(t, 5) return table.getn(t), t.n", "5, 5"},
        {"return table.getn({n = \"4\"})", "4"},
    };
    RunCases(cases);

    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    lua_pushliteral(L, "first");
    int r1 = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "second");
    int r2 = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_GT(r1, 2);  // the first references are reserved
    EXPECT_NE(r1, r2);
    lua_pushnil(L);
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), LUA_REFNIL);
    // A reference reads through its index below -40000.
    lua_pushvalue(L, lua_refindex(r2));
    EXPECT_STREQ(lua_tostring(L, -1), "second");
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, r1);
    lua_pushvalue(L, lua_refindex(r1));
    EXPECT_FALSE(lua_isstring(L, -1));
    lua_pop(L, 1);
    lua_pushvalue(L, lua_refindex(9999));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    lua_pushliteral(L, "third");
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), r1);  // freed references are reused
}

TEST(AuxLibrary, TypeMetatableSlots) {
    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    for (int tag = 1; tag <= 10; tag++) {
        lua_gettypemetatable(L, tag);
        EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << tag;
        lua_pop(L, 1);
    }
    for (int tag : {-1, 0, 11, 1000}) {
        lua_gettypemetatable(L, tag);
        EXPECT_TRUE(lua_isnil(L, -1)) << tag;
        lua_pop(L, 1);
    }
    int top = lua_gettop(L);
    lua_newtable(L);
    lua_settypemetatable(L, 11);  // ignored, but popped
    lua_newtable(L);
    lua_settypemetatable(L, -5);
    EXPECT_EQ(lua_gettop(L), top);
    // A replaced number table changes what numbers index.
    EXPECT_EQ(Eval(L,
                   "local t = {} t.__index = t t.twice = function(n) return n * 2 end"
                   " debug_mt = t return (5).twice"),
              "nil");
    lua_getglobal(L, "debug_mt");
    lua_settypemetatable(L, LUA_TNUMBER);
    EXPECT_EQ(Eval(L, "return (5).twice(4)"), "8");
}

TEST(AuxLibrary, DostringReportsThroughAlertOrStandardError) {
    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    testing::internal::CaptureStderr();
    EXPECT_EQ(lua_dostring(L, "error('plain', 0)"), LUA_ERRRUN);
    EXPECT_EQ(lua_dostring(L, "error(L\"wide\", 0)"), LUA_ERRRUN);
    EXPECT_EQ(lua_dostring(L, "error({}, 0)"), LUA_ERRRUN);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "plain\n(error object is a wstring value)\n(error object is a table value)\n");
    EXPECT_EQ(lua_gettop(L), 0);

    EXPECT_EQ(lua_dostring(L, "_ALERT = function(m) seen = m end"), 0);
    EXPECT_EQ(lua_dostring(L, "error(L\"w\", 0)"), LUA_ERRRUN);
    EXPECT_EQ(Eval(L, "return seen"), "L\"w\"");
    EXPECT_EQ(lua_dostring(L, "x = 1 +"), LUA_ERRSYNTAX);
    EXPECT_EQ(Eval(L, "return type(seen), x"), "\"string\", nil");
    EXPECT_EQ(lua_gettop(L), 0);
}

class LoadFileTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTempFolder("loadfile");
        mState.reset(script_test::OpenState());
    }
    // Writes the file; returns its name for the engine's files (a literal path).
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = mFolder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return "::" + path;
    }
    // Loads and runs the file; the outcome as text.
    std::string RunFile(const std::string& path) {
        lua_State* L = mState.get();
        int status = luaL_loadfile(L, path.c_str());
        if (status != 0) {
            std::string msg = std::to_string(status) + ": " + lua_tostring(L, -1);
            lua_pop(L, 1);
            return msg;
        }
        return script_test::CallAndDescribe(L);
    }
    std::string mFolder;
    StatePtr mState;
};

TEST_F(LoadFileTest, ReadsTextWideTextAndPrecompiledChunks) {
    EXPECT_EQ(RunFile(Write("plain.lua", "local x = 2\r\nreturn x * 21\r\n")), "42");
    EXPECT_EQ(RunFile(Write("shebang.lua", "#!/usr/bin/twlua\nreturn 'ok'")), "\"ok\"");
    // UTF-16 text with its byte-order mark: the first byte is not printable.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("return L\"\xE9\", 1"))
        wide += std::string(1, c) + '\0';
    EXPECT_EQ(RunFile(Write("wide.lua", wide)), "L\"\\x{00e9}\", 1");
    std::string chunk = script_test::Compile(mState.get(), "return 'compiled', 7");
    ASSERT_FALSE(chunk.empty());
    EXPECT_EQ(RunFile(Write("chunk.luac", chunk)), "\"compiled\", 7");
    // Carriage returns inside a chunk survive because it is read untranslated.
    std::string crChunk = script_test::Compile(mState.get(), "return '\\r\\n'");
    EXPECT_EQ(RunFile(Write("cr.luac", crChunk)), "\"\\x0d\\x0a\"");
}

TEST_F(LoadFileTest, ReportsUnreadableAndBrokenFiles) {
    std::string missing = "::" + mFolder + "/missing.lua";
    EXPECT_EQ(RunFile(missing), "2: cannot read " + missing + ": No such file or directory");
    lua_State* L = mState.get();
    EXPECT_EQ(luaL_loadfile(L, nullptr), LUA_ERRFILE);
    lua_pop(L, 1);
    std::string bad = Write("bad.lua", "return +");
    std::string result = RunFile(bad);
    EXPECT_EQ(result.rfind("3: ", 0), 0u) << result;
    EXPECT_NE(result.find("bad.lua:1: "), std::string::npos) << result;
    EXPECT_EQ(lua_gettop(L), 0);
    // Plain names are asset names: only what the asset scan found opens. The file layer sets no
    // errno for a name it does not find, so none is left over from before.
    errno = 0;
    EXPECT_EQ(RunFile(mFolder + "/plain.lua"), "2: cannot read " + mFolder + "/plain.lua: No such file or directory");
    EXPECT_EQ(Eval(L, "return loadfile('" + missing + "')"),
              "nil, \"cannot read " + missing + ": No such file or directory\"");
    EXPECT_EQ(Eval(L, "return dofile('" + Write("d.lua", "return 1, 2") + "')"), "1, 2");
}
