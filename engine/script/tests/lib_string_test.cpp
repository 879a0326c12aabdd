// The string library: functions, patterns, gsub, format and the lexer.
#include "engine/script/tests/script_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>

using script_test::Case;
using script_test::RunCases;

// A case pairs a chunk with the expected description of its results: narrow strings in quotes,
// wide ones as L"...", a raised error after "error: ". A call that isn't last in a return list
// gives just its first result, and a last call without results adds nothing, so string.byte("a",
// 5) leaves no trace after 99.
TEST(StringLibrary, BasicFunctionsAndMethods) {
    // Negative positions count from the end, so s:sub(-3) on "hello" is "llo". Position 0 moves up
    // to 1, an end of 100 down to 5, and a start past the end, as in s:sub(3, 2), gives an empty
    // string. A nil position counts as one left out: string.sub("abc", 2, nil) is "bc".
    const Case cases[] = {
        {"return (\"abc\"):upper(), (\"x\"):rep(3), (\"%d\"):format(5)", "\"ABC\", \"xxx\", \"5\""},
        {"local s = \"hello\" return s:len(), s:sub(2, 3), s:sub(-3), s:sub(0), s:sub(4, 100), s:sub(3, 2)",
         "5, \"el\", \"llo\", \"hello\", \"lo\", \"\""},
        {"return string.lower(\"MiXeD\"), string.byte(\"A\"), string.byte(\"abc\", -1), string.byte(\"a\", 5)",
         "\"mixed\", 65, 99"},
        {"return string.char(72, 105), string.char()", "\"Hi\", \"\""},
        {"return string.char(256)", "error: t:1: bad argument #1 to `char' (invalid value)"},
        {"return string.rep(\"ab\", 0), string.rep(\"ab\", -1), string.len(string.rep(\"x\", 5000))",
         "\"\", \"\", 5000"},
        // counts at the ends of the int range (2147483648 converts to the smallest int)
        {"return string.rep(\"ab\", -2147483648), string.rep(\"ab\", 2147483648), string.rep(\"\", 2147483647)",
         "\"\", \"\", \"\""},
        {"return type((\"x\").len), (\"x\").nothing", "\"function\", nil"},
        {"return string.len(L\"abc\")", "error: t:1: bad argument #1 to `len' (string expected, got wstring)"},
        {"return string.upper(L\"abc\")", "error: t:1: bad argument #1 to `upper' (string expected, got wstring)"},
        {"return string.sub(L\"abc\", 1)", "error: t:1: bad argument #1 to `sub' (string expected, got wstring)"},
        {"return string.rep(L\"a\", 2)", "error: t:1: bad argument #1 to `rep' (string expected, got wstring)"},
        {"return string.byte(L\"a\")", "error: t:1: bad argument #1 to `byte' (string expected, got wstring)"},
        {"return string.char(L\"65\")", "\"A\""},  // a wide numeral converts like a number
        {"return string.lower(12)", "\"12\""},
        {"return string.sub(\"hello\", \"2\", \"3\"), string.sub(\"abc\", 2, nil), string.byte(\"abc\", nil)",
         "\"el\", \"bc\", 97"},
        {"return string.sub(\"abc\", {})", "error: t:1: bad argument #2 to `sub' (number expected, got table)"},
        {"return string.dump(print)", "error: t:1: unable to dump given function"},
        {"return string.dump(L\"x\")", "error: t:1: bad argument #1 to `dump' (function expected, got wstring)"},
        {"local f = loadstring(string.dump(function(a) return a * 3 end)) return f(5)", "15"},
    };
    RunCases(cases);
}

// Concatenation and the string buffer write their text in pieces; the results must still be the
// one interned string of their text, whatever the piece sizes and buffer boundaries.
// Counts and %d outside the int range are the smallest int, as the stock library has them: no
// count past the range wraps back into a large one, or a small one.
TEST(StringLibrary, CountsOutsideTheIntRangeAreTheSmallestInt) {
    // The numbers are picked so that wrapping would show. 4294967297 is 2^32 + 1 and would wrap to
    // a count of 1, giving "ab" instead of ""; 4294967361 is 2^32 + 65 and would wrap to "A"
    // instead of failing. Fractions inside the range are cut toward zero: 2147483647.5 -
    // 2147483646 is 1.5, so one copy is made.
    const Case cases[] = {
        {"return string.rep(\"x\", -2147483649), string.rep(\"ab\", 4294967297), string.rep(\"ab\", 1e300),"
         " string.rep(\"ab\", 0 / 0), string.rep(\"ab\", 2147483647.5 - 2147483646)",
         "\"\", \"\", \"\", \"\", \"ab\""},
        {"return string.char(1e300)", "error: t:1: bad argument #1 to `char' (invalid value)"},
        {"return string.char(4294967361)", "error: t:1: bad argument #1 to `char' (invalid value)"},
        {"return string.format(\"%d|%5i|%d|%d\", 1e300, -1e300, -2147483649, 2147483647.9)",
         "\"-2147483648|-2147483648|-2147483648|2147483647\""},
    };
    RunCases(cases);
}

