// The base library: conversions, errors, metatables, iteration, coroutines and print.
#include "engine/script/tests/script_test_util.h"
#include "platform/tests/temp_folder.h"
#include "testing/new_counter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using script_test::Case;
using script_test::RunCases;
using script_test::RunScript;

TEST(BaseLibrary, WideStringConversions) {
    // Worked values: 0x1.8p1 is 1.5 * 2 = 3, 0x1p-2 is 1/4, and "1z" in base 36 is 1 * 36 + 35 =
    // 71. With an explicit base the result is a 32-bit unsigned value: "100000000" in base 16
    // would be 2^32 and stops at 2^32 - 1, and "-1" wraps to the same number. A wide numeral of 99
    // digits is still converted, one of 100 gives nil. Leading spaces are accepted in narrow
    // strings but not in wide ones.
    const Case cases[] = {
        {"return type(L\"\")", "\"wstring\""},
        {"return tostring(L\"Ab\")", "\"Ab\""},
        {"return tostring(L\"\\x20AC\")", "\"\\xac\""},  // low byte of each unit
        {"return tostring(L\"\")", "\"\""},
        {"return towstring(\"\\233\")", "L\"\\x{00e9}\""},
        {"return towstring(12)", "L\"12\""},
        {"return towstring(12.5)", "L\"12.5\""},
        {"return towstring(nil)", "L\"nil\""},
        {"return towstring(L\"w\")", "L\"w\""},
        {"return string.sub(tostring(towstring({})), 1, 7)", "\"table: \""},
        {"return towstring(true)", "error: t:1: bad argument #1 to `towstring' (value expected)"},
        {"return towstring()", "error: t:1: bad argument #1 to `towstring' (value expected)"},
        {"return tonumber(L\"42\")", "42"},
        {"return tonumber(L\"0x1.8p1\")", "3"},
        {"return tonumber(L\"0x1p-2\"), tonumber(L\"1.5e2\"), tonumber(L\"25E-1\"), tonumber(L\"1e+1 \")",
         "0.25, 150, 2.5, 10"},
        {"return tonumber(L\"1e\"), tonumber(L\"0x1p\"), tonumber(L\"1e-\"), tonumber(L\"2e999\") == 1/0",
         "nil, nil, nil, true"},
        {"return tonumber(L\" 5\")", "nil"},
        // Narrow strings take decimal numerals only, as the original runtime's strtod did.
        {"return tonumber(\"inf\"), tonumber(\"-INF\"), tonumber(\"nan\"), tonumber(\"0x10\"), tonumber(\" 1e3 \")",
         "nil, nil, nil, nil, 1000"},
        {"return \"1e999\" + 0 == 1/0, tostring(1/0), tonumber(tostring(1/0))", "true, \"inf\", nil"},
        // whole numbers are written without printf; every number must still read as "%.14g" writes it
        {"for _, x in ipairs({0, 0 * -1, 1, -1, 7.5, 99999999999999, -99999999999999, 1e14, -1e14,"
         " 123456789012345, 2147483648, -2147483649, 1e100, 1 / 0, -1 / 0, 0.1}) do"
         " if tostring(x) ~= string.format(\"%.14g\", x) then return x, tostring(x) end end"
         " return string.format(\"%x|%X|%x|%x\", 0, 1.9, 0 * -1, -2147483648)",
         "\"0|1|0|80000000\""},
        {"return tonumber(L\"ff\", 16)", "255"},
        {"return tonumber(\"ffffffff\", 16)", "4294967295"},
        {"return tonumber(L\"1z\", 36)", "71"},
        {"return tonumber(\"100000000\", 16)", "4294967295"},  // saturates like the 32-bit runtime
        {"return tonumber(\"-1\", 16)", "4294967295"},
        {"return tonumber(\" 10 \", 16)", "16"},
        {"return tonumber(\"1x\", 16)", "nil"},
        {"return tonumber(\"\", 16)", "nil"},
        {"return tonumber(\"z\", 37)", "error: t:1: bad argument #2 to `tonumber' (base out of range)"},
        {"local w = L\"\" for i = 1, 99 do w = w .. L\"1\" end return tonumber(w, 2)", "4294967295"},
        {"local w = L\"\" for i = 1, 100 do w = w .. L\"1\" end return tonumber(w, 2)", "nil"},
        {"return tonumber({})", "nil"},
    };
    RunCases(cases);
}

