// What the auxiliary library asks of the native interface in one look-up where the plain calls
// take several; declared without the value types, which the auxiliary library does not see.
#pragma once
#include "engine/script/lua.h"

// The array size luaL_getn reads first, found without the stack: the field "n" of the table at idx,
// else its entry in the sizes table kept in registry slot sizesref; the first that converts to a
// number of at least 0 (as lua_tonumber converts), -1 when neither does.
int luaA_knownsize(lua_State* L, int idx, int sizesref);
// An append's size update in one look-up: where luaA_knownsize finds a size n (below INT_MAX), that
// slot is set to n + 1 and n answered; else -1, with nothing written.
int luaA_growknownsize(lua_State* L, int idx, int sizesref);
// luaL_setn's cases that write an existing slot, in place: the field "n" of the table at idx when
// it holds a size (as above), else the table's entry in the sizes table when it has one. False,
// with nothing written, when neither applies.
bool luaA_setknownsize(lua_State* L, int idx, int sizesref, int n);
// The count of slots 1, 2, ... of the table at idx up to the first nil (raw reads), the array part
// walked in place.
int luaA_countslots(lua_State* L, int idx);
