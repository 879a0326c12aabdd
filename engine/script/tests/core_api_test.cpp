// The native interface: values, per-type metatables, metamethods, calls, errors and coroutines.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>
#include "engine/script/lstate.h"
#include "engine/script/script_number.h"
#include "engine/script/tests/core_cases.h"
#include "engine/script/tests/core_test_util.h"

namespace {

// Gives each test a fresh state with the helpers loaded. mState owns it and closes it after the
// test; L is only a shorthand for the same pointer.
class CoreApi : public testing::Test {
protected:
    void SetUp() override {
        mState.reset(lua_open());
        L = mState.get();
        core_test::OpenHelpers(L);
        // lua_settop pads a missing second argument with nil and cuts extra ones, so the metatable
        // is surely on top. lua_setmetatable removes it, which leaves the table as the one result.
        lua_register(L, "setmetatable", [](lua_State* l) {
            lua_settop(l, 2);
            lua_setmetatable(l, 1);
            return 1;
        });
        // The call's own answer serves as the result count: 1 with the metatable pushed, or 0 with
        // nothing pushed.
        lua_register(L, "getmetatable", [](lua_State* l) { return lua_getmetatable(l, 1); });
    }
    std::string Run(const char* source) { return core_test::Run(L, source); }

    std::unique_ptr<lua_State, core_test::StateCloser> mState;
    lua_State* L = nullptr;
};

// Wide strings are a type of their own: length counts units, equal contents are one object, and no
// narrow string equals a wide one. Numbers convert to them, and numeric text converts back.
TEST_F(CoreApi, WideStringsThroughTheInterface) {
    const lua_WChar abc[] = {'a', 'b', 'c', 0};
    lua_pushwstring(L, abc);
    EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
    EXPECT_EQ(lua_strlen(L, -1), 3u);
    // There is no conversion from wide to narrow, although lua_isstring accepts the value.
    EXPECT_EQ(lua_tostring(L, -1), nullptr);
    EXPECT_EQ(lua_isstring(L, -1), 1);
    lua_pushlwstring(L, abc, 3);
    EXPECT_EQ(lua_rawequal(L, -1, -2), 1);  // interned: the same object
    lua_pushstring(L, "abc");
    EXPECT_EQ(lua_equal(L, -1, -2), 0);
    lua_pushnumber(L, 12.5);
    // Converts the number in its stack slot, as the next check of that slot shows. "12.5" has four
    // units, so units[4] is the terminator.
    const lua_WChar* units = lua_towstring(L, -1);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(core_test::Describe(L, -1), "L\"12.5\"");
    EXPECT_EQ(units[4], 0);
    lua_newtable(L);
    EXPECT_EQ(lua_towstring(L, -1), nullptr);
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
    // A null pointer without a length pushes nil, unlike the null with length 0 in the next test,
    // which gives an empty string.
    lua_pushwstring(L, nullptr);
    EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
    const lua_WChar num[] = {'0', 'x', '1', '0', 0};
    lua_pushwstring(L, num);
    EXPECT_EQ(lua_isnumber(L, -1), 1);
    EXPECT_EQ(lua_tonumber(L, -1), 16);
    lua_pushlwstring(L, abc, 1);
    lua_pushnumber(L, 7);
    // One wide operand is enough to make the result wide, the number included.
    lua_concat(L, 2);
    EXPECT_EQ(core_test::Describe(L, -1), "L\"a7\"");
    lua_settop(L, 0);
}

// An empty buffer may come as a null pointer (an empty vector's data()); it is read as no units.
TEST_F(CoreApi, EmptyWideStringsFromAnyPointerAreOneObject) {
    const lua_WChar none[] = {0};
    lua_pushlwstring(L, none, 0);
    lua_pushlwstring(L, nullptr, 0);
    EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
    EXPECT_EQ(lua_strlen(L, -1), 0u);
    // Interning must not depend on the pointer the empty string came from.
    EXPECT_EQ(lua_rawequal(L, -1, -2), 1);
    lua_pushlstring(L, nullptr, 0);
    EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
    EXPECT_EQ(lua_strlen(L, -1), 0u);
    lua_settop(L, 0);
}

// For a boxed pointer lua_touserdata answers the pointer stored inside, not the block that holds
// it. For a plain full userdata it answers the block itself, and for a light one the pointer
// value.
TEST_F(CoreApi, UserdataAndBoxedPointers) {
    int target = 0;
    lua_pushboxedpointer(L, &target);
    EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_EQ(lua_touserdata(L, -1), &target);
    EXPECT_EQ(lua_topointer(L, -1), &target);
    void* payload = lua_newuserdata(L, 3);
    EXPECT_EQ(lua_touserdata(L, -1), payload);
    EXPECT_NE(payload, nullptr);
    lua_pushlightuserdata(L, &target);
    EXPECT_EQ(lua_touserdata(L, -1), &target);
    EXPECT_EQ(lua_isuserdata(L, -1), 1);
    lua_settop(L, 0);
}

// Values share the metatable of their type unless given their own. The type tables in turn have a
// default metatable, which is its own metatable and so ends the chain.
TEST_F(CoreApi, EveryValueButNilHasAMetatable) {
    lua_newtable(L);
    ASSERT_EQ(lua_getmetatable(L, -1), 1);
    lua_gettypemetatable(L, LUA_TTABLE);
    EXPECT_EQ(lua_rawequal(L, -1, -2), 1);  // plain tables share the slot-5 table
    lua_settop(L, 0);
    lua_newuserdata(L, 4);
    lua_getmetatable(L, -1);
    lua_gettypemetatable(L, LUA_TUSERDATA);
    EXPECT_EQ(lua_rawequal(L, -1, -2), 1);
    lua_settop(L, 0);
    lua_pushnil(L);
    EXPECT_EQ(lua_getmetatable(L, -1), 0);
    // A failed lua_getmetatable pushes nothing: only the nil is there.
    EXPECT_EQ(lua_gettop(L), 1);
    lua_gettypemetatable(L, LUA_TNIL);
    EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
    lua_settop(L, 0);
    for (int tag = 1; tag <= 10; tag++) {
        lua_gettypemetatable(L, tag);
        EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << tag;
        ASSERT_EQ(lua_getmetatable(L, -1), 1);  // each type table has the default metatable
        // The stack now holds the type table, the default metatable and that table's own
        // metatable, so the top two must be the same object.
        lua_getmetatable(L, -1);
        EXPECT_EQ(lua_rawequal(L, -1, -2), 1) << "the default metatable is its own metatable";
        lua_settop(L, 0);
    }
    // setmetatable(t, nil) gives the default metatable
    EXPECT_EQ(Run("local t = setmetatable({}, nil); local d = getmetatable(t); "
                  "return d == getmetatable({}), d == getmetatable(d), getmetatable(1) == getmetatable(2)"),
              "false, true, true");
    lua_pushboolean(L, 1);
    lua_newtable(L);
    // The refusal shows only in the returned 0; no error is raised.
    EXPECT_EQ(lua_setmetatable(L, -2), 0);  // only tables and full userdata take one
    lua_settop(L, 0);
}

// Fields put in a type's table are seen by every value of that type, and replacing the table
// replaces them all. The steps build on each other: the tag stored through one string is read
// through another, then vanishes with the new string table.
TEST_F(CoreApi, PerTypeMetatablesHandleEveryEventOfTheirType) {
    // numbers index their type table
    lua_gettypemetatable(L, LUA_TNUMBER);
    lua_pushstring(L, "half");
    lua_pushnumber(L, 0.5);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    EXPECT_EQ(Run("local n = 5; return n.half, (5).x"), "0.5, nil");
    // assignment to a string stores in the string type table
    EXPECT_EQ(Run("local s = 'abc'; s.tag = 1; return ('x').tag"), "1");
    // a replaced type table
    lua_newtable(L);
    lua_pushstring(L, "len");
    lua_pushcfunction(L, [](lua_State* l) {
        lua_pushnumber(l, static_cast<lua_Number>(lua_strlen(l, 1)));
        return 1;
    });
    lua_rawset(L, -3);
    lua_settypemetatable(L, LUA_TSTRING);
    // A method call on a string finds `len` in the new table. `tag` was stored in the old one and
    // reads as nil.
    EXPECT_EQ(Run("return ('abcd'):len(), ('x').tag"), "4, nil");
    lua_pushnumber(L, 3);
    lua_settypemetatable(L, LUA_TSTRING);  // not a table: the slot stays
    EXPECT_EQ(Run("return ('ab'):len()"), "2");
    // These orderings have no function as handler; the lookup ends at a table, which the message
    // names as the thing that could not be called.
    EXPECT_EQ(Run("return true < false"), "error 1: t:1: attempt to call a table value");
    EXPECT_EQ(Run("local f = function() end; return f < f"), "error 1: t:1: attempt to call a table value");
    EXPECT_EQ(Run("return L\"a\" < L\"b\""), "error 1: t:1: attempt to call a table value");
    EXPECT_EQ(Run("local x; return x.y"), "error 1: t:1: attempt to index local `x' (a nil value)");
    EXPECT_EQ(Run("local x; x.y = 1"), "error 1: t:1: attempt to index local `x' (a nil value)");
    // a userdata without __index reads its metatable
    lua_pushstring(L, "u");
    lua_newuserdata(L, 4);
    lua_newtable(L);
    lua_pushstring(L, "field");
    lua_pushstring(L, "from metatable");
    lua_rawset(L, -3);
    // The metatable is on top, the userdata below it, and below that the key "u" that the
    // following lua_settable uses.
    lua_setmetatable(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(Run("return u.field"), "\"from metatable\"");
    // Reading falls back to the metatable, but writing does not: without __newindex it is an
    // error.
    EXPECT_EQ(Run("u.field = 1"), "error 1: t:1: attempt to index global `u' (a userdata value)");
}

TEST_F(CoreApi, TableMetamethods) {
    // For arithmetic and concatenation the left operand decides. `t + 1` reaches t's handler,
    // while `1 + t` looks only at the number and fails. nil has no metatable, so `nil .. t` does
    // get through to t's handler. chain(n) links n tables: 100 is the longest chain a lookup
    // follows, and 101 is reported as a loop.
    const core_test::ScriptCase cases[] = {
        {"local t = setmetatable({}, {__index = function(t, k) return k .. '!' end}); return t.a, t[1]",
         "\"a!\", \"1!\""},
        {"local base = {x = 1}; local t = setmetatable({}, {__index = base}); return t.x, t.y", "1, nil"},
        {"local log = {}; local t = setmetatable({}, {__newindex = function(t, k, v) log[k] = v end}); t.a = 5; "
         "return rawget, log.a, next(t)",
         "nil, 5, nil"},
        {"local t = setmetatable({}, {__add = function(a, b) return 'added' end}); return t + 1, t + t",
         "\"added\", \"added\""},
        {"local t = setmetatable({}, {__add = function(a, b) return 'added' end}); return 1 + t",
         "error 1: t:1: attempt to perform arithmetic on local `t' (a table value)"},
        {"local t = setmetatable({}, {__unm = function(a) return 'neg' end}); return -t", "\"neg\""},
        {"local t = setmetatable({}, {__concat = function(a, b) return 'cat' end}); return t .. 'x', nil .. t",
         "\"cat\", \"cat\""},
        // a string's handler is its type table, so the right operand's metamethod is not reached
        {"local t = setmetatable({}, {__concat = function(a, b) return 'cat' end}); return 'x' .. t",
         "error 1: t:1: attempt to concatenate local `t' (a table value)"},
        {"local mt = {__eq = function(a, b) return true end}; local a, b = setmetatable({}, mt), setmetatable({}, mt); "
         "return a == b, a ~= b, a == 1",
         "true, false, false"},
        {"local mt = {__lt = function(a, b) return a.v < b.v end}; local a, b = setmetatable({v = 1}, mt), "
         "setmetatable({v = 2}, mt); "
         "return a < b, b < a, a <= b",
         "true, false, true"},
        {"local t = setmetatable({}, {__call = function(self, a) return a * 2 end}); return t(21)", "42"},
        {"local t = setmetatable({}, {}); t.__index = t; setmetatable(t, t); return t.x",
         "error 1: t:1: loop in gettable"},
        {"local t = {}; local mt = {}; mt.__newindex = t; setmetatable(t, mt); t.x = 1",
         "error 1: t:1: loop in settable"},
        // a method call looks through as many `__index' tables as a field read, and no more
        {"local function chain(n) local t = {m = function() return 'm' end}"
         " for i = 2, n do t = setmetatable({}, {__index = t}) end return t end"
         " local t = chain(100) return t:m(), t.m ~= nil",
         "\"m\", true"},
        {"local function chain(n) local t = {m = function() return 'm' end}"
         " for i = 2, n do t = setmetatable({}, {__index = t}) end return t end"
         " local t = chain(101) return t:m()",
         "error 1: t:1: loop in gettable"},
    };
    for (const core_test::ScriptCase& c : cases)
        EXPECT_EQ(Run(c.source), c.expected) << c.source;
}

// A numeric field n wins and is truncated, 2.9 to 2; an n that is no number is ignored. Otherwise
// the largest index counts, holes included, so a table holding only t[10] has length 10.
TEST_F(CoreApi, TableLengthQuery) {
    const core_test::ScriptCase cases[] = {
        {"return {n = 2.9}", "2"},
        {"return {1, 2, nil, 4}", "4"},
        {"local t = {}; t[10] = 1; return t", "10"},
        {"return {}", "0"},
        {"return {n = 'x', 1, 2}", "2"},
        {"local t = {1, 2, 3}; t[3] = nil; t[2.5] = 1; return t", "2"},
    };
    for (const core_test::ScriptCase& c : cases) {
        core_test::ChunkText text{c.source, strlen(c.source), false};
        // Loaded and called by hand instead of through Run, because the table itself must be on
        // the stack for lua_tablelength.
        ASSERT_EQ(lua_load(L, core_test::ReadChunk, &text, "=t"), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        EXPECT_EQ(std::to_string(lua_tablelength(L, -1)), c.expected) << c.source;
        lua_pop(L, 1);
    }
}

// Counts how often the stream asks the reader; past the end it must not ask again.
struct CountingReader {
    core_test::ChunkText text;
    int callsAfterEnd = 0;
    bool ended = false;
    static const char* Read(lua_State* L, void* ud, size_t* size) {
        CountingReader* r = static_cast<CountingReader*>(ud);
        // Counted before reading, so the call that first reports the end is not included.
        if (r->ended)
            r->callsAfterEnd++;
        // Blocks are as small as possible, so the stream has to come back for nearly every
        // character and the end is met at many different points in the lexer.
        const char* block = core_test::ReadChunkBytewise(L, &r->text, size);
        if (!block)
            r->ended = true;
        return block;
    }
};

// Each source holds no statement: nothing at all, blanks, a comment, a first line starting with
// '#', or just the two-byte mark that opens little-endian 16-bit text.
TEST_F(CoreApi, EmptyChunksLoadAndReturnNothing) {
    const char* sources[] = {"", " \n\t", "-- only a comment", "#", "#!first line only\n", "\xFF\xFE"};
    for (const char* source : sources) {
        CountingReader reader{{source, strlen(source), false}};
        int base = lua_gettop(L);
        ASSERT_EQ(lua_load(L, CountingReader::Read, &reader, "=empty"), 0) << source;
        ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0) << source;
        // With LUA_MULTRET any returned value would raise the top, so an equal top proves there
        // was none.
        EXPECT_EQ(lua_gettop(L), base) << source;
        EXPECT_EQ(reader.callsAfterEnd, 0) << source;
        EXPECT_EQ(core_test::Run(L, source), "") << source;
    }
}

TEST_F(CoreApi, ConcatOfNothingPushesTheEmptyString) {
    lua_concat(L, 0);
    ASSERT_EQ(lua_type(L, -1), LUA_TSTRING);
    EXPECT_EQ(lua_strlen(L, -1), 0u);
    lua_pushstring(L, "");
    EXPECT_EQ(lua_rawequal(L, -1, -2), 1);  // the same interned string
    lua_pushstring(L, "x");
    // Joins all three values on the stack, two empty strings and "x", into "x".
    lua_concat(L, 3);
    EXPECT_STREQ(lua_tostring(L, -1), "x");
    lua_settop(L, 0);
}

// An index of -40000 - n reads registry slot n, so -40007 and lua_refindex(7) name the same value.
// Such indices can be read and copied but not written.
TEST_F(CoreApi, RegistryReferenceIndicesReadTheRegistry) {
    lua_pushstring(L, "seven");
    lua_rawseti(L, LUA_REGISTRYINDEX, 7);
    EXPECT_STREQ(lua_tostring(L, -40007), "seven");
    EXPECT_STREQ(lua_tostring(L, lua_refindex(7)), "seven");
    EXPECT_EQ(lua_type(L, -40008), LUA_TNIL);
    lua_pushvalue(L, -40007);
    EXPECT_STREQ(lua_tostring(L, -1), "seven");
    lua_pushstring(L, "other");
    lua_replace(L, -40007);  // read-only: refused
    EXPECT_STREQ(lua_tostring(L, -40007), "seven");
    lua_pushnumber(L, 1);
    lua_replace(L, LUA_GLOBALSINDEX);  // the globals stay a table
    EXPECT_EQ(lua_type(L, LUA_GLOBALSINDEX), LUA_TTABLE);
    lua_settop(L, 0);
}

TEST_F(CoreApi, PushesGrowTheStackWithoutCheckstack) {
    lua_pushcfunction(L, [](lua_State* l) {
        for (int i = 0; i < 1000; i++)
            lua_pushnumber(l, i);
        // The first push was 0 at index 1, so index 1000 holds 999, as does the top. The sum shows
        // that the bottom values survived the stack being moved as it grew.
        lua_pushnumber(l, lua_tonumber(l, 1000) + lua_tonumber(l, -1));
        return 1;
    });
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 999 + 999);
    lua_pop(L, 1);
    EXPECT_EQ(lua_checkstack(L, 100), 1);
    // Growth has a ceiling; a request beyond it is answered with 0 instead of an error.
    EXPECT_EQ(lua_checkstack(L, 5000), 0);
}

TEST_F(CoreApi, ProtectedCallsErrorsAndHandlers) {
    // a handler sees the message with its position
    lua_pushcfunction(L, [](lua_State* l) {
        // The message arrives at index 1. Inserting the prefix below it makes the concatenation
        // read "handled: " first.
        lua_pushstring(l, "handled: ");
        lua_insert(l, 1);
        lua_concat(l, 2);
        return 1;
    });
    core_test::ChunkText text{"error_here()", 12, false};
    ASSERT_EQ(lua_load(L, core_test::ReadChunk, &text, "@file.lua"), 0);
    // The handler was pushed before the chunk, so it sits at index 1. Position information is
    // already in the message when the handler gets it.
    EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "handled: file.lua:1: attempt to call global `error_here' (a nil value)");
    lua_settop(L, 0);
    // a non-string error value comes through untouched
    lua_pushcfunction(L, [](lua_State* l) {
        lua_newtable(l);
        return lua_error(l);
    });
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(lua_type(L, -1), LUA_TTABLE);
    lua_settop(L, 0);
    // an error handler that is not a function
    lua_pushnumber(L, 1);
    lua_pushcfunction(L, [](lua_State* l) { return lua_error(l); });
    // The number at index 1 cannot be called as a handler, so the original error is replaced by
    // the fixed message and its own status.
    EXPECT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
    EXPECT_STREQ(lua_tostring(L, -1), "error in error handling");
    lua_settop(L, 0);
    // cpcall passes a light userdata
    static int seen = 0;
    // The function must be a plain function pointer, so the lambda cannot capture; `seen` is
    // static for that reason. The pointer arrives as its only argument.
    EXPECT_EQ(lua_cpcall(
                  L,
                  [](lua_State* l) {
                      seen = *static_cast<int*>(lua_touserdata(l, 1));
                      return 0;
                  },
                  &seen + 0),
              0);
    EXPECT_EQ(lua_gettop(L), 0);
    // syntax errors are status 3 and leave the message
    core_test::ChunkText bad{"x = ", 4, false};
    EXPECT_EQ(lua_load(L, core_test::ReadChunk, &bad, "=bad"), LUA_ERRSYNTAX);
    EXPECT_STREQ(lua_tostring(L, -1), "bad:1: unexpected symbol near `<eof>'");
    lua_settop(L, 0);
}