TEST(BaseLibrary, ErrorsAndProtectedCalls) {
    // error puts the position of the chosen level before its message. Level 1, the default, gives
    // "t:1: "; level 0 gives none, and neither does level 2 here, because pcall is a native
    // function without lines. The prefix is joined by concatenation, which fails for a wide
    // message, so the caller sees the concatenation error instead; with level 0 the wide message
    // arrives unchanged. The xpcall handler gets the message with its prefix, hence "h:t:1: e".
    const Case cases[] = {
        {"return pcall(error, \"x\", 0)", "false, \"x\""},
        {"return pcall(function() error(\"x\") end)", "false, \"t:1: x\""},
        {"return pcall(function() error(\"x\", 2) end)", "false, \"x\""},  // level 2 is pcall itself
        {"return pcall(error, {})", "false, table"},
        // A wide message meets the narrow position prefix.
        {"local ok, e = pcall(function() error(L\"x\") end) return ok, (string.find(e, \"concatenate\", 1, 1)) ~= nil",
         "false, true"},
        {"return pcall(error, L\"x\", 0)", "false, L\"x\""},
        {"return xpcall(function() error(\"e\") end, function(m) return \"h:\" .. m end)", "false, \"h:t:1: e\""},
        {"return xpcall(function() return 1, 2 end, print)", "true, 1, 2"},
        {"return assert(1, \"m\")", "1"},
        {"return assert(false)", "error: t:1: assertion failed!"},
        {"return assert(nil, \"custom\")", "error: t:1: custom"},
        {"return assert(false, L\"m\")", "error: t:1: bad argument #2 to `assert' (string expected, got wstring)"},
        {"return loadstring(L\"return 1\")",
         "error: t:1: bad argument #1 to `loadstring' (string expected, got wstring)"},
        {"return loadstring(\"return 1 +\") == nil", "true"},
        {"return loadstring(\"return 6 * 7\")()", "42"},
        {"return loadstring(string.dump(loadstring(\"return 7\")))()", "7"},
    };
    RunCases(cases);
}

TEST(BaseLibrary, MetatablesEnvironmentsAndRawAccess) {
    // Tables without a metatable of their own share one per-type table, so two new tables compare
    // equal here, while setmetatable(t, nil) gives t a table distinct from the shared one. A
    // __metatable field both replaces what getmetatable answers and blocks setmetatable; __fenv in
    // an environment blocks setfenv likewise. In the tail call case level 1 is pcall, level 2 is f
    // and level 3 is the frame of g, which `return f()' gave up.
    const Case cases[] = {
        {"return getmetatable(nil)", "nil"},
        {"return getmetatable(\"\") == string", "true"},
        {"return getmetatable({}) == getmetatable({})", "true"},
        {"return type(getmetatable(1)), type(getmetatable(L\"\")), type(getmetatable(print))",
         "\"table\", \"table\", \"table\""},
        {"local t = setmetatable({}, nil) return type(getmetatable(t)), getmetatable(t) ~= getmetatable({})",
         "\"table\", true"},
        {"local t = setmetatable({}, {__metatable = \"locked\"}) return getmetatable(t), pcall(setmetatable, t, {})",
         "\"locked\", false, \"cannot change a protected metatable\""},
        {"return setmetatable({}, 1)", "error: t:1: bad argument #2 to `setmetatable' (nil or table expected)"},
        {"local t = setmetatable({}, {__index = function() return 1 end}) return t.x, rawget(t, \"x\")", "1, nil"},
        {"local t = {} rawset(t, \"k\", 2) return t.k, rawequal(t, t), rawequal(t, {})", "2, true, false"},
        {"return tostring(setmetatable({}, {__tostring = function() return \"obj\" end}))", "\"obj\""},
        // Per-type tables take part: a __tostring for every boolean.
        {"getmetatable(true).__tostring = function(b) return \"B\" end return tostring(false)", "\"B\""},
        {"local function f() return x end setfenv(f, {x = 5}) return f()", "5"},
        {"return getfenv(0) == _G, getfenv() == _G, _G._G == _G", "true, true, true"},
        {"return pcall(setfenv, print, {})", "false, \"`setfenv' cannot change environment of given function\""},
        {"return getfenv(-1)", "error: t:1: bad argument #1 to `getfenv' (level must be non-negative)"},
        {"return getfenv(50)", "error: t:1: bad argument #1 to `getfenv' (invalid level)"},
        // a level lost to a tail call has no function, so no environment to read or change
        {"local function f() local a, b = pcall(getfenv, 3) local c, d = pcall(setfenv, 3, {}) return a, b, c, d end"
         " local function g() return f() end local a, b, c, d = g() return a, b, c, d",
         "false, \"no function environment for tail call at level 3\", false, "
         "\"no function environment for tail call at level 3\""},
        {"local f = function() end setfenv(f, {__fenv = 1}) return pcall(setfenv, f, {})",
         "false, \"`setfenv' cannot change a protected environment\""},
        {"return _VERSION", "\"Lua 5.0.2\""},
        {"local p = newproxy(true) return type(p), type(getmetatable(p)), type(newproxy(p))",
         "\"userdata\", \"table\", \"userdata\""},
        {"return newproxy(1)", "error: t:1: bad argument #1 to `newproxy' (boolean or proxy expected)"},
        {"return type(newproxy())", "\"userdata\""},
    };
    RunCases(cases);
}

