// The script host: running strings and files, calling globals, errors and coroutine bodies.
#include "engine/core/task_list.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/script.h"
#include "engine/script/script_code.h"
#include "engine/script/tests/script_host_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives TScript from the outside: Lua text, files or globals go in, and the outcome is read from
// script globals, the log and the stack height. Errors can take two paths, the _ALERT handler or
// the script's own LuaErrorMessage function, and many tests check which one was used and how
// often. Others follow a returned function as it becomes a coroutine body, yields, and is resumed
// by its task or by hand. The rest cover shared compiled code, the Pop operations and the globals
// a new state starts with.
double GlobalNumber(TScript& script, const char* name) {
    lua_getglobal(script.GetState(), name);
    return script.PopNumber();
}

TString GlobalString(TScript& script, const char* name) {
    lua_getglobal(script.GetState(), name);
    return script.PopString();
}

// Records what the game's error reporter receives.
const char kReporter[] = "reported = 0; function LuaErrorMessage(m) reported = reported + 1; lastReport = m; end";

}  // namespace

// A parse error is logged under the DoLuaString prefix and passed to LuaErrorMessage. A run-time
// error goes to the handler instead, which logs it and leaves nothing for the reporter, so the
// reported count stays at 1.
TEST_F(ScriptHostTest, DoLuaStringReportsParseErrorsOnceAndRunTimeErrorsThroughAlert) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString(kReporter);

    script.DoLuaString("x = = 1");
    EXPECT_EQ(CountLogged("DoLuaString Lua Error: "), 1);
    EXPECT_EQ(CountLogged("\n\twhen parsing x = = 1"), 1);
    EXPECT_EQ(GlobalNumber(script, "reported"), 1);
    // Copied into a std::string for searching; rfind with position 0 matches only at the start,
    // which makes it a prefix test.
    const std::string report = GlobalString(script, "lastReport").CStr();
    EXPECT_EQ(report.rfind("Lua Error: ", 0), 0u);
    EXPECT_NE(report.find("\n\twhen parsing"), std::string::npos);

    script.DoLuaString("error('boom')");
    // The search is case-sensitive: the parse error above was logged with a capital E in
    // \"Error\", so only the handler's line counts here.
    EXPECT_EQ(CountLogged("Lua error: "), 1);
    EXPECT_EQ(CountLogged(": boom"), 1);
    EXPECT_EQ(CountLogged("when running"), 0);  // the handler took the message
    EXPECT_EQ(GlobalNumber(script, "reported"), 1);

    // A length shorter than the text runs only its start.
    script.DoLuaString("y = 7 this is not lua", 5);
    // Five characters take in exactly \"y = 7\"; the rest of the text would not parse.
    EXPECT_EQ(GlobalNumber(script, "y"), 7);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHostTest, CallGlobalDoesWhatTheTextOfTheCallDoes) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Step(s) got = s; calls = (calls or 0) + 1; return function() end end; NotAFunction = 3");
    EXPECT_TRUE(script.CallGlobal("Step", 0.016));
    // The argument arrives as the same double, so exact comparison is right here.
    EXPECT_EQ(GlobalNumber(script, "got"), 0.016);
    EXPECT_EQ(GlobalNumber(script, "calls"), 1);
    // Where the global is no function nothing runs and the caller is told.
    EXPECT_FALSE(script.CallGlobal("Missing", 1.0));
    EXPECT_FALSE(script.CallGlobal("NotAFunction", 1.0));
    EXPECT_EQ(GlobalNumber(script, "calls"), 1);
    // Step returns a function, and the call must drop it, as a call written as a statement would.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHostTest, CallGlobalReportsErrorsAsTheTextWould) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Fail(s) error({}) end; function Throw(s) error('thrown ' .. s) end");
    // A non-text error: nothing to report, either way.
    script.DoLuaString("Fail(0.500000);");
    // True means the global was a function and was called, not that it succeeded: Fail raises an
    // error and the result is still true.
    EXPECT_TRUE(script.CallGlobal("Fail", 0.5));
    EXPECT_EQ(CountLogged("DoLuaString"), 0);
    // With a handler (_ALERT) that hands the message on, it is logged with the text of the call.
    script.DoLuaString("function _ALERT(m) return m end");
    script.DoLuaString(kReporter);
    script.DoLuaString("Throw(0.250000);");
    // The count after the text call is the yardstick: CallGlobal must add the same line again,
    // with its argument written to six decimals as 0.250000.
    const int logged = CountLogged("when running Throw(0.250000);");
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(script.CallGlobal("Throw", 0.25));
    EXPECT_EQ(CountLogged("when running Throw(0.250000);"), 2 * logged);
    EXPECT_EQ(GlobalNumber(script, "reported"), 2);
    // The message holds 0.25, as Lua turns the number into text, while the call quoted after it
    // uses the six-decimal form.
    EXPECT_NE(std::string(GlobalString(script, "lastReport").CStr()).find("thrown 0.25\n\twhen running"),
              std::string::npos);
    // A number thrown as it is (level 0: no position put before it) is a message too.
    script.DoLuaString("error(42, 0)");
    EXPECT_EQ(CountLogged("DoLuaString Lua Error: 42\n\twhen running error(42, 0)"), 1);
    // Two thrown texts and the number 42 make three reports; the table thrown by Fail came before
    // the reporter was defined and left no DoLuaString line.
    EXPECT_EQ(GlobalNumber(script, "reported"), 3);
    EXPECT_EQ(lua_gettop(L), 0);
}

