// Metamethod events and their lookup through own and per-type metatables.
#pragma once
#include "engine/script/lobject.h"
#include "engine/script/ltable.h"

// Order matters: the flag byte of a table caches absence for the first events (up to TM_EQ).
enum TMS {
    TM_INDEX,
    TM_NEWINDEX,
    TM_GC,
    TM_MODE,
    TM_EQ,  // last tag method with `fast' access
    TM_ADD,
    TM_SUB,
    TM_MUL,
    TM_DIV,
    TM_POW,
    TM_UNM,
    TM_LT,
    TM_LE,
    TM_CONCAT,
    TM_CALL,
    TM_N  // number of elements in the enum
};

#define gfasttm(g, et, e) (((et)->flags & (1u << (e))) ? NULL : luaT_gettm(et, e, (g)->tmname[e]))
#define fasttm(l, et, e) gfasttm(G(l), et, e)

// Inline: every inherited field or method read asks its metatable for `__index'.
inline const TObject* luaT_gettm(Table* events, TMS event, TString* ename) {
    const TObject* tm = luaH_getstr(events, ename);
    if (ttisnil(tm)) {                                       // no tag method?
        events->flags |= static_cast<lu_byte>(1u << event);  // cache this fact
        return NULL;
    }
    return tm;
}
const TObject* luaT_gettmbyobj(lua_State* L, const TObject* o, TMS event);
// Metatable of any value: its own for tables and full userdata, else its type's slot (null for nil).
Table* luaT_getmetatable(lua_State* L, const TObject* o);
void luaT_init(lua_State* L);

extern const char* const luaT_typenames[];