// Method calls find their methods through chains of `__index' tables and handlers.
TEST(BaseLibrary, MethodCallsThroughIndexChains) {
    // Common prefix of the cases. A lookup in o goes from o to Leaf, Mid and then Base, so `name'
    // is found at the end of the chain and `mid' one step earlier.
    const char* classes =
        "local Base = {} Base.__index = Base function Base:name() return 'base ' .. self.n end "
        "local Mid = setmetatable({}, Base) Mid.__index = Mid function Mid:mid() return 'mid' end "
        "local Leaf = setmetatable({}, Mid) Leaf.__index = Leaf "
        "local o = setmetatable({n = 1}, Leaf) ";
    // The handler set on Base runs just for keys that the whole chain lacks, so `other' reaches it
    // and `name' does not. In the last case the table is its own metatable and its own __index, so
    // the lookup would go round forever; the interpreter has to give up with an error instead.
    const Case cases[] = {
        {"return o:name(), o:mid(), o.n, o.missing", "\"base 1\", \"mid\", 1, nil"},
        {"setmetatable(Base, {__index = function(t, k) return function() return 'handled ' .. k end end}) "
         "return o:other(), o:name()",
         "\"handled other\", \"base 1\""},
        {"return pcall(function() return o:missing() end)",
         "false, \"t:1: attempt to call method `missing' (a nil value)\""},
        {"local a = {} a.__index = a setmetatable(a, a) return pcall(function() return a:loop() end)",
         "false, \"t:1: loop in gettable\""},
    };
    for (const Case& c : cases) {
        // A named string, because the case below points into it; it has to live until RunCases
        // returns.
        std::string code = std::string(classes) + c.code;
        const Case full[] = {{code.c_str(), c.expected}};
        RunCases(full);
    }
}

TEST(BaseLibrary, IterationAndTables) {
    // ipairs stops at the first nil: 1*1 + 2*2 + 3*3 = 14, and the 5 is not reached. pairs visits
    // both named fields and the array item: 1 + 2 + 3 = 6. next answers nil after the last key but
    // raises an error for a key the table does not hold. unpack goes by the field n when there is
    // one, so {n = 2} gives two nils.
    const Case cases[] = {
        {"local s = 0 for i, v in ipairs({1, 2, 3, nil, 5}) do s = s + i * v end return s", "14"},
        {"local n = 0 for k, v in pairs({a = 1, b = 2, 3}) do n = n + v end return n", "6"},
        {"return next({})", "nil"},
        {"return next({7})", "1, 7"},
        {"local k, v = next({7}, nil) return k, v, next({7}, 1)", "1, 7, nil"},
        {"return pcall(next, {}, \"nope\")", "false, \"invalid key for `next'\""},
        {"return next(7)", "error: t:1: bad argument #1 to `next' (table expected, got number)"},
        {"return unpack({1, \"a\", L\"w\"})", "1, \"a\", L\"w\""},
        {"return unpack({n = 2})", "nil, nil"},
        {"return type(gcinfo()), collectgarbage()", "\"number\""},
        {"return type(print), type(nil), type(2), type(coroutine)", "\"function\", \"nil\", \"number\", \"table\""},
        {"return math, __pow", "nil, nil"},  // math is opened only where a state asks for it
    };
    RunCases(cases);
}

