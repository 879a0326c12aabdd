// The register virtual machine (lvm.cpp) and the value operations it falls back to (lvm_values.cpp).
#pragma once
#include "engine/script/ldo.h"
#include "engine/script/lobject.h"
#include "engine/script/ltm.h"

// limit for table tag-method chains (to avoid loops)
#define MAXTAGLOOP 100

#define tostring(L, o) ((ttype(o) == LUA_TSTRING) || (luaV_tostring(L, o)))
#define tonumber(o, n) (ttype(o) == LUA_TNUMBER || (((o) = luaV_tonumber(o, n)) != NULL))
#define equalobj(L, o1, o2) (ttype(o1) == ttype(o2) && luaV_equalval(L, o1, o2))

int luaV_lessthan(lua_State* L, const TObject* l, const TObject* r);
int luaV_lessequal(lua_State* L, const TObject* l, const TObject* r);
int luaV_equalval(lua_State* L, const TObject* t1, const TObject* t2);
const TObject* luaV_tonumber(const TObject* obj, TObject* n);
int luaV_tostring(lua_State* L, StkId obj);
int luaV_towstring(lua_State* L, StkId obj);
// Reads t[key] with metamethods into val (a stack slot).
void luaV_gettable(lua_State* L, const TObject* t, TObject* key, StkId val);
void luaV_settable(lua_State* L, const TObject* t, TObject* key, StkId val);
StkId luaV_execute(lua_State* L);
void luaV_concat(lua_State* L, int total, int last);
// Calls f(p1, p2) and stores its one result in res (a stack slot).
void luaV_callTMres(lua_State* L, StkId res, const TObject* f, const TObject* p1, const TObject* p2);
// Calls the binary tag method of p1 or p2 for event; 0 when neither has one.
int luaV_callbinTM(lua_State* L, const TObject* p1, const TObject* p2, StkId res, TMS event);
