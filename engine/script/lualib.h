// Standard libraries of the script interpreter; a host opens the ones its states need.
#pragma once
#include "engine/script/lua.h"

#define LUA_COLIBNAME "coroutine"
#define LUA_TABLIBNAME "table"
#define LUA_STRLIBNAME "string"
#define LUA_MATHLIBNAME "math"

// Base functions, the coroutine library, _LOADED and the per-type metatables in the registry.
int luaopen_base(lua_State* L);
int luaopen_table(lua_State* L);
// The string library, which also becomes the metatable of strings; includes pack and unpack.
int luaopen_string(lua_State* L);
// string.pack and string.unpack alone (opened by luaopen_string).
int luaopen_pack(lua_State* L);
// The math library and the global __pow.
int luaopen_math(lua_State* L);