// Upvalues are numbered in the order the function first uses them, here a as 1 and b as 2. Setting
// b to 40 makes f return 1 + 40 = 41.
TEST_F(CoreApi, UpvaluesAndEnvironments) {
    ASSERT_EQ(Run("local a, b = 1, 2; f = function() return a + b end"), "");
    lua_pushstring(L, "f");
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_STREQ(lua_getupvalue(L, -1, 1), "a");
    EXPECT_EQ(lua_tonumber(L, -1), 1);
    lua_pop(L, 1);
    lua_pushnumber(L, 40);
    EXPECT_STREQ(lua_setupvalue(L, -2, 2), "b");
    // Past the last upvalue nothing is pushed, so the function is still on top for the next step.
    EXPECT_EQ(lua_getupvalue(L, -1, 3), nullptr);
    lua_newtable(L);
    lua_pushstring(L, "g");
    lua_pushnumber(L, 9);
    lua_rawset(L, -3);
    // The new environment belongs to f alone. f uses only upvalues and still works, and a function
    // made later does not see g.
    EXPECT_EQ(lua_setfenv(L, -2), 1);
    lua_pop(L, 1);
    EXPECT_EQ(Run("return f()"), "41");
    EXPECT_EQ(Run("h = function() return g end; return h()"), "nil");
    lua_pushnumber(L, 5);
    lua_pushcclosure(
        L,
        [](lua_State* l) {
            lua_pushvalue(l, lua_upvalueindex(1));
            return 1;
        },
        1);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_settop(L, 0);
}

