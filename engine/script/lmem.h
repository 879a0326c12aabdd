// The one path to memory: every block is made, resized and freed through luaM_realloc.
#pragma once
#include "engine/script/llimits.h"
#include "engine/script/lpool.h"
#include "engine/script/lstate.h"

#define MEMERRMSG "not enough memory"

// Everything but the pool's two common requests.
void* luaM_reallocslow(lua_State* L, void* oldblock, lu_mem oldsize, lu_mem size);

// In line, so that a caller whose sizes are constants (a new closure, upvalue or table header, the
// freeing of one) takes a block from its class's free list, or gives one back, in a few
// instructions with no call.
inline void* luaM_realloc(lua_State* L, void* block, lu_mem oldsize, lu_mem size) {
    global_State* g = G(L);
    if (SmallPool* pool = g->pool) {
        if (oldsize == 0 && block == NULL && size - 1 < lpool::kLargest) {
            const size_t k = (size - 1) / lpool::kGrain;
            if (lpool::FreeBlock* b = pool->free[k]) {
                POOL_UNPOISON(b, (k + 1) * lpool::kGrain);
                pool->free[k] = b->next;
                g->nblocks += size;
                return b;
            }
        } else if (size == 0 && block != NULL && oldsize - 1 < lpool::kLargest) {
            luaM_poolgive(pool, block, oldsize);
            g->nblocks -= oldsize;
            return NULL;
        }
    }
    return luaM_reallocslow(L, block, oldsize, size);
}
void* luaM_growaux(lua_State* L, void* block, int* size, int size_elem, int limit, const char* errormsg);

#define luaM_free(L, b, s) luaM_realloc(L, (b), (s), 0)
#define luaM_freelem(L, b) luaM_realloc(L, (b), sizeof(*(b)), 0)
#define luaM_freearray(L, b, n, t) luaM_realloc(L, (b), cast(lu_mem, n) * cast(lu_mem, sizeof(t)), 0)
#define luaM_malloc(L, t) luaM_realloc(L, NULL, 0, (t))
#define luaM_new(L, t) static_cast<t*>(luaM_malloc(L, sizeof(t)))
#define luaM_newvector(L, n, t) static_cast<t*>(luaM_malloc(L, cast(lu_mem, n) * cast(lu_mem, sizeof(t))))
#define luaM_growvector(L, v, nelems, size, t, limit, e) \
    if (((nelems) + 1) > (size))                         \
    ((v) = static_cast<t*>(luaM_growaux(L, v, &(size), sizeof(t), limit, e)))
#define luaM_reallocvector(L, v, oldn, n, t) \
    ((v) = static_cast<t*>(                  \
         luaM_realloc(L, v, cast(lu_mem, oldn) * cast(lu_mem, sizeof(t)), cast(lu_mem, n) * cast(lu_mem, sizeof(t)))))
