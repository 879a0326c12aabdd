// The script host's Lua state: error reporting, texts, files, functions and the coroutine body.
#include "engine/script/script.h"

#include "engine/core/log.h"
#include "engine/core/path_map.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lua_binding.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/lualib.h"
#include "engine/script/precompiled_text.h"
#include "engine/script/script_code.h"

#include <cstring>

namespace {

// Nesting is bounded by the indent, which also ends tables that contain themselves: DumpTable
// starts at 2, each level adds 2, so five levels print (2, 4, 6, 8, 10) and the sixth, at 12,
// prints only '...'. The text is gathered in one global, so a second dump cannot run inside the
// first.
const char kDumpTableText[] =
    "function _Internal_DumpEntry(key, value, indent)\n"
    "  local pad = string.rep(' ', indent)\n"
    "  if type(value) == 'table' then\n"
    "    _accumulated_table_data = _accumulated_table_data .. pad .. tostring(key) .. ' -> {\\n'\n"
    "    _Internal_DumpTable(value, indent + 2)\n"
    "    _accumulated_table_data = _accumulated_table_data .. pad .. '}\\n'\n"
    "  else\n"
    "    _accumulated_table_data = _accumulated_table_data .. pad .. tostring(key) .. ' -> ' .. tostring(value) .. "
    "'\\n'\n"
    "  end\n"
    "end\n"
    "function _Internal_DumpTable(t, indent)\n"
    "  if indent > 10 then\n"
    "    _accumulated_table_data = _accumulated_table_data .. string.rep(' ', indent) .. '...\\n'\n"
    "    return\n"
    "  end\n"
    "  table.foreach(t, function(key, value) _Internal_DumpEntry(key, value, indent) end)\n"
    "end\n"
    "function DumpTable(t)\n"
    "  _accumulated_table_data = ''\n"
    "  _Internal_DumpTable(t, 2)\n"
    "  DebugOut('Dump Table: \\n' .. _accumulated_table_data)\n"
    "  _accumulated_table_data = ''\n"
    "end\n";

// The returned closure holds f and its arguments in `arg`. It passes exactly six, nil for those
// not given, so a seventh argument would not reach f.
const char kGetClosureText[] =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], arg[5], arg[6] ); end; "
    "end";

// The registry key that keeps a deferred closure alive while it is handed over.
char gDeferredClosureKey;

// Debug output has no sink.
void DebugOut(TString text) { (void)text; }

}  // namespace

// Serves both as the global _ALERT and as the handler of protected calls. It returns no value, so
// a call that failed through it leaves nil as its error value, and ReportTextError then does not
// report the same error twice.
int TScript::Alert(lua_State* L) {
    const TString message = LuaToString(L, 1);
    LogPrintf("Lua error: %s", message.CStr());
    // Null is possible here: InitState registers _ALERT before it sets _SCRIPT.
    if (TScript* script = FromState(L))
        script->mLastError = message;
    return 0;
}

// A state passed in is owned from here on: InitState sets its globals in it, and the destructor
// closes it just like one opened here.
TScript::TScript(lua_State* state) : mState(state != nullptr ? state : lua_open()) {
    Cancel();
    InitState();
}

// The wrappers must go while the state is open. Left to the member's own destruction, they would
// outlive lua_close.
TScript::~TScript() {
    ReleasePending();
    lua_close(mState);
}

void TScript::InitState() {
    LuaStackGuard guard(mState);
    luaopen_base(mState);
    luaopen_string(mState);
    luaopen_table(mState);
    // Drops whatever the library openers left on the stack.
    lua_settop(mState, guard.GetTop());
    lua_register(mState, "_ALERT", Alert);
    BindLuaFunction(mState, "DebugOut", DebugOut);
    // Every state runs it: compiled once for all of them.
    static const TPrecompiledText dumpTable(kDumpTableText, "DumpTable");
    if (dumpTable.Load(mState) == 0)
        lua_pcall(mState, 0, 0, 0);
    // Pushed as a TScript pointer and cast back to the same type in FromState; both sides must
    // keep using that one type.
    lua_pushlightuserdata(mState, this);
    lua_setglobal(mState, "_SCRIPT");
}

TScript* TScript::FromState(lua_State* L) {
    LuaStackGuard guard(L);
    lua_getglobal(L, "_SCRIPT");
    return lua_islightuserdata(L, -1) ? static_cast<TScript*>(lua_touserdata(L, -1)) : nullptr;
}

void TScript::ReleasePending() {
    // Moved out first: a destructor never sees a half-emptied list.
    std::vector<std::unique_ptr<TLuaObjectWrapper>> pending;
    // The old list dies with the local at the end of the function. An object added by one of those
    // destructors lands in the member and waits for the next release.
    pending.swap(mPendingRelease);
}

void TScript::AddPendingRelease(std::unique_ptr<TLuaObjectWrapper> object) {
    mPendingRelease.push_back(std::move(object));
}

