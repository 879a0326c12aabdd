// Argument reads and result pushes for the libraries' most called functions, inline: the common
// case (an argument already of the wanted type, a result within the slots the call reserved)
// reads and writes the stack directly; every other case goes through the checked calls, which
// convert the value or raise the same error as before.
#pragma once
#include "engine/script/lauxlib.h"
#include "engine/script/lgc.h"
#include "engine/script/llimits.h"
#include "engine/script/lobject.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"

// An append to the table at t whose size is kept (a field "n" or an entry in the sizes table): the
// size n is raised to n + 1 and n answered. -1, with nothing changed, for a table without one.
int luaL_growsize(lua_State* L, int t);

// Argument narg (counted from 1) of the running native function; null past the last one.
inline const TObject* luaLF_arg(lua_State* L, int narg) {
    const TObject* o = L->base + (narg - 1);
    return o < L->top ? o : nullptr;
}

inline lua_Number luaLF_checknumber(lua_State* L, int narg) {
    const TObject* o = luaLF_arg(L, narg);
    if (o != nullptr && ttisnumber(o)) [[likely]]
        return nvalue(o);
    return luaL_checknumber(L, narg);
}

inline int luaLF_checkint(lua_State* L, int narg) {
    const TObject* o = luaLF_arg(L, narg);
    if (o != nullptr && ttisnumber(o)) [[likely]]
        return luaO_toint(nvalue(o));
    return luaL_checkint(L, narg);
}

inline long luaLF_checklong(lua_State* L, int narg) {
    const TObject* o = luaLF_arg(L, narg);
    if (o != nullptr && ttisnumber(o)) [[likely]]
        return luaO_tolong(nvalue(o));
    return luaL_checklong(L, narg);
}

inline long luaLF_optlong(lua_State* L, int narg, long def) {
    const TObject* o = luaLF_arg(L, narg);
    if (o == nullptr || ttisnil(o))
        return def;
    if (ttisnumber(o)) [[likely]]
        return luaO_tolong(nvalue(o));
    return luaL_checklong(L, narg);
}

inline const char* luaLF_checklstring(lua_State* L, int narg, size_t* len) {
    const TObject* o = luaLF_arg(L, narg);
    if (o != nullptr && ttisstring(o)) [[likely]] {
        *len = tsvalue(o)->tsv.len;
        return svalue(o);
    }
    return luaL_checklstring(L, narg, len);
}

// A native function has LUA_MINSTACK slots below its frame's top; past them the checked push grows
// the stack.
inline void luaLF_pushnumber(lua_State* L, lua_Number n) {
    if (L->top < L->ci->top) [[likely]] {
        setnvalue(L->top, n);
        L->top++;
        return;
    }
    lua_pushnumber(L, n);
}

inline void luaLF_pushlstring(lua_State* L, const char* s, size_t len) {
    if (L->top < L->ci->top) [[likely]] {
        luaC_checkGC(L);
        TString* ts = luaS_newlstr(L, s, len);
        setsvalue2s(L->top, ts);
        L->top++;
        return;
    }
    lua_pushlstring(L, s, len);
}
