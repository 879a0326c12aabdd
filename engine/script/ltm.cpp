// Metamethod events and their lookup through own and per-type metatables.
#include "engine/script/ltm.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"

const char* const luaT_typenames[] = {"nil",   "boolean",  "userdata", "number", "string",
                                      "table", "function", "userdata", "thread", "wstring"};

void luaT_init(lua_State* L) {
    static const char* const eventnames[] = {"__index", "__newindex", "__gc",  "__mode",   "__eq",
                                             "__add",   "__sub",      "__mul", "__div",    "__pow",
                                             "__unm",   "__lt",       "__le",  "__concat", "__call"};
    for (int i = 0; i < TM_N; i++) {
        G(L)->tmname[i] = luaS_new(L, eventnames[i]);
        luaS_fix(G(L)->tmname[i]);  // never collect these names
    }
}

// Function to be used with macro "fasttm": optimized for absence of tag methods.
Table* luaT_getmetatable(lua_State* L, const TObject* o) {
    switch (ttype(o)) {
    case LUA_TTABLE: return hvalue(o)->metatable;
    case LUA_TUSERDATA: return uvalue(o)->uv.metatable;
    default: {
        const TObject* slot = &G(L)->mt[ttype(o)];
        return ttistable(slot) ? hvalue(slot) : NULL;
    }
    }
}

const TObject* luaT_gettmbyobj(lua_State* L, const TObject* o, TMS event) {
    switch (ttype(o)) {
    case LUA_TTABLE: return luaH_getstr(hvalue(o)->metatable, G(L)->tmname[event]);
    case LUA_TUSERDATA: return luaH_getstr(uvalue(o)->uv.metatable, G(L)->tmname[event]);
    default: return &G(L)->mt[ttype(o)];  // the type's table handles every event
    }
}