// Positions are read as the stock library reads them, as a long: past the int range they keep
// their size, and only past the long range (or NaN) they are the smallest long.
TEST(StringLibrary, PositionsPastTheIntRangeKeepTheirSize) {
    // 4294967298 is 2^32 + 2: cut to 32 bits it would be position 2 and the search for "l" would
    // succeed at 3, but the expected result is nil. The empty pattern starts one past the end
    // instead and gives 6, 5. As a double, 9223372036854775807 rounds up to 2^63, just past the
    // long range, so as a start it falls before the string and the whole of "hello" comes back.
    const Case cases[] = {
        {"return string.sub(\"hello\", 2, 2147483648), string.sub(\"hello\", 2147483648)", "\"ello\", \"\""},
        {"return string.find(\"hello\", \"l\", 2147483648)", "nil"},
        {"return string.find(\"hello\", \"l\", 4294967298, true), string.find(\"hello\", \"\", 4294967298)",
         "nil, 6, 5"},
        {"return string.sub(\"hello\", -4294967298), string.sub(\"hello\", 1, -4294967298),"
         " string.find(\"hello\", \"l\", -4294967298)",
         "\"hello\", \"\", 3, 3"},
        {"return string.byte(\"hello\", 4294967298), string.byte(\"hello\", -4294967298)", "nil"},
        // past the long range: the smallest long, a position before the string
        {"return string.sub(\"hello\", 1e300), string.sub(\"hello\", 2, 1e300), string.sub(\"hello\", 0 / 0, 2),"
         " string.find(\"hello\", \"l\", 1e300)",
         "\"hello\", \"\", \"he\", 3, 3"},
        {"return string.sub(\"hello\", 9223372036854775807), string.sub(\"hello\", -9223372036854775808, 3)",
         "\"hello\", \"hel\""},
    };
    RunCases(cases);
}

// A result longer than the largest string fails at once with the join's own error, before anything
// is built. The states here may hold 64 MB: a missing check shows at once as another error, not as
// gigabytes joined over minutes first.
TEST(StringLibrary, ResultsPastTheLargestStringFailAtOnce) {
    // A local object, so the cap is in force while RunCases runs and lasts until the test ends.
    script_test::StateMemoryCap cap(64 << 20);
    // The totals also pass 32 bits, where a wrapped sum would look harmless. 65536 copies of 65536
    // bytes make 2^32, which wraps to 0; 43000 empty strings with 42999 separators of 100000 bytes
    // make 4299900000, which wraps to 4932704 and would fit under the cap.
    const Case cases[] = {
        {"return string.rep(\"ab\", 2147483647)", "error: string size overflow"},
        {"return pcall(string.rep, string.rep(\"x\", 65536), 65536)", "false, \"string size overflow\""},
        {"local t = {} for i = 1, 43000 do t[i] = \"\" end"
         " return pcall(table.concat, t, string.rep(\"-\", 100000))",
         "false, \"string size overflow\""},
        // the piecewise join, taken for numbers among the strings, fails as early
        {"local t = {} for i = 43000, 1, -1 do t[i] = \"\" end t[7] = 7"
         " return pcall(table.concat, t, string.rep(\"-\", 100000))",
         "false, \"string size overflow\""},
        {"local s, t = string.rep(\"-\", 100000), {} for i = 1, 43000 do t[i] = s end t[1] = 1"
         " return pcall(table.concat, t)",
         "false, \"string size overflow\""},
        // a slot that is no string is the fault reported, wherever it is
        {"local t = {} for i = 1, 43000 do t[i] = \"\" end t[43000] = {}"
         " return pcall(table.concat, t, string.rep(\"-\", 100000))",
         "false, \"bad argument #1 to `?' (table contains non-strings)\""},
    };
    RunCases(cases);
}

TEST(StringLibrary, BuiltStringsAreTheInternedStringOfTheirText) {
    // Using a built string as a table key, or passing it to rawequal, checks its identity as well
    // as its bytes. The loops move the piece size against the buffer boundaries: pieces of 0 to 20
    // bytes repeated 0 to 70 times, then up to 1000 copies of 700 bytes. In the concat case i & 7
    // gives lengths 0 to 7, so empty entries are joined too, and a range whose start is past its
    // end, 7 to 6, gives "".
    const Case cases[] = {
        {"local t = {abcabc = 1} local a = \"abc\" return t[a .. a], rawequal(a .. a, \"abcabc\")", "1, true"},
        {"local t = {} t[\"x\" .. 1 .. \"y\"] = 5 return t.x1y, (\"\"):len(), (\"\" .. \"\") == \"\"", "5, 0, true"},
        {"local ok = true for n = 0, 20 do for k = 0, 70 do local s = string.rep(string.sub(\"0123456789abcdefghij\", "
         "1, n), k) "
         "if string.len(s) ~= n * k or (n > 0 and k > 0 and string.sub(s, -n) ~= string.sub(\"0123456789abcdefghij\", "
         "1, n)) "
         "then ok = false end end end return ok",
         "true"},
        // string.rep and table.concat write their result whole: the same text as built piece by piece
        {"local ok = true for _, p in ipairs({\"x\", \"abc\", string.rep(\"0123456789\", 70)}) do"
         " for _, n in ipairs({1, 2, 3, 7, 100, 1000}) do local s = \"\" for i = 1, n do s = s .. p end"
         " local k = {[s] = 1} local r = string.rep(p, n) if r ~= s or k[r] ~= 1 then ok = false end end end"
         " return ok",
         "true"},
        {"local t = {} for i = 1, 300 do t[i] = string.rep(string.char(65 + (i & 15)), i & 7) end"
         " local s = t[3] for i = 4, 290 do s = s .. \"<>\" .. t[i] end local k = {[s] = 1}"
         " local c = table.concat(t, \"<>\", 3, 290) return c == s, k[c], table.concat(t, \"\", 5, 5) == t[5],"
         " table.concat(t, \",\", 7, 6), table.concat({\"a\", 2, \"b\"}, \"\", 1, 3)",
         "true, 1, true, \"\", \"a2b\""},
        {"local s = string.rep(\"ab\", 300) .. \"c\" return s == string.rep(\"ab\", 300) .. \"c\", string.len(s), "
         "string.sub(s, 599)",
         "true, 601, \"abc\""},
    };
    RunCases(cases);
}

