// Tables: an array part for keys 1..n and a chained hash part of 2^k nodes.
#pragma once
#include "engine/script/lobject.h"

#define gnode(t, i) (&(t)->node[i])
#define gkey(n) (&(n)->i_key)
#define gval(n) (&(n)->i_val)

const TObject* luaH_getnum(Table* t, int key);
TObject* luaH_setnum(lua_State* L, Table* t, int key);
// Inline: field and method lookups by name are the interpreter's most frequent table access.
inline const TObject* luaH_getstr(Table* t, TString* key) {
    Node* n = gnode(t, lmod(key->tsv.hash, static_cast<lu_hash>(sizenode(t))));
    do {  // check whether `key' is somewhere in the chain
        if (ttisstring(gkey(n)) && gcvalue(gkey(n)) == reinterpret_cast<GCObject*>(key))
            return gval(n);
        n = n->next;
    } while (n);
    return &luaO_nilobject;
}
const TObject* luaH_getwstr(Table* t, TString* key);
TObject* luaH_setstr(lua_State* L, Table* t, TString* key);
// The slot of a string key known to be absent from t (no node holds it, not even a dead one).
TObject* luaH_newstrkey(lua_State* L, Table* t, TString* key);
const TObject* luaH_get(Table* t, const TObject* key);
TObject* luaH_set(lua_State* L, Table* t, const TObject* key);
Table* luaH_new(lua_State* L, int narray, int lnhash);
void luaH_free(lua_State* L, Table* t);
int luaH_next(lua_State* L, Table* t, StkId key);
Node* luaH_mainposition(const Table* t, const TObject* key);

// 1..n when the number is an integral array-index candidate, else -1.
inline int luaH_arrayindex(lua_Number n) {
    if (n >= 1 && n <= static_cast<lua_Number>(1 << 24)) {
        int k = static_cast<int>(n);
        if (static_cast<lua_Number>(k) == n)
            return k;
    }
    return -1;
}