// Each resume's argument becomes the result of the pending yield: 10 goes in and (10, 1) comes
// out, 4 gives 4 * 2 = 8, and "last" is returned after "end". L's stack holds co throughout, which
// keeps it from being collected.
TEST_F(CoreApi, CoroutineThreadsYieldAndResume) {
    ASSERT_EQ(Run("gen = function(a) local x = yield(a, 1); local y = yield(x * 2); return 'end', y end"), "");
    lua_State* co = lua_newthread(L);
    lua_pushstring(co, "gen");
    // The thread shares its globals with L, so it finds `gen` there.
    lua_gettable(co, LUA_GLOBALSINDEX);
    lua_pushnumber(co, 10);
    ASSERT_EQ(lua_resume(co, 1), 0);
    EXPECT_TRUE(lua_issuspended(co));
    EXPECT_EQ(core_test::Describe(co, 1) + core_test::Describe(co, 2), "101");
    // Clears the yielded values, so that only the next argument is on the stack at the resume.
    lua_settop(co, 0);
    lua_pushnumber(co, 4);
    ASSERT_EQ(lua_resume(co, 1), 0);
    EXPECT_EQ(core_test::Describe(co, 1), "8");
    lua_settop(co, 0);
    lua_pushstring(co, "last");
    ASSERT_EQ(lua_resume(co, 1), 0);
    // The status is 0 for the end just as for a yield; only this query tells them apart.
    EXPECT_FALSE(lua_issuspended(co));
    EXPECT_EQ(core_test::Describe(co, 1) + core_test::Describe(co, 2), "\"end\"\"last\"");
    lua_settop(co, 0);
    EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(co, -1), "cannot resume dead coroutine");
    lua_settop(L, 0);
}