TEST(BaseLibrary, Coroutines) {
    // Arguments of the first resume become the function's parameters, those of later ones the
    // results of yield: 1 + 2 = 3 comes out, 10 goes in, 10 * 2 = 20 is returned. `local co co =
    // ...' declares the variable first so that the function can refer to it. When a coroutine
    // resumes itself, the inner resume fails but the outer one succeeds, hence true, false. A
    // yield called through pcall would have to cross a native call, which is refused. arg.n counts
    // the nil in the middle, so it is 3.
    const Case cases[] = {
        {"local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end)"
         " local ok1, r1 = coroutine.resume(co, 1, 2) local ok2, r2 = coroutine.resume(co, 10)"
         " return ok1, r1, ok2, r2, coroutine.status(co)",
         "true, 3, true, 20, \"dead\""},
        {"return coroutine.status(coroutine.create(function() end))", "\"suspended\""},
        {"local co = coroutine.create(function() end) coroutine.resume(co) return coroutine.resume(co)",
         "false, \"cannot resume dead coroutine\""},
        {"local co co = coroutine.create(function() return coroutine.status(co) end) return coroutine.resume(co)",
         "true, \"running\""},
        {"local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
         "true, false, \"cannot resume non-suspended coroutine\""},
        {"return coroutine.create(print)", "error: t:1: bad argument #1 to `create' (Lua function expected)"},
        {"return coroutine.resume(1)", "error: t:1: bad argument #1 to `resume' (coroutine expected)"},
        {"return coroutine.resume(coroutine.create(function() error(\"in\") end))", "false, \"t:1: in\""},
        {"local f = coroutine.wrap(function(x) local y = coroutine.yield(x + 1) return y .. \"!\" end)"
         " return f(1), f(\"a\")",
         "2, \"a!\""},
        {"local f = coroutine.wrap(function() error(\"boom\") end) return pcall(f)", "false, \"t:1: boom\""},
        {"local co = coroutine.create(function() return pcall(coroutine.yield, 1) end) return coroutine.resume(co)",
         "true, false, \"attempt to yield across metamethod/C-call boundary\""},
        {"local co = coroutine.create(function(...) return arg.n end) return coroutine.resume(co, 1, nil, 3)",
         "true, 3"},
    };
    RunCases(cases);
}

// `x = x + y' keeps its last value between passes: calls, metamethods and other coroutines that
// run in between must not leak a stale or foreign value into the sum.
TEST(BaseLibrary, AccumulatorsAcrossCallsAndCoroutines) {
    // The first case adds the same values in both operand orders and compares the sums exactly. In
    // the last one a() gives 1, 2, 3 and b() gives 100, 200, 300 in turn, so the third pass must
    // answer 3 + 300 = 303; a value carried over from the other coroutine would change it.
    const Case cases[] = {
        {"local s, t = 0, 0 for i = 1, 50 do s = s + math.sin(i) local v = math.sin(i) t = v + t end"
         " return s == t",
         "true"},
        {"local x = setmetatable({}, {__add = function() return 'added' end}) x = x + 1 return x", "\"added\""},
        {"local function gen(k) return coroutine.wrap(function() local s = 0 while true do s = s + k"
         " coroutine.yield(s) end end) end"
         " local a, b = gen(1), gen(100) local r for i = 1, 3 do r = a() + b() end return r",
         "303"},
    };
    // The second argument is needed for math, which the first case calls.
    RunCases(cases, true);
}

namespace {

// Runs print in a fresh state and captures what it writes.
std::string PrintOutput(const std::string& code) {
    lua_State* L = script_test::OpenState();
    // Every capture must be ended by its Get call before another can start, so the code between
    // the two has no early return.
    testing::internal::CaptureStdout();
    int status = luaL_loadbuffer(L, code.data(), code.size(), "=t");
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    // On failure the message replaces what was printed. It is copied before lua_close, because the
    // text belongs to the state.
    if (status != 0)
        out = std::string("error: ") + lua_tostring(L, -1);
    lua_close(L);
    return out;
}

}  // namespace