TEST(StringLibrary, PatternMatching) {
    // An empty match ends one before its start, so string.find("abc", "", 10) is clamped to 4 and
    // returns 4, 3. An empty capture () returns a position: "()b()" on "abc" adds 2 and 3. A bad
    // pattern is reported only once it is tried: gsub with "[" fails, but with a limit of 0
    // replacements it returns "abc", 0. For "%d?" on "a1b2" the five matches are empty before a,
    // the 1, empty before b, the 2, and empty at the end, hence "-a--b--".
    const Case cases[] = {
        {"return string.find(\"hello\", \"l+\")", "3, 4"},
        {"return string.find(\"a.b\", \".\", 1, 1)", "2, 2"},
        {"return string.find(\"a+b\", \"+\")", "2, 2"},  // '+' alone is no special character
        {"return string.find(\"abc\", \"b\", -1)", "nil"},
        // starts outside the string are clamped to it
        {"return string.find(\"abc\", \"b\", 10)", "nil"},
        {"return string.find(\"abc\", \"a\", -10)", "1, 1"},
        {"return string.find(\"\", \".\", -3)", "nil"},
        {"return string.find(\"abc\", \"\", 10)", "4, 3"},
        {"return string.find(\"abc\", \"%a\", -10)", "1, 1"},
        {"return string.find(\"abc\", \"(b)(c)\")", "2, 3, \"b\", \"c\""},
        {"return string.find(\"THE (quick) fox\", \"%((%a+)%)\")", "5, 11, \"quick\""},
        {"return string.find(\"f(a(b)c)\", \"%b()\")", "2, 8"},
        {"return string.find(\"  word\", \"%f[%w]%w+\")", "3, 6"},
        {"return string.find(\"abc\", \"()b()\")", "2, 2, 2, 3"},
        {"return string.find(\"aXb\", \"^a%ub$\")", "1, 3"},
        {"return string.find(\"xaa\", \"^a\")", "nil"},
        {"return string.find(\"key = value\", \"(%w+)%s*=%s*(%w+)\")", "1, 11, \"key\", \"value\""},
        {"return string.find(\"abab\", \"(ab)%1\")", "1, 4, \"ab\""},
        {"return string.find(\"[x]\", \"[%]]\")", "3, 3"},
        {"return string.find(\"x-y\", \"[a-c-]\")", "2, 2"},
        {"return string.find(\"abc\", \"a-b\")", "1, 2"},
        {"return string.find(\"\", \"x*\")", "1, 0"},
        {"return string.find(\"x\", \"[a\")", "error: t:1: malformed pattern (missing `]')"},
        {"return string.find(\"x\", \"x%\")", "error: t:1: malformed pattern (ends with `%')"},
        {"return string.find(\"x\", \"%b\")", "error: t:1: unbalanced pattern"},
        {"return string.find(\"x\", \"%fx\")", "error: t:1: missing `[' after `%f' in pattern"},
        {"return string.find(\"x\", \"(x\")", "error: t:1: unfinished capture"},
        {"return string.find(\"x\", \"%w)\")", "error: t:1: invalid pattern capture"},
        {"return string.find(\"x\", \"%1\")", "error: t:1: invalid capture index"},
        {"return string.find(string.rep(\"a\", 40), string.rep(\"(a)\", 33))", "error: t:1: too many captures"},
        {"return string.find(L\"a\", \"a\")", "error: t:1: bad argument #1 to `find' (string expected, got wstring)"},
        {"return string.find(\"a\", L\"a\")", "error: t:1: bad argument #2 to `find' (string expected, got wstring)"},
        {"local t = {} for k, v in string.gfind(\"a=1, b=2\", \"(%w+)=(%w+)\") do table.insert(t, k .. v) end"
         " return table.concat(t, \";\")",
         "\"a1;b2\""},
        {"local n = 0 for w in string.gfind(\"abc\", \"\") do n = n + 1 end return n", "4"},
        {"local t = {} for w in string.gfind(12345, \"%d%d\") do table.insert(t, w) end return table.concat(t, \" \")",
         "\"12 34\""},
        // starts the first item rules out are skipped; items that may match empty, anchors, captures
        // and patterns never tried are not
        {"return string.gsub(\"hello world\", \"o\", \"0\"), string.gsub(\"abc\", \"^b\", \"x\")",
         "\"hell0 w0rld\", \"abc\", 0"},
        {"return string.gsub(\"abc\", \"$\", \"!\"), string.gsub(\"a1b2\", \"%d?\", \"-\")",
         "\"abc!\", \"-a--b--\", 5"},
        {"return string.gsub(\"x$y\", \"$y\", \"Z\"), string.gsub(\"abc\", \"[\", \"x\", 0)",
         "\"xZ\", \"abc\", 0"},
        {"return string.find(\"xyz\", \"[yz]+\"), string.find(\"abc\", \"c\", 4), string.find(\"a.b\", \"%.%a\")",
         "2, nil, 2, 3"},
        {"return string.gsub(\"abc\", \"[\", \"x\")", "error: t:1: malformed pattern (missing `]')"},
        {"return string.gfind(L\"a\", \"a\")", "error: t:1: bad argument #1 to `gfind' (string expected, got wstring)"},
    };
    RunCases(cases);
}

