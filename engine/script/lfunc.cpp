// Prototypes, closures and upvalues.
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"

// Creates and frees closures and prototypes, and manages the upvalues through which closures share
// variables. While a variable is still on the stack, its upvalue is open: it sits in the thread's
// openupval list and v points at the stack slot. luaF_findupval reuses or adds such entries, and
// luaF_close later moves the values into the upvalues themselves and hands them to the collector.
Closure* luaF_newCclosure(lua_State* L, int nelems) {
    Closure* c = static_cast<Closure*>(luaM_malloc(L, sizeCclosure(nelems)));
    luaC_link(L, valtogco(c), LUA_TFUNCTION);
    c->c.isC = 1;
    c->c.nupvalues = static_cast<lu_byte>(nelems);
    c->c.gclist = NULL;
    return c;
}

Closure* luaF_newLclosure(lua_State* L, int nelems, TObject* e) {
    Closure* c = static_cast<Closure*>(luaM_malloc(L, sizeLclosure(nelems)));
    luaC_link(L, valtogco(c), LUA_TFUNCTION);
    c->l.isC = 0;
    c->l.g = *e;
    c->l.nupvalues = static_cast<lu_byte>(nelems);
    c->l.gclist = NULL;
    c->l.p = NULL;
    // Leaves no slot uninitialized before the upvalues are assigned.
    for (int i = 0; i < nelems; i++)
        c->l.upvals[i] = NULL;
    return c;
}

// The list is kept in descending stack order, so the search stops at the first entry below level.
// Returning an existing entry is what makes two closures over one variable see each other's
// writes.
UpVal* luaF_findupval(lua_State* L, StkId level) {
    GCObject** pp = &L->openupval;
    while (*pp != NULL) {
        UpVal* p = gcotouv(*pp);
        if (p->v < level)
            break;
        if (p->v == level)
            return p;
        pp = &p->next;
    }
    UpVal* v = luaM_new(L, UpVal);  // not found: create a new one
    v->tt = LUA_TUPVAL;
    v->marked = 1;  // open upvalues should not be collected
    v->v = level;   // current value lives in the stack
    // With slots 9 and 5 open, a request for slot 7 is linked between them.
    v->next = *pp;  // chain it in the proper position
    *pp = valtogco(v);
    return v;
}

// Closes the upvalues at or above level; the descending order lets it stop at the first lower one.
void luaF_close(lua_State* L, StkId level) {
    while (L->openupval != NULL) {
        UpVal* p = gcotouv(L->openupval);
        if (p->v < level)
            break;
        // The copy must precede the redirection of v, or the stack value would be lost.
        setobj(&p->value, p->v);  // save current value
        p->v = &p->value;         // now current value lives here
        L->openupval = p->next;   // remove from `open' list
        // Only now does it join the collector's list; while open it was reachable through
        // openupval alone.
        luaC_link(L, valtogco(p), LUA_TUPVAL);
    }
}

Proto* luaF_newproto(lua_State* L) {
    Proto* f = luaM_new(L, Proto);
    luaC_link(L, valtogco(f), LUA_TPROTO);
    f->k = NULL;
    f->sizek = 0;
    f->p = NULL;
    f->sizep = 0;
    f->code = NULL;
    f->sizecode = 0;
    f->sizelineinfo = 0;
    f->sizeupvalues = 0;
    f->nups = 0;
    f->upvalues = NULL;
    f->numparams = 0;
    f->is_vararg = 0;
    f->maxstacksize = 0;
    f->lineinfo = NULL;
    f->sizelocvars = 0;
    f->locvars = NULL;
    f->lineDefined = 0;
    f->source = NULL;
    f->gclist = NULL;
    return f;
}

// Each size field must match its array's allocation. Nested prototypes are not freed here, only
// the array of pointers, since each is linked to the collector separately.
void luaF_freeproto(lua_State* L, Proto* f) {
    luaM_freearray(L, f->code, f->sizecode, Instruction);
    luaM_freearray(L, f->p, f->sizep, Proto*);
    luaM_freearray(L, f->k, f->sizek, TObject);
    luaM_freearray(L, f->lineinfo, f->sizelineinfo, int);
    luaM_freearray(L, f->locvars, f->sizelocvars, LocVar);
    luaM_freearray(L, f->upvalues, f->sizeupvalues, TString*);
    luaM_freelem(L, f);
}

void luaF_freeclosure(lua_State* L, Closure* c) {
    // The size is recomputed from nupvalues, so that count must not change after creation.
    size_t size = (c->c.isC) ? sizeCclosure(c->c.nupvalues) : sizeLclosure(c->l.nupvalues);
    luaM_free(L, c, size);
}

// Look for n-th local variable at line `line' in function `func'; null if not found.
const char* luaF_getlocalname(const Proto* f, int local_number, int pc) {
    // Stopping early relies on locvars being ordered by startpc.
    for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
        // The endpc is exclusive. With ranges 0-10, 2-5 and 6-9 at pc 7, local 2 is the third
        // entry, because the second has ended.
        if (pc < f->locvars[i].endpc) {  // is variable active?
            local_number--;
            if (local_number == 0)
                return getstr(f->locvars[i].varname);
        }
    }
    return NULL;  // not found
}
