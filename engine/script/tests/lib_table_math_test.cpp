// The table and math libraries.
#include "engine/script/tests/script_test_util.h"

#include "platform/random/crt_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using script_test::Case;
using script_test::RunCases;

TEST(TableLibrary, ConcatInsertRemove) {
    const Case cases[] = {
        {"return table.concat({\"a\", 1, \"b\"}, \"-\")", "\"a-1-b\""},
        {"return table.concat({\"a\", \"b\", \"c\"}, \",\", 2, 3), table.concat({}), table.concat({\"x\"}, \",\", 2)",
         "\"b,c\", \"\", \"\""},
        {"return table.concat({L\"a\"})", "error: t:1: bad argument #1 to `concat' (table contains non-strings)"},
        {"return table.concat({\"a\", {}})", "error: t:1: bad argument #1 to `concat' (table contains non-strings)"},
        {"return table.concat({\"a\"}, L\"x\")",
         "error: t:1: bad argument #2 to `concat' (string expected, got wstring)"},
        {"return string.len(table.concat({string.rep(\"x\", 700), string.rep(\"y\", 900)}, string.rep(\"-\", 600)))",
         "2200"},
        {"return table.getn({n = 3}), table.getn({1, 2, 3})", "3, 3"},
        // counted up to the first nil, from the array part on into the hash part
        {"local t = {1, 2, 3} t[4] = 4 t[5] = 5 t[7] = 7 return table.getn(t), table.getn({1, nil, 3})", "5, 1"},
        {"local t = {} table.insert(t, 1, \"x\") return t[1], table.getn(t)", "\"x\", 1"},
        {"local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) return table.concat(t, \",\"), table.getn(t)",
         "\"0,1,2,3\", 4"},
        {"local t = {} table.insert(t, 5, \"x\") return table.getn(t), t[5]", "5, \"x\""},
        {"local t = {1, 2, 3} return table.remove(t, 1), t[1], t[3], table.getn(t)", "1, 2, nil, 2"},
        {"local t = {1, 2, 3} return table.remove(t), table.getn(t)", "3, 2"},
        {"return table.remove({})", ""},
        {"local t = {n = 2, \"a\", \"b\"} table.insert(t, \"c\") return t.n", "3"},
        // an append raises the kept size where it is: a numeral field "n" becomes a number, a table
        // counted once keeps its size in the sizes table
        {"local t = {n = \"1\", \"a\"} table.insert(t, \"b\") return t.n, t[2], type(t.n)", "2, \"b\", \"number\""},
        {"local t = {1, 2} table.insert(t, 3) t[5] = 5 table.insert(t, 4) return table.getn(t), t[4], t.n",
         "4, 4, nil"},
        // shifts that start in the hash part and end in the array part, and holes that move along
        {"local t = {1, 2, 3, 4} t[5] = 5 t[6] = 6 table.insert(t, 2, \"x\") return table.concat(t, \",\")",
         "\"1,x,2,3,4,5,6\""},
        {"local t = {1, 2, 3, 4} t[5] = 5 t[6] = 6 return table.remove(t, 2), table.concat(t, \",\"), t[6]",
         "2, \"1,3,4,5,6\", nil"},
        {"local t = {1, nil, 3} table.setn(t, 3) table.insert(t, 1, 0) return t[1], t[2], t[3], t[4]", "0, 1, nil, 3"},
        {"local t = {} for i = 1, 100 do t[i] = i end for i = 1, 50 do table.remove(t, 1) end "
         "table.insert(t, 1, 0) return t[1], t[2], t[51], t[52], table.getn(t)",
         "0, 51, 100, nil, 51"},
        {"local t = {1, 2, 3} return table.remove(t, 0), t[1], table.getn(t)", "nil, 2, 2"},
        {"return table.insert(1, 2)", "error: t:1: bad argument #1 to `insert' (table expected, got number)"},
        {"local s = \"\" table.foreachi({\"a\", \"b\"}, function(i, v) s = s .. i .. v end) return s", "\"1a2b\""},
        {"return table.foreachi({5, 6, 7}, function(i, v) if v == 6 then return i end end)", "2"},
        {"return table.foreach({k = \"v\"}, function(k, v) return k .. v end)", "\"kv\""},
        {"return table.foreach({}, print)", ""},
    };
    RunCases(cases);
}