// Pattern classes and case mapping are those of the C locale the program runs in: each class, and
// its complement, through a single item, a set and a repetition, over every byte.
TEST(StringLibrary, ClassesAreTheCLibrarysOverEveryByte) {
    struct Class {
        char letter;
        // Nonzero means the byte is in the class. The tests pass 0 to 255, the range the C
        // functions accept besides EOF.
        int (*test)(int);
    };
    // The C library has no function for z, the class of the zero byte, so a lambda without
    // captures stands in as a plain function pointer.
    const Class classes[] = {
        {'a', isalpha}, {'c', iscntrl}, {'d', isdigit}, {'l', islower},  {'p', ispunct},
        {'s', isspace}, {'u', isupper}, {'w', isalnum}, {'x', isxdigit}, {'z', [](int c) { return c == 0 ? 1 : 0; }},
    };
    std::unique_ptr<lua_State, script_test::StateCloser> state(script_test::OpenState());
    lua_State* L = state.get();
    // Loads and calls a chunk for its one string result, then pops it, so the shared state's stack
    // is level again for the next run.
    auto run = [L](const std::string& code) {
        EXPECT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=t"), 0) << code;
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0) << code;
        // The length is passed because the results can contain the zero byte, where a plain C
        // string would end.
        std::string out(lua_tostring(L, -1), lua_strlen(L, -1));
        lua_pop(L, 1);
        return out;
    };
    // The bytes go in ascending order, the same order in which the expected strings are built, so
    // results can be compared directly.
    const std::string every = "local all = \"\" for c = 0, 255 do all = all .. string.char(c) end ";
    for (const Class& cl : classes) {
        for (bool complement : {false, true}) {
            // Comparing membership with the complement flag flips the split: for %d the byte "5"
            // goes to in, for %D to out. Together in and out hold the 256 bytes once each.
            std::string in, out;
            for (int c = 0; c < 256; c++)
                ((cl.test(c) != 0) != complement ? in : out) += static_cast<char>(c);
            // In ASCII a capital is 32 below its small letter, so "d" (100) becomes "D" (68), the
            // complement class.
            std::string item = std::string("%") + static_cast<char>(complement ? cl.letter - 32 : cl.letter);
            SCOPED_TRACE(item);
            // The single item: each byte is tried as a string of its own, anchored at both ends,
            // and kept if it matches.
            EXPECT_EQ(run(every + "local s = \"\" for c = 0, 255 do local ch = string.char(c)"
                                  " if string.find(ch, \"^" + item + "$\") then s = s .. ch end end return s"),
                      in);
            // The set and, below, the repetition delete members and so leave out. The extra
            // parentheses keep gsub's first result and drop its count.
            EXPECT_EQ(run(every + "return (string.gsub(all, \"[" + item + "]\", \"\"))"), out);
            EXPECT_EQ(run(every + "return (string.gsub(all, \"" + item + "+\", \"\"))"), out);
            // The negated set deletes what is not in the class, so in remains. Its * also matches
            // the empty string, which adds nothing because the replacement is empty.
            EXPECT_EQ(run(every + "return (string.gsub(all, \"[^" + item + "]*\", \"\"))"), in);
        }
    }
    // The expected mappings come from the C library in the same process, so both sides follow the
    // same locale.
    std::string lower, upper;
    for (int c = 0; c < 256; c++) {
        lower += static_cast<char>(tolower(c));
        upper += static_cast<char>(toupper(c));
    }
    EXPECT_EQ(run(every + "return string.lower(all)"), lower);
    EXPECT_EQ(run(every + "return string.upper(all)"), upper);
}

// The matcher recurses once per quantified item or capture; past its depth limit a pattern is a
// catchable error, not a C stack overflow, while patterns within it match as before.
TEST(StringLibrary, PatternRecursionIsBounded) {
    // 300 quantified items pass the limit, while 150 and, in the last case, 180 stay within it.
    // Called straight from pcall the message has no position; raised inside a Lua function it gets
    // "t:1:". In the gsub case one match takes at most 90 "ab" pairs, so 3000 pairs need 33 full
    // matches and one of 30 pairs; an empty match at the end makes 35, each replaced by one "x".
    const Case cases[] = {
        {"return pcall(string.find, string.rep(\"a\", 400000), string.rep(\"a?\", 400000))",
         "false, \"pattern too complex\""},
        // every recursive path hits the limit: optional, greedy, lazy, captures, back references
        {"return pcall(string.find, string.rep(\"a\", 300), string.rep(\"a*\", 300))",
         "false, \"pattern too complex\""},
        {"return pcall(string.find, string.rep(\"ab\", 300), string.rep(\"a+b\", 300))",
         "false, \"pattern too complex\""},
        {"return pcall(string.find, \"b\", string.rep(\"a-\", 300) .. \"b\")", "false, \"pattern too complex\""},
        {"return pcall(string.find, string.rep(\"a\", 300), string.rep(\"(a)\", 20) .. string.rep(\"a?\", 300))",
         "false, \"pattern too complex\""},
        {"return pcall(string.find, string.rep(\"a\", 300), \"(a)%1\" .. string.rep(\"a?\", 300))",
         "false, \"pattern too complex\""},
        // and every caller reports it
        {"return pcall(string.gsub, string.rep(\"a\", 300), string.rep(\"a?\", 300), \"x\")",
         "false, \"pattern too complex\""},
        {"return pcall(function() for w in string.gfind(string.rep(\"a\", 300), string.rep(\"a?\", 300)) do end end)",
         "false, \"t:1: pattern too complex\""},
        {"return (\"a\"):rep(300):find((\"a?\"):rep(300))", "error: t:1: pattern too complex"},
        // deep patterns within the limit match; the error left nothing behind for the next match
        {"local ok = pcall(string.find, string.rep(\"a\", 300), string.rep(\"a?\", 300))"
         " return ok, string.find(string.rep(\"a\", 150), \"^\" .. string.rep(\"a?\", 150) .. \"$\")",
         "false, 1, 150"},
        {"return string.find(\"x\" .. string.rep(\"ab\", 60), string.rep(\"(a)b\", 30) .. string.rep(\"a?b?\", 60) .. "
         "\"$\")",
         "2, 121, \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", "
         "\"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", \"a\", "
         "\"a\""},
        // levels come back on return: long scans of shallow patterns never run out
        {"return string.find(string.rep(\"a\", 2000), \"a*b\"), string.find(string.rep(\"a\", 2000), \"a-b\")",
         "nil, nil"},
        {"local s, n = string.gsub(string.rep(\"ab\", 3000), string.rep(\"a?b?\", 90), \"x\") return string.len(s), n",
         "35, 35"},
    };
    RunCases(cases);
}

