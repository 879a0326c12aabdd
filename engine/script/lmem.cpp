// The one path to memory: every block is made, resized and freed through luaM_realloc.
#include "engine/script/lmem.h"
#include "engine/script/ldebug.h"
#include "engine/script/ldo.h"
#include "engine/script/lpool.h"
#include "engine/script/lstate.h"

#define MINSIZEARRAY 4

void* luaM_growaux(lua_State* L, void* block, int* size, int size_elems, int limit, const char* errormsg) {
    int newsize = (*size) * 2;
    if (newsize < MINSIZEARRAY)
        newsize = MINSIZEARRAY;            // minimum size
    else if (*size >= limit / 2) {         // cannot double it?
        if (*size < limit - MINSIZEARRAY)  // try something smaller...
            newsize = limit;               // still have at least MINSIZEARRAY free places
        else
            luaG_runerror(L, errormsg);
    }
    void* newblock = luaM_realloc(L, block, cast(lu_mem, *size) * cast(lu_mem, size_elems),
                                  cast(lu_mem, newsize) * cast(lu_mem, size_elems));
    *size = newsize;  // update only when everything else is OK
    return newblock;
}

// Everything but the pool's two common requests, which luaM_realloc takes in line.
void* luaM_reallocslow(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
    global_State* g = G(L);
    if (SmallPool* pool = g->pool) {
        if (oldsize == 0 && block == NULL && size - 1 < lpool::kLargest) {  // a class with none free
            void* result = luaM_poolcut(pool, size);
            if (result == NULL)
                luaD_throw(L, LUA_ERRMEM);
            g->nblocks += size;
            return result;
        }
    }
    if (static_cast<double>(size) >= LUA_MAXBLOCK)
        luaG_runerror(L, "memory allocation error: block too big");
    void* result = g->pool ? luaM_poolrealloc(g->pool, block, oldsize, size)
                           : g->alloc(g->allocud, block, oldsize, size, 0, L->allocflag);
    if (result == NULL && size > 0)
        luaD_throw(L, LUA_ERRMEM);
    g->nblocks += size;
    g->nblocks -= oldsize;
    return result;
}