// An array's size comes from its field "n" when that converts to a size, else from the size
// table's entry, else from counting; setn and insert write it back where it was found.
TEST(TableLibrary, SizesFromTheFieldNOrTheSizeTable) {
    const Case cases[] = {
        {"local t = {n = \"2\", \"a\", \"b\", \"c\"} local a = table.getn(t) table.insert(t, \"x\")"
         " return a, t.n, type(t.n), t[3]",
         "2, 3, \"number\", \"x\""},
        {"local t = {n = -1, 1, 2} local a = table.getn(t) table.insert(t, 9) local b = table.getn(t)"
         " table.setn(t, 10) return a, b, table.getn(t), t.n, t[3]",
         "2, 3, 10, -1, 9"},
        {"local t = {} table.setn(t, 5) table.insert(t, \"x\") local a = table.getn(t) t.n = 1"
         " table.insert(t, \"y\") return a, t[6], table.getn(t), t.n, t[2]",
         "6, \"x\", 2, 2, \"y\""},
        // a field "n" outside the int range is no size: it is left alone and the table counted
        {"return table.getn({\"a\", \"b\", \"c\", n = 4294967297}), table.getn({\"a\", \"b\", \"c\", n = 1e300}),"
         " table.getn({\"a\", n = 2147483648}), table.getn({\"a\", n = -2147483649}), table.getn({\"a\", n = 0 / 0})",
         "3, 3, 1, 1, 1"},
        {"local t = {\"a\", \"b\", \"c\", n = 4294967297} table.insert(t, \"x\") table.insert(t, 1, \"y\")"
         " return table.getn(t), t.n, t[1], t[5]",
         "5, 4294967297, \"y\", \"x\""},
    };
    RunCases(cases);
}

// Sizes and positions at the ends of the int range: one past the largest size wraps to the
// smallest int as the stock library has it, and a shift across the whole range moves only the
// slots that hold values, so each answers at once.
TEST(TableLibrary, PositionsAtTheEndsOfTheIntRange) {
    const Case cases[] = {
        {"local t = {} table.setn(t, 2147483647) table.insert(t, \"x\") return t[-2147483648], table.getn(t)",
         "\"x\", 0"},
        {"local t = {} table.insert(t, 2147483647, 1) table.insert(t, 2)"
         " return t[2147483647], t[-2147483648], table.getn(t)",
         "1, 2, 0"},
        {"local t = {1, 2, 3} t[-5] = \"a\" t[-2147483647] = \"b\" local r = table.remove(t, -2147483648)"
         " return r, t[-2147483648], t[-2147483647], t[-6], t[-5], t[0], t[1], t[2], t[3], table.getn(t)",
         "nil, \"b\", nil, \"a\", nil, 1, 2, 3, nil, 2"},
        {"local t = {1, 2} t[-3] = \"a\" table.insert(t, -2147483648, \"x\") return t[-2147483648],"
         " t[-2147483647], t[-3], t[-2], t[0], t[1], t[2], t[3], table.getn(t)",
         "\"x\", nil, nil, \"a\", nil, nil, 1, 2, 3"},
        // a long shift through the hash part moves every value, holes included
        {"local t = {} for i = -6000, -5990 do t[i] = i end t[-5995] = nil table.insert(t, -6000, 0)"
         " return t[-6000], t[-5999], t[-5995], t[-5994], t[-5989], t[-5988]",
         "0, -6000, -5996, nil, -5990, nil"},
    };
    RunCases(cases);
}