TEST(StringLibrary, Gsub) {
    // An empty pattern matches before each letter and at the end, so "abc" gets four dashes. %1
    // may hold a position capture: "()b" on "abc" inserts 2. %0 does not stand for the whole match
    // here but is an invalid index. In the function case the wide string returned for b and the
    // nil for d don't keep the original letter: the match is dropped, giving "A3", though the
    // count is still 4.
    const Case cases[] = {
        {"return string.gsub(\"hello world\", \"(o)\", \"[%1]\")", "\"hell[o] w[o]rld\", 2"},
        {"return string.gsub(\"abc\", \"\", \"-\")", "\"-a-b-c-\", 4"},
        {"return string.gsub(\"abc\", \"(%w)\", \"%1%1\", 2)", "\"aabbc\", 2"},
        {"return string.gsub(\"abc\", \"%w\", \"%0\")", "error: t:1: invalid capture index"},
        {"return string.gsub(\"abc\", \"^.\", \"X\")", "\"Xbc\", 1"},
        {"return string.gsub(\"a b\", \"%w\", \"%%\")", "\"% %\", 2"},
        {"return string.gsub(\"abc\", \"b\", 7)", "\"a7c\", 1"},
        {"return string.gsub(\"abc\", \"()b\", \"%1\")", "\"a2c\", 1"},
        {"return string.gsub(\"abc\", \"%w\", {})",
         "error: t:1: bad argument #3 to `gsub' (string or function expected)"},
        {"return string.gsub(\"abc\", \"b\", L\"x\")",
         "error: t:1: bad argument #3 to `gsub' (string or function expected)"},
        {"return string.gsub(\"abc\", \"b\")", "error: t:1: bad argument #3 to `gsub' (string or function expected)"},
        {"return string.gsub(\"abc\", \"b\", \"%2\")", "error: t:1: invalid capture index"},
        // A function's result replaces the match only when it is a narrow string (or a number).
        {"return string.gsub(\"abcd\", \"%w\", function(c) if c == \"b\" then return L\"x\" elseif c == \"c\" then"
         " return 3 elseif c == \"d\" then return nil end return c:upper() end)",
         "\"A3\", 4"},
        {"return string.gsub(\"x = 1\", \"(%w+) = (%w+)\", function(k, v) return v .. \" = \" .. k end)",
         "\"1 = x\", 1"},
        {"return string.gsub(L\"abc\", \"b\", \"x\")",
         "error: t:1: bad argument #1 to `gsub' (string expected, got wstring)"},
        {"return string.len((string.gsub(string.rep(\"a\", 3000), \"a\", \"bb\")))", "6000"},
    };
    RunCases(cases);
}

TEST(StringLibrary, Format) {
    // %d turns a value past the int range into the smallest int, while %x keeps the low 32 bits:
    // 4294967296 + 17 prints as 11, which is hex for 17. %s stops at a zero byte, so "a\0b" prints
    // as a. The %b options write raw bytes, low byte first: %bw of 258 (0x0102) gives 2, 1, and
    // %bb of 322 keeps 322 - 256 = 66, "B". %bz writes nothing but still uses up its argument. %bF
    // and %bf take 8 and 4 bytes, so unpack reports 13 as the next position.
    const Case cases[] = {
        {"return string.format(\"%5.2f|%-3d|%c|%s|%%\", 3.14159, 7, 65, \"s\")", "\" 3.14|7  |A|s|%\""},
        {"return string.format(\"%x %X %o %u\", -1, 255, 8, 3.9)", "\"ffffffff FF 10 3\""},
        {"return string.format(\"%d %d %d %i\", 4294967295, 1e300, -3.9, 2147483648)",
         "\"-2147483648 -2147483648 -3 -2147483648\""},
        {"return string.format(\"%x\", 4294967296 + 17)", "\"11\""},  // low 32 bits
        {"return string.format(\"%g %e\", 0.1, 1)", "\"0.1 1.000000e+00\""},
        {"return string.format(\"%5s|%-5s|%.2s\", \"ab\", \"ab\", \"abc\")", "\"   ab|ab   |ab\""},
        {"return string.len(string.format(\"%s\", string.rep(\"a\", 300)))", "300"},
        {"return string.format(\"%s|%s|%i|%d|%d\", \"a\\0b\", 1.5, 0 * -1, 2147483647, -2147483647)",
         "\"a|1.5|0|2147483647|-2147483647\""},
        {"return string.format(\"%q\", \"a\\\"b\\n\\0\")", "\"\\x22a\\x5c\\x22b\\x5c\\x0a\\x5c000\\x22\""},
        {"return string.format(\"%B %B %B\", nil, true, false)", "\"false true false\""},
        {"return string.format(\"%B\", 0)", "error: t:1: bad argument #2 to `format' (boolean expected, got number)"},
        {"return string.format(\"%Q\", L\"a\\n\") == 'L\"a\\\\n\"'", "true"},
        {"return string.format(\"%Q\", \"\\1\") == '\"\\\\x01\"'", "true"},
        {"return string.format(\"%Q\", \"q\\\"\\\\\\t\\200\") == '\"q\\\\\"\\\\\\\\\\\\t\\\\xc8\"'", "true"},
        {"return string.format(\"%Q\", L\"\\x20AC\\x7f\") == 'L\"\\\\x20ac\\\\x007f\"'", "true"},
        {"return string.format(\"%Q\", 12)", "\"\\x2212\\x22\""},
        {"return string.format(\"%Q\", {})", "error: t:1: bad argument #2 to `format' (string expected, got table)"},
        {"return string.format(\"%bw\", 258) == \"\\2\\1\"", "true"},
        {"return string.format(\"%bd\", -1) == \"\\255\\255\\255\\255\"", "true"},
        {"return string.format(\"%bb%bb\", 65, 322)", "\"AB\""},
        {"return string.format(\"%bz\", 1), string.format(\"%bz|%d\", 1, 2)", "\"\", \"|2\""},
        {"return string.unpack(string.format(\"%bF%bf\", 0.1, 1.5), \"df\")", "13, 0.1, 1.5"},
        {"return string.format(\"%5bw\", 1) == \"\\1\\0\"", "true"},  // width is ignored
        {"return string.format(\"%b\", 1)", "error: t:1: invalid option to `format'"},
        {"return string.format(\"abc%\")", "error: t:1: invalid option to `format'"},
        {"return string.format(\"%y\", 1)", "error: t:1: invalid option to `format'"},
        {"return string.format(\"%123d\", 1)", "error: t:1: invalid format (width or precision too long)"},
        {"return string.format(\"%1$d\", 1)", "error: t:1: obsolete option (d$) to `format'"},
        {"return string.format(\"%-+ #0-+ #0-+ #0-+ #0d\", 1)", "error: t:1: invalid format (too long)"},
        {"return string.format(\"%d\")", "error: t:1: bad argument #2 to `format' (number expected, got no value)"},
        // Past a buffer's worth of text its pieces stand on the stack where arguments would be.
        {"return string.format(string.rep(\"x\", 2000) .. \"%d\")",
         "error: t:1: bad argument #2 to `format' (number expected, got no value)"},
        {"return string.format(string.rep(\"x\", 2000) .. \"%s\")",
         "error: t:1: bad argument #2 to `format' (string expected, got no value)"},
        {"return string.format(\"%s%B\", string.rep(\"x\", 2000))",
         "error: t:1: bad argument #3 to `format' (boolean expected, got no value)"},
        {"return string.format(\"%s\", L\"x\")",
         "error: t:1: bad argument #2 to `format' (string expected, got wstring)"},
        {"return string.format(L\"%d\", 1)", "error: t:1: bad argument #1 to `format' (string expected, got wstring)"},
    };
    RunCases(cases);
}