// The parse error is logged first and then handed to the reporter, whose own error goes to the
// handler and is logged once. It must not be passed to the reporter again, or the two would feed
// each other.
TEST_F(ScriptHostTest, AFailingErrorReporterIsLoggedAndDoesNotEscape) {
    TScript script;
    script.DoLuaString("function LuaErrorMessage(m) error('reporter broke') end");
    script.DoLuaString("x = = 1");
    EXPECT_EQ(CountLogged("DoLuaString Lua Error: "), 1);
    EXPECT_EQ(CountLogged("Lua error: "), 1);
    EXPECT_EQ(CountLogged("reporter broke"), 1);
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptHostTest, DoLuaFileRunsFilesAndReportsEachFailureOnce) {
    WriteAsset("good.lua", "ran = (ran or 0) + 1");
    WriteAsset("broken.lua", "x = = 1");
    WriteAsset("throws.lua", "error('thrown')");
    TScript script;
    script.DoLuaString(kReporter);

    // A file that cannot be found and an empty name return false silently; the log must be empty
    // as a whole, so even an unrelated line would fail this.
    EXPECT_FALSE(script.DoLuaFile("missing.lua"));
    EXPECT_FALSE(script.DoLuaFile(""));
    EXPECT_EQ(LogText(), "");

    EXPECT_TRUE(script.DoLuaFile("good.lua"));
    EXPECT_TRUE(script.DoLuaFile("good.lua"));
    // The file runs anew on each call, so the count reaches 2.
    EXPECT_EQ(GlobalNumber(script, "ran"), 2);

    EXPECT_FALSE(script.DoLuaFile("broken.lua"));
    EXPECT_EQ(CountLogged("Lua error: "), 1);
    EXPECT_EQ(CountLogged("broken.lua"), 1);

    EXPECT_FALSE(script.DoLuaFile("throws.lua"));
    EXPECT_EQ(CountLogged("thrown"), 1);
    // A run-time failure leaves two traces: the error text and a line naming the file with the
    // status.
    EXPECT_EQ(CountLogged("Failed to run script throws.lua: 1"), 1);
    EXPECT_EQ(GlobalNumber(script, "reported"), 0);  // file errors never reach the reporter
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(ScriptHostTest, AReturnedFunctionBecomesTheCoroutineBodyResumedByItsTask) {
    TTaskList tasks;
    auto owned = std::make_unique<TScript>();
    TScript& script = *owned;
    // The list takes over the pointer, so the test must not delete the script. The reference stays
    // usable because the task remains in the list, as the count at the end shows.
    tasks.Add(owned.release());
    EXPECT_FALSE(script.IsScheduled());

    script.DoLuaString("return function() step = 1; coroutine.yield(); step = 2; coroutine.yield(); step = 3 end");
    // The body starts inside DoLuaString and runs to its first yield, so step is already 1 before
    // the task list runs.
    EXPECT_EQ(GlobalNumber(script, "step"), 1);
    EXPECT_TRUE(script.IsSuspended());
    EXPECT_TRUE(script.IsScheduled());

    // Each run resumes the body once, up to its next yield. The clock does not move between runs,
    // so the script is due again at once.
    tasks.Run(TaskKind::kDue);
    EXPECT_EQ(GlobalNumber(script, "step"), 2);
    EXPECT_TRUE(script.IsSuspended());
    tasks.Run(TaskKind::kDue);
    EXPECT_EQ(GlobalNumber(script, "step"), 3);
    EXPECT_FALSE(script.IsSuspended());
    EXPECT_FALSE(script.IsScheduled());  // the body ended: no longer scheduled
    tasks.Run(TaskKind::kDue);
    // Ending the body stops the schedule but does not remove the task, and a further run must not
    // try to resume the finished body.
    EXPECT_EQ(tasks.Count(), 1);
    EXPECT_EQ(CountLogged("lua_resume"), 0);
}

TEST_F(ScriptHostTest, AScheduledScriptKeepsItsScheduleWhenABodyStarts) {
    TScript script;
    script.Schedule(300, false, true, false);
    // Starting a body schedules a script that has no schedule yet. One that has keeps its due
    // time, or the delay already asked for would be lost.
    const int due = script.GetDueTime();
    script.DoLuaString("return function() coroutine.yield() end");
    EXPECT_TRUE(script.IsSuspended());
    EXPECT_EQ(script.GetDueTime(), due);
}

TEST_F(ScriptHostTest, ABodyThatFailsLogsTheResumeError) {
    TScript script;
    script.DoLuaString("return function() error('in body') end");
    // The body fails on its first run, within DoLuaString itself, so the message is there before
    // any task runs.
    EXPECT_EQ(CountLogged("lua_resume error: "), 1);
    EXPECT_FALSE(script.IsSuspended());
    script.Animate();  // nothing to resume: no second message, the task stops
    EXPECT_EQ(CountLogged("lua_resume"), 1);
    EXPECT_FALSE(script.IsScheduled());
}

TEST_F(ScriptHostTest, ACallWhileSuspendedPassesOnlySixArguments) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Probe(...) count = arg.n; sixth = arg[6]; seventh = arg[7]; end");
    script.DoLuaString("return function() coroutine.yield() end");
    ASSERT_TRUE(script.IsSuspended());

    // The script is suspended here, so the height is noted and later restored rather than assumed
    // to be zero.
    const int top = lua_gettop(L);
    lua_getglobal(L, "Probe");
    for (int i = 1; i <= 7; i++)
        lua_pushnumber(L, i);
    // Seven arguments are passed but only the first six arrive: arg.n is 6 and arg[7] is nil. The
    // status is still 0, so the caller is not told of the loss.
    EXPECT_EQ(script.RunFunction(7, 0), 0);
    EXPECT_EQ(GlobalNumber(script, "count"), 6);
    EXPECT_EQ(GlobalNumber(script, "sixth"), 6);
    lua_getglobal(L, "seventh");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);
    EXPECT_TRUE(script.IsSuspended());  // the waiting body is untouched

    // Not suspended, the function gets every argument.
    script.Resume(0);
    // The body had a single yield, so one resume ends it; from here RunFunction takes the path
    // that passes all seven.
    ASSERT_FALSE(script.IsSuspended());
    lua_settop(L, 0);
    lua_getglobal(L, "Probe");
    for (int i = 1; i <= 7; i++)
        lua_pushnumber(L, i);
    EXPECT_EQ(script.RunFunction(7, 0), 0);
    EXPECT_EQ(GlobalNumber(script, "seventh"), 7);
}

