// The string table: interning of narrow and wide strings, and userdata blocks.
#pragma once
#include <cstring>
#include "engine/script/lobject.h"
#include "engine/script/lstate.h"

#define luaS_new(L, s) (luaS_newlstr(L, s, strlen(s)))
#define luaS_newliteral(L, s) (luaS_newlstr(L, "" s, (sizeof(s) / sizeof(char)) - 1))
#define luaS_fix(s) ((s)->tsv.marked |= (1 << 4))

void luaS_resize(lua_State* L, int newsize);
Udata* luaS_newudata(lua_State* L, size_t s);
Udata* luaS_newboxed(lua_State* L, void* p);  // a boxed pointer: length word 1
void luaS_freeall(lua_State* L);
TString* luaS_newlstr(lua_State* L, const char* str, size_t l);
TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l);
// Builds a narrow string in place: luaS_reserve answers room for l bytes in a new block, which
// must go to luaS_intern before anything else allocates; that answers the interned string (the
// block itself, or an equal older string after freeing the block). Saves a copy of long texts.
char* luaS_reserve(lua_State* L, size_t l, TString** block);
TString* luaS_intern(lua_State* L, TString* block);
lu_hash luaS_hash(const char* str, size_t l);
lu_hash luaS_whash(const lua_WChar* str, size_t l);