TEST_F(CoreApi, YieldingAcrossANativeCallIsRefused) {
    lua_register(L, "callnative", [](lua_State* l) {
        // Calls its first argument with the rest as arguments. The native lua_call now lies
        // between the yield and the resume, and a C frame cannot be suspended and continued.
        lua_call(l, lua_gettop(l) - 1, 0);
        return 0;
    });
    ASSERT_EQ(Run("body = function() callnative(yield) end"), "");
    lua_State* co = lua_newthread(L);
    lua_pushstring(co, "body");
    lua_gettable(co, LUA_GLOBALSINDEX);
    EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(co, -1), "attempt to yield across metamethod/C-call boundary");
    lua_settop(L, 0);
}

// The trace string shows the order: "1", then the outside call's "[call]", then the resumed "a";
// the next two resumes pass nothing and add '-' after 2 and 3.
TEST_F(CoreApi, MainThreadRunsABodyAsItsCoroutine) {
    // The window manager's way: resume the main thread itself, call in while it waits.
    ASSERT_EQ(Run("steps = '' body = function() for i = 1, 3 do steps = steps .. i; local got = yield(i) "
                  "steps = steps .. (got or '-') end return 'done' end"),
              "");
    lua_pushstring(L, "body");
    lua_gettable(L, LUA_GLOBALSINDEX);
    ASSERT_EQ(lua_resume(L, 0), 0);
    EXPECT_TRUE(lua_issuspended(L));
    // The call runs on the waiting thread's own stack and must leave the body suspended, ready to
    // go on from the same yield.
    EXPECT_EQ(core_test::Run(L, "steps = steps .. '[call]' return 7"), "7");  // a call while suspended
    EXPECT_TRUE(lua_issuspended(L));
    lua_settop(L, 0);
    lua_pushstring(L, "a");
    ASSERT_EQ(lua_resume(L, 1), 0);
    lua_settop(L, 0);
    ASSERT_EQ(lua_resume(L, 0), 0);
    lua_settop(L, 0);
    ASSERT_EQ(lua_resume(L, 0), 0);
    EXPECT_FALSE(lua_issuspended(L));
    EXPECT_EQ(core_test::Describe(L, -1), "\"done\"");
    lua_settop(L, 0);
    EXPECT_EQ(Run("return steps"), "\"1[call]a2-3-\"");
}