TEST(StringLibrary, Lualex) {
    // C++ and then Lua each halve the backslashes, so four in the source reach lualex as one. The
    // second argument picks the output: 0 gives single bytes, 1 gives two-byte units, low byte
    // first, so \x20AC becomes 172, 32 (0xAC, 0x20). In narrow output \300 keeps 300 - 256 = 44, a
    // comma. A decimal escape takes at most three digits, so \0019 is byte 1 followed by "9". A
    // backslash at the very end gives a zero byte.
    const Case cases[] = {
        {"return string.lualex(\"a\\\\x41\", 0)", "\"aA\""},
        {"return string.lualex(\"a\", 1) == \"a\\0\"", "true"},
        {"return string.lualex(\"\\\\x20AC\", 1) == \"\\172\\32\"", "true"},
        {"return string.lualex(\"\\\\x20AC\", 0)", "\" AC\""},  // two digits at most in narrow output
        {"return string.lualex(\"\\\\65\\\\n\\\\q\\\\\", 0) == \"A\\nq\\0\"", "true"},
        {"return string.lualex(\"\\\\xg\\\\300\\\\0019\", 0)", "\"xg,\\x019\""},
        {"return string.lualex(\"\\\\a\\\\b\\\\f\\\\r\\\\t\\\\v\", 0) == \"\\a\\b\\f\\r\\t\\v\"", "true"},
        {"return string.lualex(L\"a\", 0)", "error: t:1: bad argument #1 to `lualex' (string expected, got wstring)"},
    };
    RunCases(cases);
}