TEST(BaseLibrary, PrintWritesWideTextAsUtf8) {
    // The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8;
    // a half without its partner is written as U+FFFD, EF BF BD. print looks up the global
    // functions when it runs, so a script can replace them: tostring serves ordinary values and
    // towstring wide strings, yet the error names tostring for both.
    const Case cases[] = {
        {"print(L\"a\\x20AC\", 1)", "a\xE2\x82\xAC\t1\n"},
        {"print(\"x\", nil, true)", "x\tnil\ttrue\n"},
        {"print()", "\n"},
        {"print(L\"\\xD83D\\xDE00\")", "\xF0\x9F\x98\x80\n"},            // a surrogate pair
        {"print(L\"\\xD800x\\xDC00\")", "\xEF\xBF\xBDx\xEF\xBF\xBD\n"},  // unpaired halves
        {"print(L\"\\x00e9\")", "\xC3\xA9\n"},
        {"tostring = function() return {} end print(1)", "error: t:1: `tostring' must return a string to `print'"},
        {"towstring = function() return \"x\" end print(L\"a\")",
         "error: t:1: `tostring' must return a string to `print'"},
    };
    // PrintOutput opens a new state per case, so the replaced tostring does not reach the next
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(PrintOutput(c.code), c.expected) << c.code;
}

// Memory a library function fails to get from the C++ runtime: operator new here refuses every
// request of a megabyte or more, as an exhausted address space refuses print's copy of a string
// of that size. It is the interpreter's own "not enough memory", caught where any error is
// caught, and the state goes on.
TEST(BaseLibrary, OutOfMemoryInsideALibraryFunctionIsTheInterpretersMemoryError) {
    // The strings are 2000000 bytes long, above the limit of 1048576; w is doubled 21 times to
    // 2^21 = 2097152 units. string.rep runs outside the pcall in several cases and must still
    // succeed, so the failure has to come from the copy made by the function under test. The last
    // case fails 600 times in one state, so a nesting count that leaked one per failure would be
    // far too high for the closing call.
    const Case cases[] = {
        // called through the protected call, and straight from a script
        {"local s = string.rep(\"x\", 2000000) return pcall(print, s)", "false, \"not enough memory\""},
        {"local s = string.rep(\"x\", 2000000) return pcall(function() print(\"a\", s) end)",
         "false, \"not enough memory\""},
        {"local w = L\"x\" for i = 1, 21 do w = w .. w end return pcall(function() return tostring(w) end)",
         "false, \"not enough memory\""},
        {"return pcall(towstring, string.rep(\"x\", 2000000))", "false, \"not enough memory\""},
        // the error handler is not called for it, as for the interpreter's own allocations
        {"local s = string.rep(\"x\", 2000000)"
         " return xpcall(function() print(s) end, function(e) return \"handled\" end)",
         "false, \"not enough memory\""},
        // it ends the coroutine it happens in; the caller and the state go on
        {"local co = coroutine.create(function() print(string.rep(\"x\", 2000000)) end)"
         " local ok, e = coroutine.resume(co) return ok, e, coroutine.status(co), tostring(towstring(\"ok\"))",
         "false, \"not enough memory\", \"dead\", \"ok\""},
        // no count of nested calls is left behind by a failure
        {"local s = string.rep(\"x\", 2000000)"
         " for i = 1, 300 do pcall(print, s) pcall(function() print(s) end) end"
         " return pcall(function() return string.rep(\"ab\", 2) .. tostring(1) end)",
         "true, \"abab1\""},
    };
    // Declared as a named variable so that it stays in force while the cases run; a temporary
    // would be gone before them.
    NewFailsFrom failing(1 << 20);
    RunCases(cases);
}