// The first resume stops at the yield and the second runs into the error. The message stays on
// co's stack, and the thread counts as finished, not as waiting.
TEST_F(CoreApi, ErrorsInsideACoroutineEndIt) {
    ASSERT_EQ(Run("bad = function() yield(1) local x = nil; return x.y end"), "");
    lua_State* co = lua_newthread(L);
    lua_pushstring(co, "bad");
    lua_gettable(co, LUA_GLOBALSINDEX);
    ASSERT_EQ(lua_resume(co, 0), 0);
    lua_settop(co, 0);
    EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(co, -1), "t:1: attempt to index local `x' (a nil value)");
    EXPECT_FALSE(lua_issuspended(co));
    lua_settop(L, 0);
}

TEST_F(CoreApi, NextWalksArrayThenHashPart) {
    ASSERT_EQ(Run("t = {10, 20, x = 1}"), "");
    lua_pushstring(L, "t");
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushnil(L);
    std::string keys;
    // The table is at index 1 and the walk starts from the nil key. Popping only the value leaves
    // the key on top, which the next lua_next needs to find its place.
    while (lua_next(L, 1)) {
        keys += core_test::Describe(L, -2) + "=" + core_test::Describe(L, -1) + " ";
        lua_pop(L, 1);
    }
    EXPECT_EQ(keys, "1=10 2=20 \"x\"=1 ");
    lua_settop(L, 0);
    EXPECT_EQ(Run("local t = {} return next(t, 'nokey')"), "error 1: invalid key for `next'");
}

}  // namespace