TEST(TableLibrary, Sort) {
    const Case cases[] = {
        {"local t = {5, 2, 8, 1, 9, 3, 7} table.sort(t) return table.concat(t, \",\")", "\"1,2,3,5,7,8,9\""},
        {"local t = {5, 2, 8, 1} table.sort(t, function(a, b) return a > b end) return table.concat(t, \",\")",
         "\"8,5,2,1\""},
        {"local t = {\"pear\", \"apple\", \"fig\"} table.sort(t) return table.concat(t, \" \")", "\"apple fig pear\""},
        {"local t = {} for i = 1, 200 do t[i] = (i * 7919) & 1023 end table.sort(t)"
         " local ok = true for i = 2, 200 do if t[i - 1] > t[i] then ok = false end end return ok",
         "true"},
        {"local t = {} table.sort(t) return table.getn(t)", "0"},
        {"local t = {3, 1, 2} table.sort(t, 1)",
         "error: t:1: bad argument #2 to `sort' (function expected, got number)"},
        {"local ok, e = pcall(table.sort, {1, \"x\", 2}) return ok, (string.find(e, \"attempt to compare\", 1, 1))",
         "false, 1"},
        {"local t = {} for i = 1, 30 do t[i] = i end local ok, e = pcall(table.sort, t, function() return true end)"
         " return ok, e",
         "false, \"invalid order function for sorting\""},
        // a comparison that grows the table moves its array part while the sort goes on
        {"local t = {} for i = 1, 50 do t[i] = 51 - i end local k = 50"
         " table.sort(t, function(a, b) k = k + 1 t[k] = k return a < b end)"
         " local ok = true for i = 1, 50 do if t[i] ~= i then ok = false end end return ok, k > 200",
         "true, true"},
        // elements in the hash part only, with a comparison function
        {"local t = {} for i = 10, 1, -1 do t[i] = i end table.sort(t, function(a, b) return a > b end)"
         " return table.concat(t, \",\")",
         "\"10,9,8,7,6,5,4,3,2,1\""},
    };
    RunCases(cases);
}

// Arrays of numbers only or strings only sort in place without a comparison function; the result,
// where equal elements end included (0 beside -0, NaN), must be the one of the compared sort.
TEST(TableLibrary, SortWithoutAFunctionMatchesTheComparedSort) {
    const Case cases[] = {
        {"local function same(a, b) return (a ~= a and b ~= b) or (a == b and 1 / a == 1 / b) end"
         " for _, n in ipairs({2, 3, 4, 7, 300}) do"
         " local t, u = {}, {}"
         " for i = 1, n do local v = ((i * 7919) & 31) - 16"
         " if v == 0 and i & 1 == 1 then v = 0 * -1 end if i & 15 == 5 then v = 0 / 0 end t[i] = v u[i] = v end"
         " table.sort(t) table.sort(u, function(a, b) return a < b end)"
         " for i = 1, n do if not same(t[i], u[i]) then return n, i, t[i], u[i] end end end return true",
         "true"},
        {"for _, n in ipairs({2, 5, 200}) do local t, u = {}, {}"
         " for i = 1, n do local v = string.char(65 + ((i * 7919) & 7), 0, (i * 31) & 3) t[i] = v u[i] = v end"
         " table.sort(t) table.sort(u, function(a, b) return a < b end)"
         " for i = 1, n do if t[i] ~= u[i] then return n, i end end end return true",
         "true"},
        // a mixed array still fails the comparison, and one past the array part still sorts
        {"local t = {3, 1, 2, \"x\"} local ok = pcall(table.sort, t) return ok, t[4]", "false, \"x\""},
        {"local t = {} for i = 10, 1, -1 do t[i] = i end table.sort(t) return table.concat(t, \",\")",
         "\"1,2,3,4,5,6,7,8,9,10\""},
    };
    RunCases(cases);
}

