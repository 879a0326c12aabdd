// Lua values anchored in the registry under their wrapper's address.
#include "engine/script/lua_object_wrapper.h"

#include "engine/script/lua_stack_guard.h"

// Kept with the main thread: a value may come from a coroutine that ends (and is collected) while
// the wrapper still holds it, such as a command's, and the registry is the same from every thread.
TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state) : mState(lua_mainthread(state)) {
    lua_pushlightuserdata(state, this);
    lua_insert(state, -2);
    lua_settable(state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
    lua_pushlightuserdata(mState, this);
    lua_pushnil(mState);
    lua_settable(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const {
    lua_pushlightuserdata(mState, const_cast<TLuaObjectWrapper*>(this));
    lua_gettable(mState, LUA_REGISTRYINDEX);
}

int TLuaFunction::Call() {
    lua_State* L = GetState();
    Push();
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_getglobal(L, "_ALERT");
    lua_insert(L, -2);
    return lua_pcall(L, 0, 1, lua_gettop(L) - 1);
}

bool TLuaTable::PushIndex(double key) const {
    lua_State* L = GetState();
    Push();
    // Indexing anything else would raise a Lua error inside native code.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushnumber(L, key);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

TString TLuaTable::GetString(double key, const TString& fallback) const {
    LuaStackGuard guard(GetState());
    if (!PushIndex(key))
        return fallback;
    const char* text = lua_tostring(GetState(), -1);
    return text != nullptr ? TString(text, int(lua_strlen(GetState(), -1))) : TString();
}

double TLuaTable::GetNumber(double key, double fallback) const {
    LuaStackGuard guard(GetState());
    if (!PushIndex(key))
        return fallback;
    return lua_tonumber(GetState(), -1);
}

std::unique_ptr<TLuaTable> TLuaTable::GetTable(double key) const {
    LuaStackGuard guard(GetState());
    if (!PushIndex(key) || !lua_istable(GetState(), -1))
        return nullptr;
    return std::make_unique<TLuaTable>(GetState());
}

TVec4 TLuaTable::GetColor(double key, const TVec4& fallback) const {
    std::unique_ptr<TLuaTable> table = GetTable(key);
    if (!table)
        return fallback;
    return TVec4(float(table->GetNumber(1, fallback.r)), float(table->GetNumber(2, fallback.g)),
                 float(table->GetNumber(3, fallback.b)), float(table->GetNumber(4, fallback.a)));
}
