// Opening and closing a state, and making and freeing coroutine threads.
#include "engine/script/lstate.h"
#include <cstdlib>
#include <cstring>
#include "engine/script/ldo.h"
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/llex.h"
#include "engine/script/lmem.h"
#include "engine/script/lpool.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"
#include "engine/script/ltm.h"

void* l_defaultalloc(void* ud, void* block, size_t oldsize, size_t newsize, int reserved, int scratch) {
    UNUSED(ud);
    UNUSED(oldsize);
    UNUSED(reserved);
    UNUSED(scratch);
    if (newsize == 0) {
        free(block);
        return NULL;
    }
    return realloc(block, newsize);
}

namespace {
lua_Allocator gDefaultAlloc = l_defaultalloc;
void* gDefaultAllocUd = NULL;
lua_ThreadHook gThreadCreated = NULL;
lua_ThreadHook gThreadFreed = NULL;

int defaultpanic(lua_State* L) {
    UNUSED(L);
    return 0;
}
}  // namespace

void lua_setdefaultallocator(lua_Allocator f, void* ud) {
    gDefaultAlloc = f ? f : l_defaultalloc;
    gDefaultAllocUd = f ? ud : NULL;
}

lua_Allocator lua_getdefaultallocator(void** ud) {
    if (ud)
        *ud = gDefaultAllocUd;
    return gDefaultAlloc;
}

void lua_setthreadhooks(lua_ThreadHook created, lua_ThreadHook freed) {
    gThreadCreated = created;
    gThreadFreed = freed;
}

void lua_setmarkhook(lua_State* L, lua_MarkHook hook) { G(L)->markhook = hook; }

lua_State* lua_gcstatethread(GCState* st) { return st->thread; }

static void stack_init(lua_State* L1, lua_State* L) {
    L1->stack = luaM_newvector(L, BASIC_STACK_SIZE + EXTRA_STACK, TObject);
    L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
    for (int i = 0; i < L1->stacksize; i++)
        setnilvalue(L1->stack + i);
    L1->top = L1->stack;
    L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
    L1->base_ci = luaM_newvector(L, BASIC_CI_SIZE, CallInfo);
    L1->ci = L1->base_ci;
    L1->size_ci = BASIC_CI_SIZE;
    L1->end_ci = L1->base_ci + L1->size_ci;
    L1->ci->state = CI_C;  // not a Lua function
    L1->ci->savedpc = NULL;
    L1->ci->tailcalls = 0;
    setnilvalue(L1->top++);  // `function' entry for this `ci'
    L1->base = L1->ci->base = L1->top;
    L1->ci->top = L1->top + LUA_MINSTACK;
}

static void freestack(lua_State* L, lua_State* L1) {
    luaM_freearray(L, L1->base_ci, L1->size_ci, CallInfo);
    luaM_freearray(L, L1->stack, L1->stacksize, TObject);
    L1->base_ci = NULL;
    L1->stack = NULL;
    L1->size_ci = 0;
    L1->stacksize = 0;
}

static void preinit_state(lua_State* L) {
    L->stack = NULL;
    L->stacksize = 0;
    L->top = L->base = L->stack_last = NULL;
    L->errorJmp = NULL;
    L->hook = NULL;
    L->hookmask = L->hookinit = 0;
    L->basehookcount = 0;
    L->allowhook = 1;
    L->hookcount = 0;
    L->openupval = NULL;
    L->size_ci = 0;
    L->nCcalls = 0;
    L->base_ci = L->ci = L->end_ci = NULL;
    L->errfunc = 0;
    L->gclist = NULL;
    L->allocflag = 0;
    setnilvalue(gt(L));
}

static Table* newtypetable(lua_State* L) {
    Table* t = luaH_new(L, 0, 0);
    t->metatable = hvalue(defaultmeta(L));
    return t;
}