// string.unpack returns the next unread position first, then the values. Data that runs out is no
// error: unpacking stops at the item that doesn't fit and returns what it has, so "ab" read as "i"
// gives just 1, and "abc" read as "A2A2" gives 3, "ab".
TEST(StringLibrary, PackAndUnpack) {
    // A number after a code means different things on the two sides: in pack, "A2" takes two
    // strings, in unpack it reads one string of two characters. For other codes it repeats, and
    // "i99999999999" on "abcd" stops after the one int that is there. P puts a two-byte length in
    // front, counted in units when wide: ">wP" of one unit gives 0, 1 and then the unit. "@4:32 A
    // @" pads its field to 4 bytes with byte 32, so "ab" gains two spaces.
    const Case cases[] = {
        {"return string.pack(\">H\", 1) == \"\\0\\1\"", "true"},
        {"return string.pack(\"wz\", L\"ab\") == \"a\\0b\\0\\0\\0\"", "true"},
        {"return string.pack(\"@4:32 A @\", \"ab\")", "\"ab  \""},
        {"return string.pack(\"@3 A @\", \"abcd\")", "\"abcd\""},  // already longer than the field
        {"return string.pack(\"@2 b @ @2:65 @\", 1) == \"\\1\\0AA\"", "true"},
        {"return string.unpack(string.pack(\"iA\", 5, \"xy\"), \"iA2\")", "7, 5, \"xy\""},
        {"return string.unpack(\"ab\", \"i\")", "1"},
        {"return string.pack(\"b3\", 1, 2, 3) == \"\\1\\2\\3\"", "true"},
        {"return string.pack(\"A2\", \"x\", \"yz\")", "\"xyz\""},
        {"return string.pack(\"BB\", true, false) == \"\\1\\0\"", "true"},
        {"return string.pack(\"B\", 1)", "error: t:1: bad argument #2 to `pack' (expected a boolean)"},
        {"return string.pack(\"q\", 1)", "error: t:1: bad argument #1 to `pack' (bad code `q')"},
        {"return string.unpack(\"abc\", \"@\")", "error: t:1: bad argument #1 to `unpack' (bad code `@')"},
        {"return string.unpack(\"abc\", \"@4000000000\")", "error: t:1: bad argument #1 to `unpack' (bad code `@')"},
        {"return string.pack(\"wz\", \"ab\")", "error: t:1: bad argument #2 to `pack' (wstring expected, got string)"},
        {"return string.pack(\"z\", L\"ab\")", "error: t:1: bad argument #2 to `pack' (string expected, got wstring)"},
        {"return string.pack(\"wz\", 12) == \"1\\0\\50\\0\\0\\0\"", "true"},
        {"return string.pack(\"i\", 2.9), string.pack(\"i\", -2.9) == \"\\254\\255\\255\\255\"",
         "\"\\x02\\x00\\x00\\x00\", true"},
        {"return string.unpack(\"abcd\", \"i99999999999\")", "5, 1684234849"},
        {"return string.unpack(\"abc\", \"A4000000000\")", "1"},
        {"return string.unpack(\"\\5\\0ab\", \"P\")", "1"},
        {"return string.unpack(\"\\2\\0ab\", \"P\")", "5, \"ab\""},
        {"return string.unpack(\"\\255\\255\\255\\255ab\", \"a\")", "1"},
        {"return string.unpack(\"ab\", \"z\")", "3, \"ab\""},
        {"return string.unpack(\"a\\0b\\0\", \"zz\")", "5, \"a\", \"b\""},
        {"return string.unpack(\"a\\0\", \"zz\")", "3, \"a\""},
        {"return string.unpack(\"a\\0b\", \"wz\")", "3, L\"a\""},
        {"return string.unpack(\"a\\0\\0\\0x\", \"wzb\")", "6, L\"a\", 120"},
        {"return string.unpack(\"abc\", \"A9\")", "1"},
        {"return string.unpack(\"abc\", \"A2A2\")", "3, \"ab\""},
        {"return string.unpack(\"xyz\", \"b\", 2)", "3, 121"},
        {"return string.unpack(\"x\", \"b\", 5)", "5"},
        {"return string.unpack(\"x\", \"b\", 0)", "error: t:1: bad argument #3 to `unpack' (out of range)"},
        {"return string.unpack(string.pack(\">i<h\", -2, -3), \">i<h\")", "7, -2, -3"},
        {"return string.unpack(string.pack(\"cbhHIL\", -1, 255, -2, 65535, 4294967295, 7), \"cbhHIL\")",
         "15, -1, 255, -2, 65535, 4294967295, 7"},
        {"return string.unpack(string.pack(\"f d n\", 1.5, 0.1, -2), \"f, d n\")", "21, 1.5, 0.1, -2"},
        {"return string.unpack(string.pack(\"waA\", L\"\\x20ACb\", \"q\"), \"wa A1\")", "10, L\"\\x{20ac}b\", \"q\""},
        {"return string.unpack(string.pack(\">wP\", L\"\\x0102\"), \">wP\")", "5, L\"\\x{0102}\""},
        {"return string.pack(\">wP\", L\"\\x0102\") == \"\\0\\1\\1\\2\"", "true"},
        {"return string.unpack(\"\\1\\0\", \"BB\")", "3, true, false"},
        {"return string.unpack(L\"a\", \"b\")",
         "error: t:1: bad argument #1 to `unpack' (string expected, got wstring)"},
        {"return string.pack(\"w\")", "\"\""},
        // Arguments missing after a buffer's worth of output stay missing.
        {"return string.pack(\"A2\", string.rep(\"x\", 2000))",
         "error: t:1: bad argument #3 to `pack' (string expected, got no value)"},
        {"return string.pack(\"A b\", string.rep(\"x\", 2000))",
         "error: t:1: bad argument #3 to `pack' (number expected, got no value)"},
        {"return string.pack(\"A B\", string.rep(\"x\", 2000))",
         "error: t:1: bad argument #3 to `pack' (expected a boolean)"},
    };
    RunCases(cases);
}

namespace {

using script_test::StatePtr;

// %Q text of the value on top, read back through the lexer; true when it is the same value.
bool QuoteRoundTrip(lua_State* L) {
    // Remembers the slot of the tested value, which has to be on top on entry; the calls below
    // push above it.
    int top = lua_gettop(L);
    lua_getglobal(L, "string");
    lua_pushliteral(L, "format");
    lua_gettable(L, -2);
    lua_pushliteral(L, "%Q");
    lua_pushvalue(L, top);
    lua_call(L, 2, 1);
    // The quoted text passes through a C string here, so %Q has to escape zero bytes or the chunk
    // would be cut short.
    std::string code = std::string("return ") + lua_tostring(L, -1);
    // The && order matters: the chunk is called only if it loaded, and compared only if it ran. On
    // failure the top holds an error message, not a value to compare.
    bool same = luaL_loadbuffer(L, code.data(), code.size(), "=q") == 0 && lua_pcall(L, 0, 1, 0) == 0 &&
                lua_rawequal(L, -1, top);
    // Drops the value along with whatever was left above it, on success or failure, so the caller
    // need not pop.
    lua_settop(L, top - 1);
    return same;
}

}  // namespace

TEST(StringLibrary, QuotedFormatReadsBackForRandomStrings) {
    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    // A fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; round++) {
        size_t n = random() % 40;
        std::string bytes;
        std::basic_string<lua_WChar> units;
        for (size_t i = 0; i < n; i++) {
            bytes += static_cast<char>(random() % 256);
            // Odd rounds draw from the whole 16-bit range, where small codes are rare; even rounds
            // stay within 0 to 299, so control characters, quotes, backslashes and the step past
            // 255 come up often.
            units += static_cast<lua_WChar>(round % 2 ? random() % 65536 : random() % 300);
        }
        lua_pushlstring(L, bytes.data(), bytes.size());
        EXPECT_TRUE(QuoteRoundTrip(L)) << "narrow round " << round;
        lua_pushlwstring(L, units.data(), units.size());
        EXPECT_TRUE(QuoteRoundTrip(L)) << "wide round " << round;
    }
}