// Outside any protected call it ends the process as every such error does, through the panic
// function, never as a C++ exception escaping into the host.
TEST(BaseLibrary, OutOfMemoryOutsideAProtectedCallEndsTheProcessAsAnyError) {
    // The block runs in a child process, so neither the exit nor the refused memory touches the
    // other tests. The limit is set after the state is open and the chunk loaded, leaving the run
    // as the part that meets it. lua_call gives no protection, so the error goes to the panic
    // function, and the exit status must be EXIT_FAILURE; an escaping exception fails the test.
    EXPECT_EXIT(
        {
            lua_State* L = script_test::OpenState();
            const std::string code = "print(string.rep(\"x\", 2000000))";
            luaL_loadbuffer(L, code.data(), code.size(), "=t");
            NewFailsFrom failing(1 << 20);
            lua_call(L, 0, 0);
        },
        testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(BaseLibrary, RegistryHoldsPerTypeMetatables) {
    // Starts from a bare lua_open, because the string slot has to be read before any library is
    // opened.
    std::unique_ptr<lua_State, script_test::StateCloser> state(lua_open());
    lua_State* L = state.get();
    lua_gettypemetatable(L, LUA_TSTRING);  // slot 4 before the string library replaces it
    // An absolute index, so it still names the saved table after later pushes.
    int before = lua_gettop(L);
    luaopen_base(L);
    luaopen_string(L);
    // Drops whatever the two libraries left on the stack but keeps the saved table.
    lua_settop(L, before);
    // Ordered by type tag, starting with tag 1, so tag t has its name at t - 1.
    const char* names[] = {"_boolean",  "_lightuserdata", "_number", "_string", "_table",
                           "_function", "_userdata",      "_thread", "_wstring"};
    for (int tag = 1; tag <= 9; tag++) {
        lua_pushstring(L, names[tag - 1]);
        // Replaces the name on the stack by the registry's value for it.
        lua_rawget(L, LUA_REGISTRYINDEX);
        EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << names[tag - 1];
        // The string type is the exception: its slot now holds another table, while the registry
        // keeps the one from before.
        if (tag != LUA_TSTRING) {
            lua_gettypemetatable(L, tag);
            EXPECT_TRUE(lua_rawequal(L, -1, -2)) << names[tag - 1];
            lua_pop(L, 1);
        } else {
            EXPECT_TRUE(lua_rawequal(L, -1, before));  // the table that was in the slot
        }
        // Removes the registry value, so each pass begins at the same stack height.
        lua_pop(L, 1);
    }
    // Strings now index the string library.
    lua_pushliteral(L, "x");
    // Must hold before going on: when there is no metatable nothing is pushed, and the comparison
    // below would look at the wrong values.
    ASSERT_TRUE(lua_getmetatable(L, -1));
    lua_getglobal(L, "string");
    // The metatable of strings is the library table itself, which is how ("x"):len() finds its
    // function.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
}

TEST(BaseLibrary, TostringOfBoxedPointerShowsThePointer) {
    std::unique_ptr<lua_State, script_test::StateCloser> state(script_test::OpenState());
    lua_State* L = state.get();
    // Serves just for its address, a pointer value known to the test.
    int anchor = 0;
    char expected[64];
    // Formatted with %p here too, since the look of a pointer depends on the platform. The address
    // is that of anchor, the pointer inside the box, not that of the userdata.
    std::snprintf(expected, sizeof expected, "userdata: %p", static_cast<void*>(&anchor));
    lua_getglobal(L, "tostring");
    lua_pushboxedpointer(L, &anchor);
    lua_call(L, 1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), expected);
    lua_getglobal(L, "towstring");
    lua_pushboxedpointer(L, &anchor);
    lua_call(L, 1, 1);
    // The loop below reads wide units, so the type has to be certain first.
    ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
    std::string narrowed;
    // Keeps the low byte of each unit; the expected text is plain ASCII, so nothing is lost.
    // lua_strlen counts units here, not bytes.
    for (size_t i = 0; i < lua_strlen(L, -1); i++)
        narrowed += static_cast<char>(lua_towstring(L, -1)[i]);
    EXPECT_EQ(narrowed, expected);
}

// Gives each test its own folder for package files and an environment without LUA_PATH, so a
// setting of the machine cannot change where require looks.
class RequireTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder = MakeTempFolder("require");
        unsetenv("LUA_PATH");
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a script opens it. Binary mode writes the bytes as given.
        std::ofstream(mFolder + "/" + name, std::ios::binary) << text;
    }
    std::string mFolder;
};

