// Calls that make the stack grow while a frame still points into it: every case runs at a range of
// stack depths, so that for some depth the reallocation falls exactly inside the call under test.
#include "engine/script/tests/script_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using script_test::Case;
using script_test::RunScript;

// Runs `body` (a function body) below `depth` Lua frames that each hold a few registers, and
// answers its results joined as text. A depth of 0 runs it straight from the chunk.
std::string AtDepth(const std::string& prelude, const std::string& body, int depth) {
    std::string code = prelude + " local function body() " + body +
                       " end"
                       " local function pack(...) return arg end"
                       " local function deep(n) if n == 0 then return body() end"
                       "   local a, b, c = n, n, n local r = pack(deep(n - 1)) return unpack(r) end"
                       " return deep(" +
                       std::to_string(depth) + ")";
    return RunScript(code, true);
}

void ExpectAtEveryDepth(const std::string& prelude, const Case& c) {
    for (int depth = 0; depth <= 40; depth++)
        EXPECT_EQ(AtDepth(prelude, c.code, depth), c.expected) << c.code << " at depth " << depth;
}

// A class hierarchy whose constructors end in a tail call of setmetatable and whose methods
// reach an inherited method through two `__index' tables.
const char* kPoints =
    "local Point = {} Point.__index = Point"
    " function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end"
    " function Point:dot(o) return self.x * o.x + self.y * o.y end"
    " local Point3 = setmetatable({}, {__index = Point}) Point3.__index = Point3"
    " function Point3.new(x, y, z) local p = Point.new(x, y); p.z = z; return setmetatable(p, Point3) end"
    " function Point3:norm2() return self:dot(self) + self.z * self.z end";

TEST(StackGrowth, TailCallsIntoNativeFunctionsKeepTheirResults) {
    const Case cases[] = {
        {"local q = Point3.new(1, 1, 2) local a, b = pcall(q.norm2, q) local p = Point.new(0, 0)"
         " local s = '' for i = 1, 3 do local q = Point3.new(i, 1, 2) local ok, v = pcall(q.norm2, q) s = s .. v .. ' "
         "' end"
         " return a, b, p:dot(p), s",
         "true, 6, 0, \"6 9 14 \""},
        // the native function receives more arguments than a frame reserves
        {"local call = function(f, args) return f(unpack(args)) end local a = {} for i = 1, 20 do a[i] = i end"
         " return call(math.max, a)",
         "20"},
        {"local function wrap(...) return unpack(arg) end return wrap(1, 2, 3, 4, 5, 6)", "1, 2, 3, 4, 5, 6"},
        {"local function s(x) return tostring(x) end return s(12), s(nil)", "\"12\", \"nil\""},
    };
    for (const Case& c : cases)
        ExpectAtEveryDepth(kPoints, c);
}

// A script function tail-calling another takes over the caller's frame: the callee's frame may be
// larger (the stack grows), the arguments may be fewer or more than its parameters, and locals of
// the frame given up that a closure still sees keep their last values.
TEST(StackGrowth, TailCallsBetweenScriptFunctions) {
    const char* prelude =
        "local big = loadstring('return function(n) local ' .. string.rep('a, ', 150) .. 'z z = n return z, a end')()"
        " local function pair(a, b, c) local d return a, b, c, d end"
        " local function first(a) local b return a, b end";
    const Case cases[] = {
        {"local function f(n) return big(n) end return f(5)", "5, nil"},
        {"local function f(x) return pair(x, x + 1) end return f(1)", "1, 2, nil, nil"},
        {"local function f() return first(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) end return f()",
         "1, nil"},
        {"local function call(h) return h() end"
         " local function f(x) local c = function() return x end x = x + 1 return call(c) end return f(1)",
         "2"},
        {"local function down(n, acc) if n == 0 then return acc end return down(n - 1, acc + n) end"
         " return down(1000, 0)",
         "500500"},
        // the callee changes on the way: vararg and native functions take the general path
        {"local function v(...) return arg.n, arg[2] end local function f(a, b) return v(a, b) end"
         " local function g(n) return f(n, 'b') end local n, b = g(1) return n, b, string.rep('x', 3)",
         "2, \"b\", \"xxx\""},
        {"local function f(n) return big(n), first(n) end return f(3)", "3, 3, nil"},
    };
    for (const Case& c : cases)
        ExpectAtEveryDepth(prelude, c);
}

