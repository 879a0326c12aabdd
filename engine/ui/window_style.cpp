// Typed reads of a window description with fallback to the default style chain.
#include "engine/ui/window_style.h"

#include "engine/script/lua_binding.h"
#include "engine/script/script_number.h"
#include "engine/script/lua_object_wrapper.h"
#include "engine/script/lua_stack_guard.h"
#include "engine/script/script.h"

// Expects the table to search on top and leaves it there: a hit adds the value above it, a miss
// adds nothing. On the first call a miss goes to gCurrentDefaultStyle, not to the description's
// own "parent"; later calls follow "parent". The recursion ends at a style whose parent is no
// table, so the chain must have an end.
bool TWindowStyle::Lookup(lua_State* state, const TString& name, bool first) {
    // The table to search is on top; a value that is no table reads the globals.
    lua_pushstring(state, name.CStr());
    lua_gettable(state, lua_type(state, -2) == LUA_TTABLE ? -2 : LUA_GLOBALSINDEX);
    // Only nil counts as absent; a stored false or 0 is a hit and stops the search.
    if (lua_type(state, -1) != LUA_TNIL)
        return true;
    lua_pop(state, 1);
    if (first) {
        lua_getglobal(state, "gCurrentDefaultStyle");
    } else if (lua_type(state, -1) == LUA_TTABLE) {
        lua_pushstring(state, "parent");
        lua_gettable(state, -2);
    } else {
        lua_pushnil(state);
    }
    if (lua_type(state, -1) != LUA_TTABLE) {
        lua_pop(state, 1);
        return false;
    }
    if (Lookup(state, name, false)) {
        // Takes the style out from under the value: description, style, value becomes description,
        // value, which is what the level above expects.
        lua_remove(state, -2);
        return true;
    }
    lua_pop(state, 1);
    return false;
}

// Net effect on the stack is one value or nothing. On success the description is removed from
// beneath the value; on failure the old top is restored.
bool TWindowStyle::PushValue(const TString& key) {
    lua_State* state = mTable->GetState();
    const int top = lua_gettop(state);
    mTable->Push();
    if (!Lookup(state, key, true)) {
        lua_settop(state, top);
        return false;
    }
    lua_remove(state, -2);
    return true;
}

// The fallback serves only an absent key. A value that is present but not convertible reads as 0,
// while the string "12" reads as 12.
double TWindowStyle::GetNumber(const TString& key, double fallback) {
    if (!PushValue(key))
        return fallback;
    lua_State* state = mTable->GetState();
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

// Goes through double, which holds every int exactly, so the fallback survives the trip. A number
// no int can hold leaves the fallback in place.
int TWindowStyle::GetInt(const TString& key, int fallback) {
    int value = fallback;
    ScriptNumberToInt(GetNumber(key, fallback), &value, "TWindowStyle::GetInt");
    return value;
}

TString TWindowStyle::GetString(const TString& key, const TString& fallback) {
    if (!PushValue(key))
        return fallback;
    lua_State* state = mTable->GetState();
    TString value = LuaToString(state, -1);
    lua_pop(state, 1);
    return value;
}

TVec4 TWindowStyle::GetColor(const TString& key, const TVec4& fallback) {
    lua_State* state = mTable->GetState();
    // Taken before anything is pushed, so it covers each way out of the method.
    LuaStackGuard guard(state);
    TScript* script = TScript::FromState(state);
    if (!script || !PushValue(key))
        return fallback;
    return script->PopColor();
}

bool TWindowStyle::GetBool(const TString& key, bool fallback) {
    lua_State* state = mTable->GetState();
    LuaStackGuard guard(state);
    TScript* script = TScript::FromState(state);
    if (!script || !PushValue(key))
        return fallback;
    return script->PopBool();
}

// The wrapper is built from the value on top of the stack, with no check here that it is a table.
TLuaTable* TWindowStyle::GetTable(const TString& key) {
    if (!PushValue(key))
        return nullptr;
    return new TLuaTable(mTable->GetState());
}

TLuaFunction* TWindowStyle::GetFunction(const TString& key) {
    if (!PushValue(key))
        return nullptr;
    return new TLuaFunction(mTable->GetState());
}