namespace {

// A host that keeps handed-over calls to run them itself later, as a waiting window script does.
class DeferringScript : public TScript {
public:
    int handed = 0;
    // Expects the call packed as one closure on top of the stack, and lua_setglobal pops it.
    // Returning true tells RunFunction that the call is taken care of, so it must not run the
    // function itself.
    bool DeferCall() override {
        lua_State* L = GetState();
        lua_setglobal(L, "deferred");
        ++handed;
        return true;
    }
};

}  // namespace

TEST_F(ScriptHostTest, ASuspendedScriptCanTakeOverTheCall) {
    DeferringScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("calls = 0; function Count(n) calls = calls + n end");
    script.DoLuaString("return function() coroutine.yield() end");
    lua_settop(L, 0);
    lua_getglobal(L, "Count");
    lua_pushnumber(L, 5);
    // One result was asked for, but a deferred call yields status 0 and pushes nothing. A caller
    // cannot read a result on the strength of the status alone.
    EXPECT_EQ(script.RunFunction(1, 1), 0);
    EXPECT_EQ(script.handed, 1);
    EXPECT_EQ(GlobalNumber(script, "calls"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // The closure runs the call with its argument when the host gets to it.
    script.Resume(0);
    lua_getglobal(L, "deferred");
    // No argument is passed this time; calls still becomes 5 because the closure kept the one
    // given at the first call.
    EXPECT_EQ(script.RunFunction(0, 0), 0);
    EXPECT_EQ(GlobalNumber(script, "calls"), 5);
}

TEST_F(ScriptHostTest, TooManyResultsOnFailureAreLogged) {
    TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Fail() error('x') end");
    lua_getglobal(L, "Fail");
    // Two results are asked for and the function fails, so they cannot be delivered; the log line
    // names the wanted count and a failure code. Either code is accepted, but the two counts must
    // add up to one line.
    EXPECT_EQ(script.RunFunction(0, 2), LUA_ERRRUN);
    EXPECT_EQ(CountLogged("TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 2)") +
                  CountLogged("TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 1)"),
              1);
}

TEST_F(ScriptHostTest, ScriptCodeIsSharedWhileHeldAndReportsCompileErrors) {
    WriteAsset("shared.lua", "value = 42");
    WriteAsset("bad.lua", "value = ");
    std::shared_ptr<TScriptCode> first = TScriptCode::Get("shared.lua");
    ASSERT_TRUE(first);
    // Compares pointers: while someone holds the code, a second Get returns the same object
    // instead of compiling again.
    EXPECT_EQ(TScriptCode::Get("shared.lua"), first);
    EXPECT_STREQ(first->GetClassName(), "TScriptCode");
    EXPECT_TRUE(first->IsKindOf(&TAsset::ClassId));
    EXPECT_EQ(TScriptCode::FromAsset(first), first);
    EXPECT_GT(first->GetLength(), 0);

    TScriptCode* old = first.get();
    // This drops the last reference held here, so the next Get has to produce an object without
    // help from the test.
    first.reset();
    std::shared_ptr<TScriptCode> again = TScriptCode::Get("shared.lua");
    ASSERT_TRUE(again);
    (void)old;  // compiled anew: the manager only watched the first one

    TString error;
    // A compile error gives a null pointer and fills the caller's string with a message that names
    // the file.
    EXPECT_FALSE(TScriptCode::Get("bad.lua", kDefaultScriptSearchPath, &error));
    EXPECT_NE(std::string(error.CStr()).find("bad.lua"), std::string::npos);
    EXPECT_FALSE(TScriptCode::Get(""));
    // A search path is data, never Lua text: quotes in it change nothing.
    EXPECT_TRUE(TScriptCode::Get("shared.lua", "x' error('run') --?"));

    // The compiled bytes run like the source.
    TScript script;
    // The local copy keeps the bytes alive while their pointer is in use. The length has to come
    // from GetLength, since a compiled chunk can contain zero bytes that would end a C string
    // early.
    const TString bytes = again->GetCode();
    ASSERT_EQ(luaL_loadbuffer(script.GetState(), bytes.CStr(), size_t(again->GetLength()), "shared.lua"), 0);
    EXPECT_EQ(script.RunFunction(0, 0), 0);
    EXPECT_EQ(GlobalNumber(script, "value"), 42);
}

TEST_F(ScriptHostTest, PopOperationsReadAndRemoveTheTop) {
    TScript script;
    lua_State* L = script.GetState();
    struct BoolCase {
        const char* text;
        bool expected;
        const char* logged;
    };
    // Numbers follow C rather than Lua: 0 is false here, although Lua itself treats it as true.
    // Strings and tables read false and log a line; a null in the last column means the log is not
    // checked.
    const BoolCase cases[] = {
        {"return nil", false, nullptr},
        {"return true", true, nullptr},
        {"return false", false, nullptr},
        {"return 0", false, nullptr},
        {"return -2", true, nullptr},
        {"return 'yes'", false, "PopBool used on lua string yes"},
        {"return {}", false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
    };
    for (const BoolCase& c : cases) {
        lua_settop(L, 0);
        luaL_loadbuffer(L, c.text, std::strlen(c.text), "case");
        lua_pcall(L, 0, 1, 0);
        EXPECT_EQ(script.PopBool(), c.expected) << c.text;
        // The value is removed even when its type is refused, so a bad value cannot be left for
        // the next pop.
        EXPECT_EQ(lua_gettop(L), 0) << c.text;
        if (c.logged != nullptr) {
            EXPECT_EQ(CountLogged(c.logged), 1) << c.text;
        }
    }
    // The length, 25, is counted by hand and must change with the text. The nil and the 'x' both
    // read as 0, because PopColor has no fallback colour to take.
    luaL_loadbuffer(L, "return {0.5, 1, nil, 'x'}", 25, "colour");
    lua_pcall(L, 0, 1, 0);
    const TVec4 colour = script.PopColor();
    EXPECT_FLOAT_EQ(colour.r, 0.5f);
    EXPECT_FLOAT_EQ(colour.g, 1.0f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.0f);
    EXPECT_EQ(lua_gettop(L), 0);

    script.SetGlobalString("greeting", "hello");
    lua_getglobal(L, "greeting");
    EXPECT_EQ(script.PopString(), TString("hello"));
    lua_pushnumber(L, 2.5);
    EXPECT_EQ(script.PopNumber(), 2.5);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHostTest, StateHasTheHostGlobals) {
    TScript script;
    lua_State* L = script.GetState();
    // The state leads back to its host object, which is how a plain C function that gets only a
    // lua_State can reach the script.
    EXPECT_EQ(TScript::FromState(L), &script);
    // DumpTable hands its rendering to DebugOut; a test DebugOut keeps it.
    script.DoLuaString(
        "DebugOut('dropped'); function DebugOut(t) dumped = t end;"
        "DumpTable({a = 1, n = {b = true, deep = {c = {d = {e = {f = 1}}}}}})");
    // The first DebugOut call uses the one the host supplies; if it raised an error, the
    // replacement would never be defined and this string would be empty.
    const std::string dumped = GlobalString(script, "dumped").CStr();
    EXPECT_EQ(dumped.rfind("Dump Table: \n", 0), 0u);
    EXPECT_NE(dumped.find("\n  a -> 1\n"), std::string::npos);
    EXPECT_NE(dumped.find("\n  n -> {\n"), std::string::npos);
    EXPECT_NE(dumped.find("\n    b -> true\n"), std::string::npos);
    // Nesting is cut off at a fixed depth: n, deep, c and d are opened, but the contents of e
    // appear as dots, so f is not printed.
    EXPECT_NE(dumped.find("\n          e -> {\n            ...\n          }\n"), std::string::npos) << dumped;
    // The text is built up in a global, which has to be empty again afterwards or the next dump
    // would begin with this one.
    EXPECT_EQ(GlobalString(script, "_accumulated_table_data"), TString(""));
    lua_getglobal(L, "math");
    EXPECT_TRUE(lua_isnil(L, -1));  // only base, string and table
    lua_getglobal(L, "string");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_settop(L, 0);
}