namespace {

// At namespace scope because the mark hook is a plain function pointer and its lambda cannot
// capture.
std::vector<lua_State*> gMarkedThreads;

TEST_F(CoreApi, MarkHookSeesEveryTraversedThread) {
    lua_State* co = lua_newthread(L);
    lua_pushstring(L, "co");
    // Swaps the two so that key and value are in the order lua_settable takes. As a global, the
    // thread stays reachable through the collection.
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
    gMarkedThreads.clear();
    lua_setmarkhook(L, [](GCState* st) { gMarkedThreads.push_back(lua_gcstatethread(st)); });
    // A threshold of 0 makes a collection due at once. It must visit exactly two threads, the main
    // one first.
    lua_setgcthreshold(L, 0);
    lua_setmarkhook(L, nullptr);
    ASSERT_EQ(gMarkedThreads.size(), 2u);
    EXPECT_EQ(gMarkedThreads[0], L);
    EXPECT_EQ(gMarkedThreads[1], co);
    gMarkedThreads.clear();
    lua_setgcthreshold(L, 0);
    EXPECT_TRUE(gMarkedThreads.empty());  // nothing installed, nothing called
}

// One counter per event number; the hooks use ar->event as the index.
int gHookCalls[5];

TEST_F(CoreApi, DebugHooksAndStackInformation) {
    memset(gHookCalls, 0, sizeof gHookCalls);
    lua_sethook(
        L, [](lua_State*, lua_Debug* ar) { gHookCalls[ar->event]++; }, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 10);
    EXPECT_EQ(Run("local function f(x) return x + 1 end; local s = 0; for i = 1, 100 do s = f(s) end; return s"),
              "100");
    lua_sethook(L, nullptr, 0, 0);
    // A hundred calls of f and the chunk itself make 101. The checks are lower bounds, so further
    // calls do not upset them.
    EXPECT_GE(gHookCalls[LUA_HOOKCALL], 101);
    EXPECT_GE(gHookCalls[LUA_HOOKRET], 101);
    EXPECT_GE(gHookCalls[LUA_HOOKCOUNT], 50);
    memset(gHookCalls, 0, sizeof gHookCalls);
    lua_sethook(
        L, [](lua_State*, lua_Debug* ar) { gHookCalls[ar->event]++; }, LUA_MASKLINE, 0);
    EXPECT_EQ(Run("local a = 1\nlocal b = 2\nreturn a + b"), "3");
    lua_sethook(L, nullptr, 0, 0);
    // One event for each of the three source lines.
    EXPECT_EQ(gHookCalls[LUA_HOOKLINE], 3);
    // where a native function was called from
    lua_register(L, "where", [](lua_State* l) {
        lua_Debug ar;
        // Level 1 is the code that called this function and gives the position; level 0, asked for
        // below, is the function itself and gives the name it was called by.
        if (!lua_getstack(l, 1, &ar))
            return 0;
        lua_getinfo(l, "Sl", &ar);
        lua_pushfstring(l, "%s:%d", ar.short_src, ar.currentline);
        lua_getstack(l, 0, &ar);
        lua_getinfo(l, "n", &ar);
        lua_pushstring(l, ar.name ? ar.name : "?");
        return 2;
    });
    EXPECT_EQ(Run("local x = 1\nreturn where()"), "\"t:2\", \"where\"");
}

int gCountHooks;

// A hook set or cleared while a chunk runs takes effect at the next instruction, even in a loop
// that makes no further call: from a native call, from a metamethod, and from the hook itself.
TEST_F(CoreApi, HooksSetWhileRunningTakeEffectAtOnce) {
    // Arms a hook for every single instruction from inside a running chunk. As an __index handler
    // it returns nothing, so `t.x` is nil and the script falls back to 0.
    lua_register(L, "armcount", [](lua_State* l) {
        lua_sethook(l, [](lua_State*, lua_Debug*) { gCountHooks++; }, LUA_MASKCOUNT, 1);
        return 0;
    });
    const struct {
        const char* source;
        const char* result;
    } cases[] = {
        {"local s = 0 for i = 1, 50 do s = s + i end armcount() for i = 1, 50 do s = s + i end return s", "2550"},
        {"local t = setmetatable({}, {__index = armcount}) local s = t.x or 0 for i = 1, 50 do s = s + i end "
         "return s",
         "1275"},
    };
    for (const auto& c : cases) {
        gCountHooks = 0;
        EXPECT_EQ(Run(c.source), c.result);
        lua_sethook(L, nullptr, 0, 0);
        // The loop after arming runs 50 times with at least two instructions each, so 100 is the
        // least a hook that works at once can count. The sums, 1275 per loop, show that it does
        // not disturb the script.
        EXPECT_GE(gCountHooks, 100) << c.source;
    }
    // a return hook armed inside a native function sees that function's own return, then the chunk's
    lua_register(L, "armreturn", [](lua_State* l) {
        lua_sethook(l, [](lua_State*, lua_Debug*) { gCountHooks++; }, LUA_MASKRET, 0);
        return 0;
    });
    gCountHooks = 0;
    EXPECT_EQ(Run("armreturn() return 1"), "1");
    lua_sethook(L, nullptr, 0, 0);
    EXPECT_EQ(gCountHooks, 2);
    // a line hook that takes itself off after its third call is not called again
    gCountHooks = 0;
    lua_sethook(
        L,
        [](lua_State* l, lua_Debug*) {
            // Removes itself during its third call, with three lines still to run; a count above 3
            // would mean the old hook was still in use.
            if (++gCountHooks == 3)
                lua_sethook(l, nullptr, 0, 0);
        },
        LUA_MASKLINE, 0);
    EXPECT_EQ(Run("local a = 1\nlocal b = 2\nlocal c = 3\nlocal d = 4\nlocal e = 5\nreturn a + e"), "6");
    EXPECT_EQ(gCountHooks, 3);
    EXPECT_EQ(lua_gethookmask(L), 0);
}

// levelfunc(level): the type of the level's function, how many values "f" pushed and its kind;
// nothing when there is no such level.
int LevelFunction(lua_State* l) {
    lua_Debug ar;
    int level = 0;
    // On refusal `level` keeps its 0, so the query then concerns this function itself.
    ScriptNumberToInt(lua_tonumber(l, 1), &level, "levelfunc");
    if (!lua_getstack(l, level, &ar))
        return 0;
    int top = lua_gettop(l);
    lua_getinfo(l, "fS", &ar);
    lua_pushstring(l, lua_typename(l, lua_type(l, -1)));
    // With one argument top is 1. "f" adds the function and the line above adds the type name, so
    // 3 - 1 - 1 = 1 value came from "f".
    lua_pushnumber(l, lua_gettop(l) - 1 - top);
    lua_pushstring(l, ar.what);
    return 3;
}

// "f" always pushes one value: the function of the level, or nil where a tail call lost it.
TEST_F(CoreApi, FunctionOfALevelIsNilForALostTailCall) {
    lua_register(L, "levelfunc", LevelFunction);
    // Level 0 is levelfunc, 1 is f and 2 is g. Here f tail-calls only a native function, and its
    // own frame still counts as a level.
    EXPECT_EQ(
        Run("local function f() return levelfunc(2) end local function g() local a, b, c = f() return a, b, c end "
            "local a, b, c = g() return a, b, c"),
        "\"function\", 1, \"Lua\"");
    // Here g tail-calls f and its frame is reused. Level 2 is then the lost call, with nil for a
    // function and "tail" for its kind.
    EXPECT_EQ(
        Run("local function f() local a, b, c = levelfunc(2) return a, b, c end local function g() return f() end "
            "local a, b, c = g() return a, b, c"),
        "\"nil\", 1, \"tail\"");
}

// A frame counts the calls its tail calls lost up to the largest int and stays there: a count
// that wrapped negative would hide the lost calls from the levels below. The caller's count is
// set near the end, as 2^31 tail calls in one frame would leave it; the tail calls go the direct
// way, and through __call.
TEST_F(CoreApi, LostTailCallCountStopsAtTheLargestInt) {
    lua_register(L, "levelfunc", LevelFunction);
    // Reaches into the frame below its own, which is `start`, and sets that frame's count one
    // short of the limit.
    lua_register(L, "nearlimit", [](lua_State* l) {
        (l->ci - 1)->tailcalls = INT_MAX - 1;
        return 0;
    });
    // Five tail calls follow the setting: k from 3 to 0, then leaf. The first reaches INT_MAX and
    // the other four must leave it there. Level 2, just below leaf, must then still show as a lost
    // tail call.
    const char* const scripts[] = {
        "local function leaf() local a, b, c = levelfunc(2) return a, b, c end "
        "local function f(k) if k == 0 then return leaf() end return f(k - 1) end "
        "local function start() nearlimit() return f(3) end local a, b, c = start() return a, b, c",
        "local function leaf() local a, b, c = levelfunc(2) return a, b, c end "
        "local callable = setmetatable({}, {__call = function(self, k) if k == 0 then return leaf() end"
        " return self(k - 1) end}) "
        "local function start() nearlimit() return callable(3) end local a, b, c = start() return a, b, c",
    };
    for (const char* script : scripts)
        EXPECT_EQ(Run(script), "\"nil\", 1, \"tail\"") << script;
}

}  // namespace