// Builds everything of a new state that may fail; runs protected.
static void f_luaopen(lua_State* L, void* ud) {
    global_State* tg = static_cast<global_State*>(ud);
    global_State* g = static_cast<global_State*>(luaM_malloc(L, sizeof(global_State)));
    memset(static_cast<void*>(g), 0, sizeof(global_State));
    g->alloc = tg->alloc;
    g->allocud = tg->allocud;
    g->nblocks = sizeof(lua_State) + sizeof(global_State);
    g->panic = defaultpanic;
    g->mainthread = L;
    g->strt.size = 0;
    g->strt.nuse = 0;
    g->strt.hash = NULL;
    setnilvalue(&g->_registry);
    setnilvalue(&g->_defaultmeta);
    for (int i = 0; i < LUA_NUMTAGS; i++)
        setnilvalue(&g->mt[i]);
    setnilvalue(gkey(g->dummynode));
    setnilvalue(gval(g->dummynode));
    g->dummynode->next = NULL;
    luaZ_initbuffer(L, &g->buff);
    L->l_G = g;  // from here on the real global state keeps the accounts
    // The default allocator's blocks come from the state's own pool (the C library's general
    // allocator spends most of an allocation-heavy script's time finding room).
    if (g->alloc == l_defaultalloc && !(g->pool = luaM_newpool()))
        luaD_throw(L, LUA_ERRMEM);
    stack_init(L, L);
    Table* dm = luaH_new(L, 0, 0);
    dm->metatable = dm;
    sethvalue(defaultmeta(L), dm);
    for (int tag = 1; tag < LUA_NUMTAGS; tag++)
        sethvalue(&g->mt[tag], newtypetable(L));
    sethvalue(gt(L), luaH_new(L, 0, 4));        // table of globals
    sethvalue(registry(L), luaH_new(L, 4, 4));  // registry
    luaS_resize(L, MINSTRTABSIZE);              // initial size of string table
    luaT_init(L);
    luaX_init(L);
    g->memerrmsg = luaS_newliteral(L, MEMERRMSG);
    luaS_fix(g->memerrmsg);
    g->GCthreshold = 4 * g->nblocks;
}

static void close_state(lua_State* L) {
    global_State* g = G(L);
    if (L->stack)
        luaF_close(L, L->stack);  // close all upvalues for this thread
    luaC_sweep(L, 1);             // collect all elements
    if (g->strt.hash)
        luaS_freeall(L);
    luaZ_freebuffer(L, &g->buff);
    freestack(L, L);
    luaM_freepool(g->pool);
    lua_Allocator alloc = g->alloc;
    void* ud = g->allocud;
    alloc(ud, g, sizeof(global_State), 0, 0, 0);
    alloc(ud, L, sizeof(lua_State), 0, 0, 0);
}

lua_State* lua_open(void) {
    // A temporary global state keeps the accounts until the real one exists.
    global_State tg;
    memset(static_cast<void*>(&tg), 0, sizeof(tg));
    tg.alloc = gDefaultAlloc;
    tg.allocud = gDefaultAllocUd;
    tg.nblocks = sizeof(lua_State) + sizeof(global_State);
    tg.panic = defaultpanic;
    lua_State tl;
    memset(static_cast<void*>(&tl), 0, sizeof(tl));
    preinit_state(&tl);
    tl.l_G = &tg;
    void* block = tg.alloc(tg.allocud, NULL, 0, sizeof(lua_State), 0, 0);
    if (block == NULL)
        return NULL;
    lua_State* L = static_cast<lua_State*>(block);
    memset(block, 0, sizeof(lua_State));
    L->next = NULL;
    L->tt = LUA_TTHREAD;
    L->marked = 0;
    preinit_state(L);
    L->l_G = &tg;
    if (luaD_rawrunprotected(L, f_luaopen, &tg) != 0) {
        if (G(L) != &tg) {
            close_state(L);  // free what was made
        } else {
            tg.alloc(tg.allocud, L, sizeof(lua_State), 0, 0, 0);
        }
        return NULL;
    }
    return L;
}

static void callallgcTM(lua_State* L, void* ud) {
    UNUSED(ud);
    luaC_callGCTM(L);  // call GC metamethods for all udata
}

void lua_close(lua_State* L) {
    L = G(L)->mainthread;     // only the main thread can be closed
    luaF_close(L, L->stack);  // close all upvalues for this thread
    luaC_separateudata(L);    // separate udata that have GC metamethods
    L->errfunc = 0;           // no error function during GC metamethods
    do {                      // repeat until no more errors
        L->ci = L->base_ci;
        L->base = L->top = L->ci->base;
        L->nCcalls = 0;
    } while (luaD_rawrunprotected(L, callallgcTM, NULL) != 0);
    close_state(L);
}

lua_State* luaE_newthread(lua_State* L) {
    lua_State* L1 = static_cast<lua_State*>(luaM_malloc(L, sizeof(lua_State)));
    preinit_state(L1);
    luaC_link(L, valtogco(L1), LUA_TTHREAD);
    L1->l_G = L->l_G;
    stack_init(L1, L);        // init stack
    setobj2n(gt(L1), gt(L));  // share table of globals
    if (gThreadCreated)
        gThreadCreated(L, L1);
    return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1) {
    if (gThreadFreed)
        gThreadFreed(L, L1);
    if (L1->stack)
        luaF_close(L1, L1->stack);  // close all upvalues for this thread
    freestack(L, L1);
    luaM_freelem(L, L1);
}
