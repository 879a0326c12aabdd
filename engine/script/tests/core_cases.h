// Script cases of the interpreter core: source and the exact result text of core_test::Run.
#pragma once

namespace core_test {

// Pairs a script with the exact text its run must produce, and the two tables below hold the pairs
// as plain data: one for the base language, one for the dialect's additions. Both fields have the
// same type and entries are filled by position, so a swapped pair still compiles. Some cases need
// a global to be nil: `'2' ^ 3` expects an error because `__pow` is not a function, and the entry
// right after it defines `__pow`. Such a case holds only if no earlier script has left that global
// set in the same interpreter state, which matters when entries are added or reordered.
struct ScriptCase {
    const char* source;
    // Results are joined by comma and space, with strings in quotes, wide strings prefixed by `L`,
    // and quotes or control characters inside them shown as hex, so a tab reads `\\x09`. Numbers
    // keep 14 significant digits: 123456789012345678 becomes `1.2345678901235e+17`. An empty text
    // means that no value came back, unlike `nil`, which is one value. A failing script gives only
    // `error`, a code and the message, even if earlier expressions succeeded; here 3 goes with
    // syntax errors and 1 with run-time ones. Messages are not escaped like values, so the byte
    // `\xe9` appears raw in its error text.
    const char* expected;
};

// Lua 5.0 semantics that the dialect keeps.
inline const ScriptCase kLanguageCases[] = {
    // expressions and arithmetic
    {"return 1 + 2 * 3 - 4 / 2", "5"},
    {"return -2 * -3, - - 4", "6, 4"},
    {"return 7 / 2, 1 / 0 > 1e308", "3.5, true"},
    {"return '10' + 1, '0x10' == 16, ' 3 ' * 2", "11, false, 6"},
    {"return 1 .. 2, 1.5 .. '', 'a' .. 'b' .. 'c'", "\"12\", \"1.5\", \"abc\""},
    {"return 1e15, 123456789012345678", "1e+15, 1.2345678901235e+17"},
    {"return 2 < 3, 'a' < 'b', 'abc' <= 'abd', 3 >= 3, 2 > 3", "true, true, true, true, false"},
    {"return 1 == 1.0, 'a' == 'a', 1 == '1', {} == {}, nil == false", "true, true, false, false, false"},
    {"return not nil, not 0, 1 and 2, nil and 1, false or 'x', nil or false", "true, false, 2, nil, \"x\", false"},
    {"local a = nil; return a or 1 and 2", "2"},
    {"local x = 5; return x > 3 and 'big' or 'small'", "\"big\""},
    {"local s = 'a'; for i = 1, 3 do s = s .. i end; return s", "\"a123\""},
    // strings and escapes
    {"return '\\65\\066\\t|', \"\\\"q\\\"\", 'a\\\nb'", "\"AB\\x09|\", \"\\x22q\\x22\", \"a\\x0ab\""},
    {"return [[a\n[[b]]c]], [[\nx]]", "\"a\\x0a[[b]]c\", \"x\""},
    {"return #!x", "error 3: t:1: unexpected symbol near `#'"},
    {"#!shebang line\nreturn 1", "1"},
    // tables
    {"local t = {1, 2, 3; x = 'a', ['y'] = 'b', [10] = 'c'}; return t[1], t[3], t.x, t.y, t[10], t[4]",
     "1, 3, \"a\", \"b\", \"c\", nil"},
    {"local t = {}; t[1.5] = 'f'; t[-1] = 'n'; t[true] = 't'; return t[1.5], t[-1], t[true], t[false]",
     "\"f\", \"n\", \"t\", nil"},
    {"local t = {}; for i = 1, 100 do t[i] = i end; local s = 0; for i = 1, 100 do s = s + t[i] end; return s", "5050"},
    {"local t = {a = {b = {c = 42}}}; return t.a.b.c", "42"},
    {"local function f() return 1, 2, 3 end; local t = {f()}; local u = {f(), f()}; return t[3], u[2], u[4]",
     "3, 1, 3"},
    // number keys around an array part: only the integers 1..n are its slots
    {"local t = {10, 20, 30}; t[0] = 'z'; t[1.5] = 'f'; t[9007199254740992] = 'b'; t[-9223372036854775808] = 'm'; "
     "t[4294967297] = 'w'; t[3.0000000000000004] = 'n'; t[2] = 'two'; return t[0], t[-0], t[1.5], t[9007199254740992], "
     "t[-9223372036854775808], t[9223372036854775808], t[3], t[4], t[3.0000000000000004], t[4294967297], t[2], "
     "t[0/0], t[1/0], t[-1/0]",
     "\"z\", \"z\", \"f\", \"b\", \"m\", nil, 30, nil, \"n\", \"w\", \"two\", nil, nil, nil"},
    {"local t = {}; t[nil] = 1", "error 1: t:1: table index is nil"},
    {"local t = {}; t[0/0] = 1", "error 1: t:1: table index is NaN"},
    {"local t = {10, 20, 30}; local n = 0; for k, v in t do n = n + k * v end; return n", "140"},
    {"local t = {}; for i = 1, 40 do t[i] = i end; local c = 0; for k in next, t do c = c + 1 end; return c", "40"},
    {"local x = {}; x.y = {}; x.y.z = 1; local a, b = x.y.z, x['y']['z']; return a + b", "2"},
    // small tables keep their parts in their own block until they grow or shrink out of it
    {"local t = {1, 2}; for i = 3, 50 do t[i] = i end; local s = 0; for k, v in t do s = s + v end; "
     "return s, t[2], t[50]",
     "1275, 2, 50"},
    {"local t = {a = 1, b = 2}; for i = 1, 20 do t['k' .. i] = i end; t.a = nil; local c = 0; "
     "for k in next, t do c = c + 1 end; return c, t.b, t.k20",
     "21, 2, 20"},
    {"local t = {1, 2, 3, 4}; for i = 1, 4 do t[i] = nil end; for i = 1, 30 do t['s' .. i] = i end; "
     "t[1] = 'x'; t[2] = 'y'; t[3] = 'z'; return t[1], t[3], t.s30, t[4]",
     "\"x\", \"z\", 30, nil"},
    {"local t = {1, 2; x = 1}; for i = 3, 9 do t[i] = i end; for i = 1, 9 do t['y' .. i] = i end; local n = 0; "
     "for k, v in next, t do n = n + 1 end; return n, t[9], t.y9, t.x",
     "19, 9, 9, 1"},
    // assignments
    {"local a, b, c = 1; return a, b, c", "1, nil, nil"},
    {"local a, b = 1, 2, 3; return a, b", "1, 2"},
    {"local a, b = 1, 2; a, b = b, a; return a, b", "2, 1"},
    {"local t = {}; local i = 1; i, t[i] = i + 1, 20; return i, t[1], t[2]", "2, 20, nil"},
    {"x, y = 1; return x, y", "1, nil"},
    // control flow
    {"local r = ''; for i = 10, 1, -3 do r = r .. i .. ' ' end; return r", "\"10 7 4 1 \""},
    {"for i = 1, 0 do return 'ran' end; return 'skipped'", "\"skipped\""},
    {"local n = 0; for i = 1, 3 do i = i * 10; n = n + 1 end; return n", "1"},
    {"for i = 1, 'x' do end", "error 1: t:1: `for' limit must be a number"},
    {"local r = ''; for i = 1, '3', '1' do r = r .. i end; return r", "\"123\""},
    {"for i = 1, 10 do if i == 2 then i = 'x' end end", "error 1: t:1: `for' initial value must be a number"},
    {"local c = 0; for i = 3, 1, -0.5 do c = c + 1 end; local d = 0; for i = 1, 0 / 0 do d = d + 1 end; return c, d",
     "5, 0"},
    {"for i = 1, 2, {} do end", "error 1: t:1: attempt to perform arithmetic on a table value"},
    // `x = x + y' and loop indexes whose slot something else changed between two passes
    {"local x = 0; for i = 1, 3 do x = x + 1; x = 10 * i end; return x", "30"},
    {"local a, b = 0, 100; for i = 1, 5 do a = a + i; b = b - i end; return a, b", "15, 85"},
    {"local n = 0; for i = 1, 10 do n = n + 1; i = i + 3 end; return n", "3"},
    {"local r = 0; for i = 10, 1, -1 do r = r + i; i = i - 5 end; return r", "14"},
    {"local z, x = 0, 0; x = x + 0; x = -z; x = x + -z; return 1 / x < 0", "true"},
    {"local x = '10'; x = x + 1; x = x - '4'; return x", "7"},
    // of two NaNs a sum keeps the left one's sign, carried or not (0/0 is the negative NaN here)
    {"local n = 0 / 0; local x = -n; for i = 1, 2 do x = x + n end; return x, n + -n", "nan, -nan"},
    {"local i = 0; while true do i = i + 1; if i == 5 then break end end; return i", "5"},
    {"local i = 0; repeat local j = i; i = i + 1 until i >= 3; return i", "3"},
    {"local j = 'outer'; repeat local j = 'inner' until j == 'outer'; return j", "\"outer\""},
    {"local x = 3; if x == 1 then return 'a' elseif x == 3 then return 'c' else return 'z' end", "\"c\""},
    {"do local a = 1 end; return a", "nil"},
    {"local a = 1; do local a = 2 end; return a", "1"},
    // functions, varargs, calls
    {"local function f(...) return arg.n, arg[1], arg[3] end; return f('a', nil, 'c')", "3, \"a\", \"c\""},
    {"local function f(a, b) return b, a end; return f(1)", "nil, 1"},
    {"local function f() end; return f()", ""},
    {"local function f() return end; local a = f(); return a", "nil"},
    {"local function f(n) if n == 0 then return 'done' end return f(n - 1) end; return f(100000)", "\"done\""},
    {"local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end; return f(2000)", "2000"},
    {"local function f(n) return f(n + 1) + 1 end; return f(1)", "error 1: t:1: stack overflow"},
    {"local t = {v = 5}; function t:get(d) return self.v + d end; return t:get(2), t.get(t, 3)", "7, 8"},
    {"local t = {}; function t.a.b() end", "error 1: t:1: attempt to index field `a' (a nil value)"},
    {"local s = 'x'; return s:len()", "error 1: t:1: attempt to call method `len' (a nil value)"},
    {"local f; f()", "error 1: t:1: attempt to call local `f' (a nil value)"},
    {"undefinedfn()", "error 1: t:1: attempt to call global `undefinedfn' (a nil value)"},
    {"local t = {}; t.x.y = 1", "error 1: t:1: attempt to index field `x' (a nil value)"},
    {"local v; return v.k", "error 1: t:1: attempt to index local `v' (a nil value)"},
    {"return {} + 1", "error 1: t:1: attempt to perform arithmetic on a table value"},
    {"local t = {}; return 1 + t", "error 1: t:1: attempt to perform arithmetic on local `t' (a table value)"},
    {"return {} .. 'x'", "error 1: t:1: attempt to concatenate a table value"},
    {"return 1 < 'x'", "error 1: t:1: attempt to compare number with string"},
    {"return {} < {}", "error 1: t:1: attempt to compare two table values"},
    {"return nil < nil", "error 1: t:1: attempt to compare two nil values"},
    {"return 'x' < L\"x\"", "error 1: t:1: attempt to compare string with wstring"},
    {"local\n\nx = \n\n{} + 1", "error 1: t:5: attempt to perform arithmetic on a table value"},
    // closures and upvalues
    {"local function counter() local n = 0; return function() n = n + 1; return n end end; "
     "local c1, c2 = counter(), counter(); c1(); c1(); return c1(), c2()",
     "3, 1"},
    {"local fs = {}; for i = 1, 3 do local j = i; fs[i] = function() return j end end; return fs[1](), fs[2](), "
     "fs[3]()",
     "1, 2, 3"},
    {"local fs = {}; local i = 1; while i <= 3 do local j = i; fs[i] = function() return j end; i = i + 1 end; "
     "return fs[1]() + fs[2]() * 10 + fs[3]() * 100",
     "321"},
    {"local a = 1; local function f() local function g() a = a + 1; return a end; return g end; local g = f(); g(); "
     "return g(), a",
     "3, 3"},
    {"local get, set; do local v = 'a'; get = function() return v end; set = function(x) v = x end end; set('b'); "
     "return get()",
     "\"b\""},
    {"local fs = {}; for i = 1, 3 do fs[i] = function() return i end end; return fs[1](), fs[3]()", "3, 3"},
    {"local fs = {}; for k, v in {a = 1} do local c = k .. v; fs[1] = function() return c end end; return fs[1]()",
     "\"a1\""},
    // syntax errors
    {"x = = 1", "error 3: t:1: unexpected symbol near `='"},
    {"if x then", "error 3: t:1: `end' expected near `<eof>'"},
    {"if x then\n\nreturn", "error 3: t:3: `end' expected (to close `if' at line 1) near `<eof>'"},
    {"f(\n)", "error 1: t:1: attempt to call global `f' (a nil value)"},
    {"x = y\n(z)()", "error 3: t:2: ambiguous syntax (function call x new statement) near `('"},
    {"return 'abc", "error 3: t:1: unfinished string near `<eof>'"},
    {"return 'a\nb'", "error 3: t:1: unfinished string near `'a'"},
    {"return '\\300'", "error 3: t:1: escape sequence too large near `''"},
    {"return 1..2", "error 3: t:1: ambiguous syntax (decimal point x string concatenation) near `1..'"},
    {"return 1.2.3", "error 3: t:1: <eof> expected near `.3'"},
    {"return 3e", "error 3: t:1: malformed number near `3e'"},
    {"return \"\x01\"", "\"\\x01\""},
    {"x = \x01", "error 3: t:1: invalid control char near `char(1)'"},
    {"return 1 \x7f", "error 3: t:1: invalid control char near `char(127)'"},
    {"return \xe9", "error 3: t:1: unexpected symbol near `\xe9'"},
    {"break", "error 3: t:1: no loop to break near `<eof>'"},
    {"for i = 1, 2 do break; x = 1 end", "error 3: t:1: `end' expected near `x'"},
    {"return 1 + 2 end", "error 3: t:1: <eof> expected near `end'"},
    {"local function f(a, 1) end", "error 3: t:1: <name> or `...' expected near `1'"},
    {"for x do end", "error 3: t:1: `=' or `in' expected near `do'"},
    {"a.b:c = 1", "error 3: t:1: function arguments expected near `='"},
    {"(a) = 1", "error 3: t:1: syntax error near `='"},
    {"return [[abc", "error 3: t:1: unfinished long string near `<eof>'"},
    {"return ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "1",
     "error 3: t:1: too many syntax levels near `('"},
};

// The dialect's extensions.
inline const ScriptCase kExtensionCases[] = {
    // bit operators and ^ as exclusive-or
    {"return 0xF0 & 0x3C, 0xF0 | 0x0F, 1 << 31, 1 << 32, -1 >> 28", "48, 255, 2147483648, 1, 15"},
    {"return -1 & -1, 2.9 & 3, -2.5 | 0", "4294967295, 2, 4294967294"},
    {"return 2 ^ 3, 5 ^ 5, 6 ^ 3", "1, 0, 5"},
    {"return 2 & 3 * 4, 1 << 2 + 1, 2 ^ 3 & 1, 1 | 2 & 4", "8, 5, 1, 0"},
    {"return -1 & 255, - 2 ^ 3", "255, -1"},
    {"return 1e300 & 1, (1/0) | 0, (0/0) | 0, -9.3e18 | 0", "0, 0, 0, 0"},
    {"return (4294967296 + 5) & 0xFF, 4294967296 + 5 & 0xFF, -2147483649 | 0", "5, 4294967301, 2147483647"},
    {"return '3' & 1", "error 1: t:1: attempt to perform arithmetic on a string value"},
    {"local s = '3'; return 1 | s", "error 1: t:1: attempt to perform arithmetic on local `s' (a string value)"},
    {"return '2' ^ 3", "error 1: t:1: `__pow' (`^' operator) is not a function"},
    {"function __pow(a, b) return a * 100 + b end; return '2' ^ 3, 2 ^ 3", "203, 1"},
    {"return {} ^ 2", "error 1: t:1: attempt to perform arithmetic on a table value"},
    // hexadecimal literals and \x escapes
    {"return 0xFF, 0xffffffff, 0x, 0x0010", "255, 4294967295, 0, 16"},
    {"return 0x123456789", "error 3: t:1: <eof> expected near `9'"},
    {"return 0X10", "error 3: t:1: <eof> expected near `X10'"},
    {"return '\\x41\\x4', '\\xg', '\\x414'", "\"A\\x04\", \"xg\", \"A4\""},
    // wide strings
    {"return L'x'", "error 1: t:1: attempt to call global `L' (a nil value)"},
    {"L = 1; return L", "1"},
    {"local Lx = 2; return Lx", "2"},
    {"return L\"abc\", L\"\", L\"\\x20AC\\65\"", "L\"abc\", L\"\", L\"\\x{20ac}A\""},
    {"return L\"ab\" == L\"ab\", L\"ab\" == \"ab\", L\"a\" ~= L\"b\"", "true, false, true"},
    {"return L\"a\" .. 1, 1 .. L\"a\", L\"a\" .. L\"b\" .. 2.5", "L\"a1\", L\"1a\", L\"ab2.5\""},
    {"return 'a' .. L\"b\"", "error 1: t:1: attempt to concatenate a wstring value"},
    {"return L\"b\" .. 'a'", "error 1: t:1: attempt to concatenate a wstring value"},
    {"return 1 .. 2 .. L\"\"", "L\"12\""},
    {"return L\"x\" .. \"\"", "error 1: t:1: attempt to concatenate a wstring value"},
    {"local t = {}; t[L\"k\"] = 1; t[\"k\"] = 2; return t[L\"k\"], t.k", "1, 2"},
    {"return L\"5\" + 1, L\"0x1.8p1\" * 1, L\" 5\" + 1",
     "error 1: t:1: attempt to perform arithmetic on a wstring value"},
    {"return L\"5\" + 1, L\"0x1.8p1\" * 1, L\"5 \" + 0, L\"1e2\" + 0", "6, 3, 5, 100"},
    {"return L\"\\300\"", "error 3: t:1: escape sequence too large near `L\"'"},
    {"return L\"ab", "error 3: t:1: unfinished string near `<eof>'"},
    {"f = function() end; f L\"x\"", "error 3: t:1: function arguments expected near `L\"x\"'"},
    // continue and multi-level break
    {"local s = 0; for i = 1, 10 do if i % 2 == 0 then continue end; s = s + i end; return s",
     "error 3: t:1: `then' expected near `%'"},
    {"local s = 0; for i = 1, 10 do if i == 3 or i == 5 then continue end; s = s + i end; return s", "47"},
    {"local s, i = 0, 0; while i < 10 do i = i + 1; if i > 5 then continue end; s = s + i end; return s, i", "15, 10"},
    {"local n, i = 0, 0; repeat i = i + 1; if i < 3 then continue end; n = n + 1 until i >= 5; return n, i", "3, 5"},
    {"local r = ''; for k, v in {10, 20, 30} do if k == 2 then continue end; r = r .. v end; return r", "\"1030\""},
    {"local r = ''; for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end; r = r .. i .. j .. ' ' end end; "
     "return r",
     "\"11 21 31 \""},
    {"local r = ''; for i = 1, 3 do for j = 1, 3 do if i == 2 then break 2 end; r = r .. j end end; return r",
     "\"123\""},
    {"local r = 0; while true do for j = 1, 3 do while true do r = r + 1; break 3 end end end; return r", "1"},
    {"t={} for i=1,3 do local x=i; for j=1,2 do if j==2 then continue 2 end; t[i]=function() return x end end end; "
     "return t[1]()..t[2]()..t[3]()",
     "\"123\""},
    {"t={} for i=1,3 do local x=i; for j=1,2 do if j==2 then break 2 end; t[i]=function() return x end end end; "
     "x = 'other'; return t[1]()",
     "1"},
    {"local fs = {}; for i = 1, 3 do local x = i; if i < 9 then fs[i] = function() return x end; continue end end; "
     "return fs[1]() + fs[2]() + fs[3]()",
     "6"},
    {"while true do break 2 end", "error 3: t:1: no loop to break near `end'"},
    {"continue", "error 3: t:1: no loop to continue near `<eof>'"},
    {"while true do break 0 end", "error 3: t:1: loop block number out of range near `0'"},
    {"while true do break 101 end", "error 3: t:1: loop block number out of range near `101'"},
    {"while true do break 1.5 end", "error 3: t:1: loop block number must be integer near `1.5'"},
    {"for i = 1, 2 do continue; x = 1 end", "error 3: t:1: `end' expected near `x'"},
    {"local continue = 1", "error 3: t:1: <name> expected near `continue'"},
    // table size hints
    {"local t = { &8 }; t.a = 1; return t.a", "1"},
    {"local t = { &0 &100 1, 2 }; return t[1], t[2], t[3]", "1, 2, nil"},
    {"local t = { &2.9 &5 x = 1 }; return t.x", "1"},
    {"local t = { & 'x' }", "error 3: t:1: size expected following & (line 1) near `'x''"},
    {"local t = {\n&\n}", "error 3: t:3: size expected following & (line 3) near `}'"},
    {"local t = { 1, &2 }", "error 3: t:1: unexpected symbol near `&'"},
    // lexer characters
    {"return 1 @ 2", "error 3: t:1: <eof> expected near `@'"},
    {"return 1 \xff", "error 3: t:1: invalid wide char near `char(255)'"},
};

}  // namespace core_test