// Expects an absolute index. What stood at `index` and above moves up by one, so the handler ends
// directly below the function it guards.
int TScript::InsertErrorHandler(int index) {
    lua_getglobal(mState, "_ALERT");
    lua_insert(mState, index);
    return index;
}

// The text itself is also the chunk name. Lengths below zero or beyond the text mean the whole
// text. One result is asked for so that a text returning a function can start it as the coroutine
// body.
void TScript::DoLuaString(const TString& text, int length) {
    LuaStackGuard guard(mState);
    const size_t size = length < 0 || length > text.Length() ? size_t(text.Length()) : size_t(length);
    const char* phase = "parsing";
    if (luaL_loadbuffer(mState, text.CStr(), size, text.CStr()) == 0) {
        if (RunFunction(0, 1) == 0)
            return;
        phase = "running";
    }
    ReportTextError(phase, text);
}

// The answer tells whether the global was a function, not whether the call succeeded: a failing
// call is reported and still gives true. With no results kept, this way never starts a coroutine
// body.
bool TScript::CallGlobal(const char* name, double argument) {
    LuaStackGuard guard(mState);
    lua_getglobal(mState, name);
    if (!lua_isfunction(mState, -1))
        return false;
    lua_pushnumber(mState, argument);
    // No results kept: the text's chunk returns none either.
    if (RunFunction(1, 0) != 0)
        ReportTextError("running", TString::Format("%s(%f);", name, argument));
    return true;
}

