// The mark-and-sweep collector: roots, weak tables, userdata finalisation, sweeping.
#pragma once
#include "engine/script/lobject.h"

// Marking state handed to the collector mark hook.
struct GCState {
    GCObject* tmark;  // list of marked objects to be traversed
    GCObject* wk;     // list of traversed key-weak tables (to be cleared)
    GCObject* wv;     // list of traversed value-weak tables
    GCObject* wkv;    // list of traversed key-value weak tables
    struct global_State* g;
    lua_State* thread;  // the thread whose stack was just traversed
};

// When set, every allocation check collects (a stress mode for tests; also TW_LUA_GCSTRESS).
extern bool luaC_stressmode;

// After a collection the next waits for at least this many more bytes in use.
constexpr lu_mem luaC_minheadroom = 256 * 1024;

#define luaC_checkGC(L)                                            \
    {                                                              \
        if (G(L)->nblocks >= G(L)->GCthreshold || luaC_stressmode) \
            luaC_collectgarbage(L);                                \
    }

size_t luaC_separateudata(lua_State* L);
void luaC_callGCTM(lua_State* L);
void luaC_sweep(lua_State* L, int all);
void luaC_collectgarbage(lua_State* L);
void luaC_link(lua_State* L, GCObject* o, lu_byte tt);
