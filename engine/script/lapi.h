// Helpers of the native interface shared with other modules.
#pragma once
#include "engine/script/lobject.h"

void luaA_pushobject(lua_State* L, const TObject* o);
// Moves count array slots of the table at idx from index from to index to (raw, overlaps allowed)
// when both ranges lie in its array part, as the one-by-one raw moves would; false when they do not.
bool luaA_rawmoveslots(lua_State* L, int idx, int from, int to, int count);
// The array slots 1..n of the table at idx (slot k at [k - 1]) when all lie in its array part; null
// when they do not. Valid until the table is next written through anything but these slots.
TObject* luaA_arrayslots(lua_State* L, int idx, int n);
// A narrow string written in place: luaA_checkgc first (what a push does before it allocates),
// then luaA_openstring answers room for len bytes; fill all of them, then luaA_pushopenstring
// pushes the string, with nothing allocated in between.
void luaA_checkgc(lua_State* L);
char* luaA_openstring(lua_State* L, size_t len, TString** block);
void luaA_pushopenstring(lua_State* L, TString* block);
// Calls the function at index f with copies of the values at a and b and answers whether its one
// result is true: lua_pushvalue(f), lua_pushvalue(a - 1), lua_pushvalue(b - 2), lua_call(L, 2, 1),
// lua_toboolean(L, -1) and lua_pop(L, 1) in one (a and b count as before the pushes).
int luaA_callorder(lua_State* L, int f, int a, int b);