TEST(MathLibrary, Functions) {
    const Case cases[] = {
        {"return math.max(3, 7, 5), math.min(3, 7, 5), math.mod(7, 3), math.mod(-7, 3)", "7, 3, 1, -1"},
        {"return 2 ^ 3, math.pow(2, 3), \"2\" ^ 3", "1, 8, 8"},
        {"return math.floor(-2.5), math.ceil(-2.5), math.abs(L\"-2\"), math.sqrt(16)", "-3, -2, 2, 4"},
        {"return math.frexp(8)", "0.5, 4"},
        {"return math.ldexp(0.5, 4), math.deg(math.pi), math.rad(180) == math.pi", "8, 180, true"},
        {"return math.pi", "3.1415926535898"},
        {"return math.log(1), math.log10(1000), math.exp(0)", "0, 3, 1"},
        {"return math.sin(0), math.cos(0), math.tan(0), math.asin(0), math.acos(1), math.atan(0), math.atan2(0, 1)",
         "0, 1, 0, 0, 0, 0, 0"},
        {"return math.random(0)", "error: t:1: bad argument #1 to `random' (interval is empty)"},
        {"return math.random(3, 2)", "error: t:1: bad argument #2 to `random' (interval is empty)"},
        {"return math.random(1, 2, 3)", "error: t:1: wrong number of arguments"},
        {"math.randomseed(5) local a, b = math.random(100), math.random() math.randomseed(5)"
         " return a == math.random(100), b == math.random()",
         "true, true"},
        {"local ok = true for i = 1, 500 do local r, s, u = math.random(), math.random(6), math.random(-2, 2)"
         " if r < 0 or r >= 1 or s < 1 or s > 6 or s ~= math.floor(s) or u < -2 or u > 2 then ok = false end end"
         " return ok",
         "true"},
        {"return math.sqrt(L\"x\")", "error: t:1: bad argument #1 to `sqrt' (number expected, got wstring)"},
        // arguments that are not numbers already take the converting path, or its error
        {"return math.floor(\"2.5\"), math.sqrt(\" 16 \"), math.mod(\"7\", 3), math.ldexp(1, \"3\")", "2, 4, 1, 8"},
        {"return math.sin()", "error: t:1: bad argument #1 to `sin' (number expected, got no value)"},
        {"return math.mod(7, {})", "error: t:1: bad argument #2 to `mod' (number expected, got table)"},
        {"return __pow == math.pow", "true"},
    };
    RunCases(cases, true);
}

// math.mod takes whole operands as integers; every result, zero signs and the non-finite cases
// included, must be fmod's to the bit.
TEST(MathLibrary, ModIsFmodToTheBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1, -1, 2, -4, 7, -7, 3, 0.5, 2.5, -2.5, 1e15, -1e15 + 1, 9007199254740991.0,
                             9007199254740992.0, -9007199254740992.0, 1152921504606846976.0, 1e300, inf, -inf,
                             std::nan("")};
    std::unique_ptr<lua_State, script_test::StateCloser> state(script_test::OpenState(true));
    lua_State* L = state.get();
    for (double a : values) {
        for (double b : values) {
            lua_pushstring(L, "math");
            lua_gettable(L, LUA_GLOBALSINDEX);
            lua_pushstring(L, "mod");
            lua_gettable(L, -2);
            lua_pushnumber(L, a);
            lua_pushnumber(L, b);
            ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0);
            double got = lua_tonumber(L, -1);
            double want = std::fmod(a, b);
            lua_settop(L, 0);
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << a << " " << b;
            else
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << " mod " << b << ": " << got << " " << want;
        }
    }
}

TEST(MathLibrary, PowerNeedsTheMathLibrary) {
    // Without math, ^ is exclusive-or on numbers and has no meaning on strings.
    EXPECT_EQ(script_test::RunScript("return 2 ^ 3"), "1");
    EXPECT_EQ(script_test::RunScript("return pcall(function() return \"2\" ^ 3 end)"),
              "false, \"t:1: `__pow' (`^' operator) is not a function\"");
}

TEST(MathLibrary, RandomSharesTheRuntimeGenerator) {
    // math.randomseed and math.random use the process-wide generator the engine seeds.
    lua_State* L = script_test::OpenState(true);
    const char* code = "math.randomseed(77) return math.random(), math.random(1000)";
    ASSERT_EQ(luaL_loadbuffer(L, code, std::strlen(code), "=t"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
    tw::platform::SeedRand(77);
    double first = (tw::platform::Rand() % 32767) / 32767.0;
    double second = std::floor((tw::platform::Rand() % 32767) / 32767.0 * 1000) + 1;
    EXPECT_EQ(lua_tonumber(L, -2), first);
    EXPECT_EQ(lua_tonumber(L, -1), second);
    lua_close(L);
}
