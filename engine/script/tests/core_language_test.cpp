// The interpreter core on scripts: Lua 5.0 semantics and the dialect's extensions, plain, with a
// stream read byte by byte, and with a collection at every allocation check.
#include <gtest/gtest.h>
#include <memory>
#include "engine/script/lgc.h"
#include "engine/script/tests/core_cases.h"
#include "engine/script/tests/core_test_util.h"

namespace {

using core_test::ScriptCase;

// Runs tables of scripts in a fresh interpreter state per test and compares the text of their
// results or errors with the expected text. One state serves a whole table, so globals left by one
// case are visible to the next. The collector's stress flag is global to the process: SetUp saves
// it and TearDown puts it back, after which the state closes with the fixture.
class CoreScripts : public testing::Test {
protected:
    void SetUp() override {
        mState.reset(lua_open());
        ASSERT_NE(mState, nullptr);
        core_test::OpenHelpers(mState.get());
        mStress = luaC_stressmode;
    }
    void TearDown() override { luaC_stressmode = mStress; }

    template <size_t N>
    void RunAll(const ScriptCase (&cases)[N], bool bytewise = false) {
        for (const ScriptCase& c : cases) {
            EXPECT_EQ(core_test::Run(mState.get(), c.source, bytewise), c.expected) << c.source;
            // Run has to leave the stack empty even after an error, or leftovers would pile up
            // from case to case.
            EXPECT_EQ(lua_gettop(mState.get()), 0) << c.source;
        }
    }

    std::unique_ptr<lua_State, core_test::StateCloser> mState;
    bool mStress = false;
};

TEST_F(CoreScripts, LanguageKeepsLua50Semantics) { RunAll(core_test::kLanguageCases); }

TEST_F(CoreScripts, DialectExtensions) { RunAll(core_test::kExtensionCases); }

TEST_F(CoreScripts, StreamsReadOneByteAtATimeGiveTheSameResults) {
    RunAll(core_test::kLanguageCases, true);
    RunAll(core_test::kExtensionCases, true);
}

// Collecting at every allocation check shakes out values the collector cannot see.
TEST_F(CoreScripts, CollectingAtEveryCheckChangesNoResult) {
    // Set only after SetUp has opened the state; TearDown resets it even when a case fails.
    luaC_stressmode = true;
    RunAll(core_test::kLanguageCases);
    RunAll(core_test::kExtensionCases);
}

TEST_F(CoreScripts, WideSourceText) {
    struct Case {
        std::u16string text;
        const char* expected;
    };
    const Case cases[] = {
        {u"return L\"\u00e9\", \"\u00e9\"", "L\"\\x{00e9}\", \"\\xe9\""},
        {u"x = \"\u20ac\"; return x, L\"\u20ac\"", "\"\\xac\", L\"\\x{20ac}\""},  // narrow keeps the low byte
        {u"#first line skipped\nreturn 1 + 1", "2"},
        {u"return [[\u20ac]]", "\"\\xac\""},
        {u"return \u0100", "error 3: t:1: invalid wide char near `char(256)'"},
    };
    for (const Case& c : cases) {
        // The mark FF FE announces two-byte units, low byte first: U+20AC follows as AC 20.
        std::string bytes = "\xFF\xFE";
        for (char16_t u : c.text) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        EXPECT_EQ(core_test::Run(mState.get(), bytes), c.expected);
        EXPECT_EQ(core_test::Run(mState.get(), bytes, true), c.expected);
    }
    // A missing second byte ends the stream.
    EXPECT_EQ(core_test::Run(mState.get(), std::string("\xFF\xFEr\0e\0t\0u\0r\0n\0 \0"
                                                       "7\0\n",
                                                       18)),
              "7");
    // A first byte FF without FE is text as it stands.
    EXPECT_EQ(core_test::Run(mState.get(), "\xFFx", true), "error 3: t:1: invalid wide char near `char(255)'");
    // The stream ends while the second byte of a possible mark is awaited; the FF must still reach
    // the lexer.
    EXPECT_EQ(core_test::Run(mState.get(), "\xFF", true), "error 3: t:1: invalid wide char near `char(255)'");
    // Bytes FF FE only count at the very start.
    EXPECT_EQ(core_test::Run(mState.get(), " \xFF\xFE"), "error 3: t:1: invalid wide char near `char(255)'");
}

TEST_F(CoreScripts, DeepSourceStopsWithAMessage) {
    std::string many;
    for (int i = 0; i < 100000; i++)
        many += "a,";
    EXPECT_EQ(core_test::Run(mState.get(), many + "a = 1"),
              "error 3: t:1: too many variables in assignment (limit=200) near `,'");
    std::string nested;
    for (int i = 0; i < 100000; i++)
        nested += "{";
    // The parser recurses for each nested level, so the level count has to stop it before the C
    // stack runs out.
    EXPECT_EQ(core_test::Run(mState.get(), "return " + nested), "error 3: t:1: too many syntax levels near `{'");
    std::string blocks;
    for (int i = 0; i < 100000; i++)
        blocks += "do ";
    EXPECT_EQ(core_test::Run(mState.get(), blocks), "error 3: t:1: too many syntax levels near `do'");
    // The first hint sizes the hash part, the second the array part. Too large a size is refused
    // when the table is made, hence error 1 (run time) rather than 3 (syntax).
    EXPECT_EQ(core_test::Run(mState.get(), "local t = { &0 &2147483647 }"), "error 1: t:1: table overflow");
    EXPECT_EQ(core_test::Run(mState.get(), "local t = { &0 &300000000 }"),
              "error 1: t:1: memory allocation error: block too big");
    EXPECT_EQ(core_test::Run(mState.get(), "local t = { &4294967295 }"), "");
    // 16777217 is 2^24 + 1, so rounding up to a power of two asks for 2^25 hash slots.
    EXPECT_EQ(core_test::Run(mState.get(), "local t = { &16777217 }"), "error 1: t:1: table overflow");
}

TEST_F(CoreScripts, TypeNames) {
    lua_State* L = mState.get();
    EXPECT_STREQ(lua_typename(L, LUA_TWSTRING), "wstring");
    EXPECT_STREQ(lua_typename(L, LUA_TNONE), "no value");
    EXPECT_STREQ(lua_typename(L, LUA_TUSERDATA), "userdata");
    // Two type tags share one name, so a script cannot tell them apart by it.
    EXPECT_STREQ(lua_typename(L, LUA_TLIGHTUSERDATA), "userdata");
    EXPECT_STREQ(lua_typename(L, LUA_TTHREAD), "thread");
}

}  // namespace
