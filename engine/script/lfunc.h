// Prototypes, closures and upvalues.
#pragma once
#include "engine/script/lobject.h"

// A C closure stores whole values and a Lua closure stores pointers. The struct already holds one
// slot, so n upvalues need n - 1 more; three need two extra.
#define sizeCclosure(n) (sizeof(CClosure) + sizeof(TObject) * ((n)-1))
#define sizeLclosure(n) (sizeof(LClosure) + sizeof(TObject*) * ((n)-1))

Proto* luaF_newproto(lua_State* L);
Closure* luaF_newCclosure(lua_State* L, int nelems);
Closure* luaF_newLclosure(lua_State* L, int nelems, TObject* e);
UpVal* luaF_findupval(lua_State* L, StkId level);
void luaF_close(lua_State* L, StkId level);
void luaF_freeproto(lua_State* L, Proto* f);
void luaF_freeclosure(lua_State* L, Closure* c);
const char* luaF_getlocalname(const Proto* func, int local_number, int pc);
