// The argument conversions every bound function shares.
#include "engine/script/lua_binding.h"

#include "engine/script/lua_object_wrapper.h"
#include "engine/script/script.h"

TString LuaToString(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    if (text == nullptr)
        return TString();
    return TString(text, int(lua_strlen(L, index)));
}

TLuaTable* LuaToTable(lua_State* L, int index) {
    TScript* script = TScript::FromState(L);
    lua_pushvalue(L, index);
    auto table = std::make_unique<TLuaTable>(L);
    TLuaTable* result = table.get();
    if (script != nullptr)
        script->AddPendingRelease(std::move(table));
    else
        table.reset();  // no script to keep it: nothing may point at it after this call
    return script != nullptr ? result : nullptr;
}

void* LuaToUserData(lua_State* L, int index) {
    if (lua_isnoneornil(L, index))
        return nullptr;
    return lua_touserdata(L, index);
}

void LuaPushString(lua_State* L, const TString& text) { lua_pushlstring(L, text.CStr(), size_t(text.Length())); }

void UnbindLuaFunction(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_pushnil(L);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void UnbindLuaMemberOf(lua_State* L, const char* name, const void* object) {
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
    bool ours = false;
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1) != nullptr) {
        // A bound member keeps {object, member} in its one upvalue, the object first.
        const void* block = lua_touserdata(L, -1);
        ours = block != nullptr && *static_cast<void* const*>(block) == object;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (ours)
        UnbindLuaFunction(L, name);
}