namespace {

// One random value in the three spellings that the round-trip test splices into its generated
// chunk.
struct PackValue {
    std::string code;     // in the pack format
    std::string unpack;   // in the unpack format (A takes the length there)
    std::string literal;  // the value as Lua source
};

// Writes each byte as a decimal escape: 7 and 200 become "\7\200". Short escapes need no padding
// because what follows is a backslash or the closing quote, never a digit. The loop variable is
// unsigned so that 200 isn't written as -56.
std::string LuaBytes(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        out += '\\';
        out += std::to_string(c);
    }
    return out + "\"";
}

std::string LuaUnits(const std::basic_string<lua_WChar>& units) {
    std::string out = "L\"";
    char b[8];
    for (lua_WChar u : units) {
        // Four hex digits for each unit, so 0x41 is written \x0041. That is six characters plus
        // the terminator, seven of the eight in b.
        std::snprintf(b, sizeof b, "\\x%04x", u);
        out += b;
    }
    return out + "\"";
}

// Builds a value with its code and its Lua literal. The sequence of random draws decides what the
// fixed seed yields, so adding or moving a draw changes the values of later rounds as well.
PackValue RandomValue(std::mt19937& random) {
    // The 19 entries list the five string codes twice, so 10 draws in 19 test strings, which can
    // also be wide.
    const char* codes = "zApPaBbchHiIfdzApPa";
    char code = codes[random() % 19];
    bool wide = (code == 'z' || code == 'A' || code == 'p' || code == 'P' || code == 'a') && random() % 2;
    // 255 is the largest count one byte can carry and so the cap for p. The lengths run from 0 to
    // the limit, both included.
    size_t limit = code == 'p' ? 255 : code == 'P' ? 2000 : 600;
    size_t n = random() % (limit + 1);
    if (code == 'A' && n == 0)
        n = 1;  // A0 reads one byte
    PackValue v;
    v.code = std::string(wide ? "w" : "") + code;
    if (code == 'z' || code == 'A' || code == 'p' || code == 'P' || code == 'a') {
        v.unpack = v.code;
        // A writes no length of its own, so the reader must be told: n = 5 with a wide A gives
        // "wA5", counted in units and not in bytes.
        if (code == 'A')
            v.unpack += std::to_string(n);
        if (wide) {
            std::basic_string<lua_WChar> units;
            // z ends at the first zero unit, so its units are drawn from 1 to 65535; the other
            // codes may contain zeros.
            for (size_t i = 0; i < n; i++)
                units += static_cast<lua_WChar>(code == 'z' ? 1 + random() % 65535 : random() % 65536);
            v.literal = LuaUnits(units);
        } else {
            std::string bytes;
            for (size_t i = 0; i < n; i++)
                bytes += static_cast<char>(code == 'z' ? 1 + random() % 255 : random() % 256);
            v.literal = LuaBytes(bytes);
        }
        return v;
    }
    v.unpack = v.code;
    switch (code) {
    case 'B': v.literal = random() % 2 ? "true" : "false"; break;
    case 'b': v.literal = std::to_string(random() % 256); break;
    // Shifts 0 to 255 down to -128 to 127, the range of a signed byte; h below does the same for
    // 16 bits.
    case 'c': v.literal = std::to_string(static_cast<int>(random() % 256) - 128); break;
    case 'h': v.literal = std::to_string(static_cast<int>(random() % 65536) - 32768); break;
    case 'H': v.literal = std::to_string(random() % 65536); break;
    // The 32 random bits are read as signed, so about half of the values are negative.
    case 'i': v.literal = std::to_string(static_cast<int32_t>(random())); break;
    case 'I': v.literal = std::to_string(static_cast<uint32_t>(random())); break;
    // Dividing a whole number below 2^16 by a power of two is exact in a float, so the value
    // survives four-byte storage unchanged: 33/64 comes back as 0.515625. A divisor such as 7
    // would come back rounded and fail the equality check.
    case 'f': v.literal = std::to_string(static_cast<int>(random() % 100000) - 50000) + "/64"; break;
    // Only d gets here. Sevenths are not exact, but both uses of the literal compute the same
    // double, and eight bytes keep every bit of it.
    default: v.literal = std::to_string(static_cast<int32_t>(random())) + "/7"; break;
    }
    return v;
}

}  // namespace

// Each round packs one to six random values in a random byte order, unpacks them in the same chunk
// and compares them there, so the check needs no decoding on the C++ side.
TEST(StringLibrary, PackUnpackRoundTripsForRandomValues) {
    std::mt19937 random(99);
    StatePtr state(script_test::OpenState());
    lua_State* L = state.get();
    for (int round = 0; round < 60; round++) {
        std::string format = random() % 2 ? ">" : "<";
        std::string unpackFormat = format;
        std::string values, checks;
        int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; i++) {
            PackValue v = RandomValue(random);
            format += v.code + " ";
            unpackFormat += v.unpack + " ";
            values += (i ? ", " : "") + v.literal;
            // r[1] is the next position, so value i, counted from 0, stands at r[i + 2].
            checks += " and r[" + std::to_string(i + 2) + "] == " + v.literal;
        }
        // For a single b with value 7 the chunk ends in: return r[1] == string.len(s) + 1 and r[2]
        // == 7. The first comparison proves that unpack read the packed string to its end.
        std::string code = "local s = string.pack('" + format + "', " + values + ") local r = {string.unpack(s, '" +
                           unpackFormat + "')} return r[1] == string.len(s) + 1" + checks;
        ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=r"), 0) << lua_tostring(L, -1);
        // Stops at the first bad round and prints its pack format, which names the codes involved.
        ASSERT_EQ(script_test::CallAndDescribe(L), "true") << format;
    }
}