// Native functions called from a script: fewer results than wanted are filled with nil, more are
// dropped or all kept at the end of a list, and the caller's registers stay as they were.
TEST(StackGrowth, NativeCallsKeepResultsAndRegisters) {
    const char* prelude = "local t = {} for i = 1, 60 do t[i] = i end";
    const Case cases[] = {
        {"local a, b, c = math.floor(1.5) return a, b, c", "1, nil, nil"},
        {"local x = 5 local y = math.max(1, 2) + x return x, y", "5, 7"},
        {"local a, b = unpack(t) local u = {unpack(t)} return a, b, table.getn(u), u[60]", "1, 2, 60, 60"},
        {"local s = string.format('%d %d', unpack({4, 5})) return s", "\"4 5\""},
        {"local ok, e = pcall(error, 'boom') return ok, e", "false, \"boom\""},
        {"local s = '' for i = 1, 3 do s = s .. string.rep('x', i) .. tostring(nil) end return s",
         "\"xnilxxnilxxxnil\""},
        // a yield in tail position: the resumed function returns what the resumer passed
        {"local co = coroutine.wrap(function(a) local function w(x) return coroutine.yield(x + 1) end"
         " local b = w(a) local c, d = w(b) return b, c, d end)"
         " local x = co(1) local y = co(10) local z1, z2 = co(20, 30) return x, y, z1, z2",
         "2, 11, 10, 20"},
    };
    for (const Case& c : cases)
        ExpectAtEveryDepth(prelude, c);
}

TEST(StackGrowth, MetamethodsConcatenationAndConstructorsAcrossGrowth) {
    const char* prelude =
        "local mt = {}"
        " mt.__index = function(t, k) return unpack({k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, k, "
        "k}) end"
        " mt.__add = function(a, b) return unpack({a.v + b.v, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "0}) end"
        " mt.__concat = function(a, b) return unpack({'<' .. (type(a) == 'table' and a.v or a) .. '>', 0, 0, 0, 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) end"
        " mt.__lt = function(a, b) return unpack({a.v < b.v, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
        "0}) end"
        " local function obj(v) return setmetatable({v = v}, mt) end";
    const Case cases[] = {
        {"local o = obj(1) return o.name, o.other", "\"name\", \"other\""},
        {"return obj(2) + obj(3)", "5"},
        {"return 'a' .. obj(4) .. 'b' .. 'c'", "\"a<4>\""},
        {"return obj(1) < obj(2), obj(2) < obj(1)", "true, false"},
        {"local t = {unpack({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})}"
         " return table.getn(t), t[24]",
         "24, 24"},
        {"local co = coroutine.wrap(function(a) local b = coroutine.yield(unpack({a, a, a, a, a, a, a, a, a, a, a, a, "
         "a, a, a, a, a, a, a, a, a, a}))"
         " return unpack({b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b}) end)"
         " local x = co(7) local y = co(8) return x, y",
         "7, 8"},
    };
    for (const Case& c : cases)
        ExpectAtEveryDepth(prelude, c);
}

// A dump and reload inside a running script: the reloaded function runs deeper in the stack than
// the original, and a wide constant and a narrow one with the same bytes stay two constants.
TEST(StackGrowth, DumpedAndReloadedFunctionsGiveTheSameResults) {
    const char* program =
        "local function units_of(w) return string.pack('wA', w) end "
        "local cases = {{L\"A\", \"A\\0\"}, {L\"\\x20AC\", \"\\172\\32\"}, {L\"\\x41\", \"A\\0\"}, {L\"\\x0041\", "
        "\"A\\0\"}} "
        "local s = '' "
        "for i, c in ipairs(cases) do s = s .. i .. type(c[1]) .. type(c[2]) .. string.len(c[2]) .. "
        "tostring(units_of(c[1]) == c[2]) .. ' ' end "
        "return s";
    const std::string expected = "\"1wstringstring2true 2wstringstring2true 3wstringstring2true 4wstringstring2true \"";
    const std::string quoted = std::string("[[") + program + "]]";
    EXPECT_EQ(RunScript(program), expected);
    EXPECT_EQ(RunScript("local f = assert(loadstring(" + quoted + ")) return assert(loadstring(string.dump(f)))()"),
              expected);
    for (int depth = 0; depth <= 40; depth++) {
        EXPECT_EQ(
            AtDepth("", "local f = assert(loadstring(" + quoted + ")) return assert(loadstring(string.dump(f)))()",
                    depth),
            expected)
            << "at depth " << depth;
    }
}

}  // namespace