namespace {

// Runs the global f in a new thread, one native frame deeper for every level. An error is moved
// from the thread to L and raised again, so it climbs through all the nested resumes to the
// outermost call.
int NestCoroutine(lua_State* L) {
    lua_State* co = lua_newthread(L);
    lua_pushstring(co, "f");
    lua_gettable(co, LUA_GLOBALSINDEX);
    if (lua_resume(co, 0) != 0) {
        lua_xmove(co, L, 1);
        return lua_error(L);
    }
    return 0;
}

TEST_F(CoreApi, NestedResumesAndCallsStopBeforeTheMachineStackRunsOut) {
    lua_register(L, "nest", NestCoroutine);
    EXPECT_EQ(Run("depth = 0; f = function() depth = depth + 1; nest() end; f()"), "error 1: C stack overflow");
    // Bounds on both sides: nesting must reach a useful depth, and must stop long before unlimited
    // recursion would.
    EXPECT_EQ(Run("return depth > 100 and depth < 1000"), "true");
    // metamethod calls inside nested coroutines count too
    EXPECT_EQ(
        Run("depth = 0; local t = setmetatable({}, {__index = function(t, k) depth = depth + 1; return t[k] end}); "
            "f = function() local x = t.x end; nest()"),
        "error 1: t:1: C stack overflow");
    EXPECT_EQ(Run("return depth"), "199");  // one thread keeps its own limit of 200
    // After the overflow has unwound, the state must run ordinary code again, which shows that the
    // depth count came back down.
    EXPECT_EQ(Run("return 1 + 1"), "2");
}

}  // namespace
