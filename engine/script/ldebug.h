// Run-time error messages with positions and variable names, the debug interface, code checking.
#pragma once
#include "engine/script/lstate.h"

// Declares the run-time error raisers, which never return to their caller, and helpers for finding
// the current position. A saved pc points one past the running instruction, so pcRel subtracts
// one: a pc of code + 5 gives index 4.
#define pcRel(pc, p) (static_cast<int>((pc) - (p)->code) - 1)
// Yields 0 when the prototype carries no line table.
#define getfuncline(f, pc) (((f)->lineinfo) ? (f)->lineinfo[pc] : 0)
#define resethookcount(L) (L->hookcount = L->basehookcount)

[[noreturn]] void luaG_typeerror(lua_State* L, const TObject* o, const char* opname);
[[noreturn]] void luaG_concaterror(lua_State* L, StkId p1, StkId p2);
[[noreturn]] void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2);
[[noreturn]] void luaG_biterror(lua_State* L, const TObject* p1, const TObject* p2);
[[noreturn]] void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2);
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);
[[noreturn]] void luaG_errormsg(lua_State* L);
int luaG_checkcode(const Proto* pt);
int luaG_currentline(CallInfo* ci);