void TScript::ReportTextError(const char* phase, const TString& text) {
    // Only a string or number is a message worth showing. After a run that failed through Alert
    // the top is nil, and Alert has already logged the error.
    const int type = lua_type(mState, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return;
    const TString message = TString::Format("Lua Error: %s\n\twhen %s", LuaToString(mState, -1).CStr(), phase);
    LogPrintf("DoLuaString %s %s", message.CStr(), text.CStr());
    lua_getglobal(mState, "LuaErrorMessage");
    if (lua_isnil(mState, -1))
        return;
    // Protected: an error in the game's reporter must not unwind into the host.
    const int handler = InsertErrorHandler(lua_gettop(mState));
    LuaPushString(mState, message);
    lua_pcall(mState, 1, 0, handler);
}

bool TScript::DoLuaFile(const TString& name) {
    LuaStackGuard guard(mState);
    if (name.IsEmpty() || !FileExists(name))
        return false;
    TString errorText;
    const std::shared_ptr<TScriptCode> code = TScriptCode::Get(name, kDefaultScriptSearchPath, &errorText);
    int status = LUA_ERRFILE;
    if (code) {
        // The copy must stay alive through the load, since CStr points into it. The size comes
        // from GetLength because a compiled chunk holds zeros.
        const TString bytes = code->GetCode();
        status = luaL_loadbuffer(mState, bytes.CStr(), size_t(code->GetLength()), name.CStr());
    }
    if (status != 0) {
        // Three sources in order: the message of TScriptCode::Get, written in its own state; the
        // loader's message on this stack when code was found but would not load; else an empty
        // text.
        const TString message = !errorText.IsEmpty() ? errorText : code ? LuaToString(mState, -1) : TString();
        lua_getglobal(mState, "_ALERT");
        LuaPushString(mState, message);
        lua_pcall(mState, 1, 0, 0);
        return false;
    }
    const int result = RunFunction(0, 1);
    if (result != 0) {
        LogPrintf("Failed to run script %s: %d", name.CStr(), result);
        return false;
    }
    return true;
}

// Two ways through. While the body waits and at most one result is wanted, function and arguments
// are packed into a closure and offered to DeferCall. If that declines, or nothing waits, the call
// runs here at once. In both, the function and its arguments are consumed, and a failure leaves
// the error value on top.
int TScript::RunFunction(int nargs, int nresults) {
    ReleasePending();
    if (IsSuspended() && nresults <= 1) {
        // Wrapped in a closure of no arguments so that a waiting script can run it inside its
        // own coroutine.
        const int handler = InsertErrorHandler(lua_gettop(mState) - nargs);
        // The helper is made on first need, and a GetClosure the scripts already define is used as
        // it is.
        lua_getglobal(mState, "GetClosure");
        if (lua_isnil(mState, -1)) {
            lua_pop(mState, 1);
            if (luaL_loadbuffer(mState, kGetClosureText, sizeof kGetClosureText - 1, "GetClosure") == 0)
                lua_pcall(mState, 0, 0, handler);
            else
                lua_pop(mState, 1);
            lua_getglobal(mState, "GetClosure");
        }
        // Puts GetClosure below the function. With two arguments the stack is handler, f, a, b,
        // GetClosure, and index -4 is f's place, giving handler, GetClosure, f, a, b: a call with
        // nargs + 1 = 3 arguments.
        lua_insert(mState, -(nargs + 2));
        const int status = lua_pcall(mState, nargs + 1, 1, handler);
        lua_remove(mState, handler);
        if (status != 0)
            return status;
        lua_pushlightuserdata(mState, &gDeferredClosureKey);
        lua_pushvalue(mState, -2);
        lua_settable(mState, LUA_REGISTRYINDEX);
        // DeferCall consumes this copy. The original stays below, to be run directly if the offer
        // is declined.
        lua_pushvalue(mState, -1);
        const bool handedOver = DeferCall();
        lua_pushlightuserdata(mState, &gDeferredClosureKey);
        lua_pushnil(mState);
        lua_settable(mState, LUA_REGISTRYINDEX);
        // A deferred call reports 0 and leaves no result on the stack, even when one was asked
        // for.
        if (handedOver) {
            lua_pop(mState, 1);
            return 0;
        }
        // The closure now stands in for the function and carries the arguments itself.
        nargs = 0;
    }
    // With the function at 3 and two arguments at 4 and 5, the top is 5 and the handler goes to 5
    // - 2 = 3, pushing the function to 4.
    const int handler = InsertErrorHandler(lua_gettop(mState) - nargs);
    const int status = lua_pcall(mState, nargs, nresults, handler);
    lua_remove(mState, handler);
    if (status != 0) {
        if (nresults > 1)
            LogPrintf("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", nresults, status);
        return status;
    }
    // Not while suspended: lua_resume would then continue the waiting body instead of starting
    // this function.
    if (!IsSuspended() && nresults == 1 && lua_isfunction(mState, -1)) {
        // Scheduling is what brings later Animate calls. The first stretch of the body runs right
        // here; if it fails, that goes to mLastError, while the returned status speaks only for
        // the call itself.
        if (!IsScheduled())
            Schedule(0, true, true, false);
        if (lua_resume(mState, 0) != 0) {
            mLastError = LuaToString(mState, -1);
            LogPrintf("lua_resume error: %s", mLastError.CStr());
        }
    }
    return 0;
}

// The nargs values on top become the results of the yield that is waiting. Status 0 covers both
// another yield and a normal end, so callers ask IsSuspended to tell them apart.
int TScript::Resume(int nargs) {
    ReleasePending();
    const int status = lua_resume(mState, nargs);
    if (status != 0) {
        mLastError = LuaToString(mState, -1);
        LogPrintf("lua_resume ERROR: %s", mLastError.CStr());
        lua_pop(mState, 1);
    }
    return status;
}

bool TScript::IsSuspended() const { return lua_issuspended(mState) != 0; }

// The task cancels itself in three cases: nothing was waiting, the resume failed, or the body ran
// to its end. The second IsSuspended check catches the last one.
bool TScript::Animate() {
    // Only a waiting body is resumed: resuming a state that is not suspended would call
    // whatever lies on top of its stack.
    if (!IsSuspended() || Resume(0) != 0 || !IsSuspended())
        Cancel();
    return true;
}

// An override must also remove the closure from the stack, and return true only if it took the
// call over; on false RunFunction runs it at once.
bool TScript::DeferCall() {
    lua_pop(mState, 1);
    return false;
}

double TScript::PopNumber() {
    const double value = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return value;
}

TString TScript::PopString() {
    const TString value = LuaToString(mState, -1);
    lua_pop(mState, 1);
    return value;
}

// Components come from indices 1 to 4; a missing or non-numeric one reads as 0. A value that is no
// table gives four zeros and is removed all the same.
TVec4 TScript::PopColor() {
    float parts[4] = {0, 0, 0, 0};
    if (lua_istable(mState, -1)) {
        for (int i = 0; i < 4; i++) {
            lua_rawgeti(mState, -1, i + 1);
            parts[i] = float(lua_tonumber(mState, -1));
            lua_pop(mState, 1);
        }
    }
    lua_pop(mState, 1);
    return TVec4(parts[0], parts[1], parts[2], parts[3]);
}

// Differs from Lua's own truth test: the number 0 is false here, and a string is logged and counts
// as false.
bool TScript::PopBool() {
    bool value = false;
    switch (lua_type(mState, -1)) {
    case LUA_TNIL: break;
    case LUA_TBOOLEAN: value = lua_toboolean(mState, -1) != 0; break;
    case LUA_TNUMBER: value = lua_tonumber(mState, -1) != 0; break;
    case LUA_TSTRING: LogPrintf("PopBool used on lua string %s", LuaToString(mState, -1).CStr()); break;
    default:
        LogPrintf("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", lua_type(mState, -1));
        break;
    }
    lua_pop(mState, 1);
    return value;
}

void TScript::SetGlobalString(const TString& name, const TString& value) {
    lua_pushstring(mState, name.CStr());
    LuaPushString(mState, value);
    lua_settable(mState, LUA_GLOBALSINDEX);
}
