// Puts a Lua stack back to the height it had when the guard was made, however the scope is left.
#pragma once
#include "engine/script/lua.h"

class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state) : mState(state), mTop(lua_gettop(state)) {}
    ~LuaStackGuard() { lua_settop(mState, mTop); }
    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

    int GetTop() const { return mTop; }

private:
    lua_State* mState;
    int mTop;
};