TEST_F(RequireTest, LoadsOnceFromTheGlobalPath) {
    // The package counts its own runs. _REQUIREDNAME is "mod" while it loads, so the result is
    // "mod1"; a second run would answer "mod2".
    Write("mod.lua", "count = (count or 0) + 1 return _REQUIREDNAME .. count");
    // The leading "::" marks a literal path; a plain name would be looked up among the assets.
    std::string code = "LUA_PATH = '::" + mFolder +
                       "/?.lua' local a = require('mod') local b = require('mod')"
                       " return a, b, count, _LOADED.mod, _REQUIREDNAME";
    // The second require answers the value kept in _LOADED, count stays 1, and _REQUIREDNAME is
    // nil again afterwards.
    EXPECT_EQ(RunScript(code), "\"mod1\", \"mod1\", 1, \"mod1\", nil");
}

TEST_F(RequireTest, WideGlobalPathFallsBackToTheEnvironment) {
    Write("envmod.lua", "return 5");
    // The global path is a wide string and is passed over, so the package can be found through
    // this variable alone.
    setenv("LUA_PATH", ("::" + mFolder + "/?.lua").c_str(), 1);
    EXPECT_EQ(RunScript("LUA_PATH = L\"nowhere/?\" return require('envmod')"), "5");
    // With the variable gone too, the built-in path `?;?.lua' is left, and the message below shows
    // it. Clearing it also keeps it from later tests.
    unsetenv("LUA_PATH");
    EXPECT_EQ(RunScript("LUA_PATH = L\"x\" return pcall(require, 'nonexistent_mod')"),
              "false, \"could not load package `nonexistent_mod' from path `?;?.lua'\"");
}

TEST_F(RequireTest, ReportsErrorsOfThePackage) {
    Write("bad.lua", "return +");
    // Compares the first 29 characters, up to and including the opening bracket; what follows
    // contains the temporary folder's path, which varies.
    std::string code = "LUA_PATH = '::" + mFolder +
                       "/?.lua' local ok, e = pcall(require, 'bad')"
                       " return ok, string.sub(e, 1, 29)";
    EXPECT_EQ(RunScript(code), "false, \"error loading package `bad' (\"");
    // The script overwrites the table of loaded packages, so require must check its type before it
    // looks anything up.
    EXPECT_EQ(RunScript("_LOADED = 1 return pcall(require, 'x')"), "false, \"`_LOADED' is not a table\"");
    EXPECT_EQ(RunScript("return require(L\"x\")"),
              "error: t:1: bad argument #1 to `require' (string expected, got wstring)");
}

// Places 1 to 3 put the wide string in one position and fillers in the others; place 4 puts it in
// all three, so there are four calls per function. Names are collected and sorted before the first
// call, since a called function may change the table being listed. print is left out because it
// would write to the test's output.
TEST(BaseLibrary, EveryLibraryFunctionSurvivesWideArguments) {
    // Each function of every library, with a wide string in each of its first three argument
    // places: it either works or raises an error, and never reads a wide string as bytes.
    const char* sweep =
        "local skip = {print = true}\n"
        "local calls, failures = 0, 0\n"
        "local fillers = {'%s', 1, 'x'}\n"
        "for _, lib in ipairs({_G, string, table, math, coroutine}) do\n"
        "  local names = {}\n"
        "  for name, f in pairs(lib) do\n"
        "    if type(f) == 'function' and not skip[name] then table.insert(names, name) end\n"
        "  end\n"
        "  table.sort(names)\n"
        "  for _, name in ipairs(names) do\n"
        "    for place = 1, 4 do\n"
        "      local args = {}\n"
        "      for i = 1, 3 do\n"
        "        if i == place or place == 4 then args[i] = L\"w%1\" else args[i] = fillers[i] end\n"
        "      end\n"
        "      local ok = pcall(lib[name], args[1], args[2], args[3])\n"
        "      calls = calls + 1\n"
        "      if not ok then failures = failures + 1 end\n"
        "    end\n"
        "  end\n"
        "end\n"
        "return calls > 200, failures > 100\n";
    // More than 200 calls means that over 50 functions were tried, and more than 100 failures that
    // wide strings are really being refused. The second argument opens math: if it were nil,
    // ipairs would stop there and leave coroutine untested.
    EXPECT_EQ(RunScript(sweep, true), "true, true");
}
