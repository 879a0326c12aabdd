// The mark-and-sweep collector: roots, weak tables, userdata finalisation, sweeping.
#include "engine/script/lgc.h"
#include <cstdlib>
#include <cstring>
#include "engine/script/ldebug.h"
#include "engine/script/ldo.h"
#include "engine/script/lfunc.h"
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"
#include "engine/script/ltm.h"

// TW_LUA_GCSTRESS in the environment switches it on for a whole run (tests under sanitizers).
bool luaC_stressmode = std::getenv("TW_LUA_GCSTRESS") != nullptr;

#define setbit(x, b) ((x) |= (1 << (b)))
#define resetbit(x, b) ((x) &= static_cast<lu_byte>(~(1 << (b))))
#define testbit(x, b) ((x) & (1 << (b)))

#define unmark(x) resetbit((x)->gch.marked, 0)
#define ismarked(x) ((x)->gch.marked & ((1 << 4) | 1))

#define stringmark(s) setbit((s)->tsv.marked, 0)

#define isfinalized(u) (!testbit((u)->uv.marked, 1))
#define markfinalized(u) resetbit((u)->uv.marked, 1)

#define KEYWEAKBIT 1
#define VALUEWEAKBIT 2
#define KEYWEAK (1 << KEYWEAKBIT)
#define VALUEWEAK (1 << VALUEWEAKBIT)

static void reallymarkobject(GCState* st, GCObject* o);

#define markobject(st, o)                              \
    {                                                  \
        if (iscollectable(o) && !ismarked(gcvalue(o))) \
            reallymarkobject(st, gcvalue(o));          \
    }
#define condmarkobject(st, o, c)                              \
    {                                                         \
        if (iscollectable(o) && !ismarked(gcvalue(o)) && (c)) \
            reallymarkobject(st, gcvalue(o));                 \
    }
#define markvalue(st, t)                           \
    {                                              \
        if ((t) != NULL && !ismarked(valtogco(t))) \
            reallymarkobject(st, valtogco(t));     \
    }

static void reallymarkobject(GCState* st, GCObject* o) {
    setbit(o->gch.marked, 0);  // mark object
    switch (o->gch.tt) {
    case LUA_TUSERDATA: markvalue(st, gcotou(o)->uv.metatable); break;
    case LUA_TFUNCTION:
        gcotocl(o)->c.gclist = st->tmark;
        st->tmark = o;
        break;
    case LUA_TTABLE:
        gcotoh(o)->gclist = st->tmark;
        st->tmark = o;
        break;
    case LUA_TTHREAD:
        gcototh(o)->gclist = st->tmark;
        st->tmark = o;
        break;
    case LUA_TPROTO:
        gcotop(o)->gclist = st->tmark;
        st->tmark = o;
        break;
    default: break;  // strings and wide strings have nothing inside
    }
}

static void marktmu(GCState* st) {
    for (GCObject* u = st->g->tmudata; u; u = u->gch.next) {
        unmark(u);  // may be marked, if left from previous GC
        reallymarkobject(st, u);
    }
}

// move `dead' udata that need finalization to list `tmudata'
size_t luaC_separateudata(lua_State* L) {
    size_t deadmem = 0;
    GCObject** p = &G(L)->rootudata;
    GCObject* curr;
    GCObject* collected = NULL;  // to collect udata with gc event
    GCObject** lastcollected = &collected;
    while ((curr = *p) != NULL) {
        if (ismarked(curr) || isfinalized(gcotou(curr))) {
            p = &curr->gch.next;  // don't bother with them
        } else if (gcotou(curr)->uv.metatable == NULL || fasttm(L, gcotou(curr)->uv.metatable, TM_GC) == NULL) {
            markfinalized(gcotou(curr));  // don't need finalization
            p = &curr->gch.next;
        } else {  // must call its gc method
            deadmem += sizeudata(gcotou(curr));
            *p = curr->gch.next;
            curr->gch.next = NULL;  // link `curr' at the end of `collected' list
            *lastcollected = curr;
            lastcollected = &curr->gch.next;
        }
    }
    // insert collected udata with gc event into `tmudata' list
    *lastcollected = G(L)->tmudata;
    G(L)->tmudata = collected;
    return deadmem;
}

static void removekey(Node* n) {
    setnilvalue(gval(n));  // remove corresponding value ...
    if (iscollectable(gkey(n)))
        setttype(gkey(n), LUA_TNONE);  // dead key; remove it
}

static void traversetable(GCState* st, Table* h) {
    int weakkey = 0;
    int weakvalue = 0;
    markvalue(st, h->metatable);
    const TObject* mode = h->metatable ? gfasttm(st->g, h->metatable, TM_MODE) : NULL;
    if (mode && ttisstring(mode)) {  // is there a weak mode?
        weakkey = (strchr(svalue(mode), 'k') != NULL);
        weakvalue = (strchr(svalue(mode), 'v') != NULL);
        if (weakkey || weakvalue) {                                     // is really weak?
            h->marked &= static_cast<lu_byte>(~(KEYWEAK | VALUEWEAK));  // clear bits
            h->marked |= static_cast<lu_byte>((weakkey << KEYWEAKBIT) | (weakvalue << VALUEWEAKBIT));
            GCObject** weaklist = (weakkey && weakvalue) ? &st->wkv : (weakkey) ? &st->wk : &st->wv;
            h->gclist = *weaklist;    // must be cleared after GC, ...
            *weaklist = valtogco(h);  // ... so put in the appropriate list
        }
    }
    if (!weakvalue) {  // a big array is mostly numbers or strings already marked: a tight walk
        for (const TObject *o = h->array, *end = o + h->sizearray; o < end; o++) {
            if (iscollectable(o)) {
                GCObject* v = gcvalue(o);
                if (!ismarked(v))
                    reallymarkobject(st, v);
            }
        }
    }
    int i = sizenode(h);
    while (i--) {
        Node* n = gnode(h, i);
        if (!ttisnil(gval(n))) {
            condmarkobject(st, gkey(n), !weakkey);
            condmarkobject(st, gval(n), !weakvalue);
        }
    }
}

static void traverseproto(GCState* st, Proto* f) {
    if (f->source)
        stringmark(f->source);
    for (int i = 0; i < f->sizek; i++) {  // mark literal strings, narrow and wide
        if (ttisstring(f->k + i) || ttiswstring(f->k + i))
            stringmark(tsvalue(f->k + i));
    }
    for (int i = 0; i < f->sizeupvalues; i++)  // mark upvalue names
        if (f->upvalues[i])
            stringmark(f->upvalues[i]);
    for (int i = 0; i < f->sizep; i++)  // mark nested protos
        markvalue(st, f->p[i]);
    for (int i = 0; i < f->sizelocvars; i++)  // mark local-variable names
        if (f->locvars[i].varname)
            stringmark(f->locvars[i].varname);
}

static void traverseclosure(GCState* st, Closure* cl) {
    if (cl->c.isC) {
        for (int i = 0; i < cl->c.nupvalues; i++)
            markobject(st, &cl->c.upvalue[i]);
    } else {
        markobject(st, &cl->l.g);
        markvalue(st, cl->l.p);
        for (int i = 0; i < cl->l.nupvalues; i++) {  // mark its upvalues
            UpVal* u = cl->l.upvals[i];
            if (u == NULL)
                continue;
            if (u->v != &u->value) {
                markobject(st, u->v);  // open: the value may live on an unreachable stack
            } else if (!u->marked) {
                markobject(st, &u->value);
                u->marked = 1;
            }
        }
    }
}

static void traversestack(GCState* st, lua_State* L1) {
    markobject(st, gt(L1));
    if (L1->stack == NULL)
        return;  // still being made
    StkId lim = L1->top;
    for (CallInfo* ci = L1->base_ci; ci <= L1->ci; ci++) {
        if (lim < ci->top)
            lim = ci->top;
    }
    StkId o;
    for (o = L1->stack; o < L1->top; o++)
        markobject(st, o);
    for (; o <= lim && o < L1->stack + L1->stacksize; o++)
        setnilvalue(o);
    if (st->g->markhook) {
        st->thread = L1;
        st->g->markhook(st);
    }
}

static void propagatemarks(GCState* st) {
    while (st->tmark) {  // traverse marked objects
        switch (st->tmark->gch.tt) {
        case LUA_TTABLE: {
            Table* h = gcotoh(st->tmark);
            st->tmark = h->gclist;
            traversetable(st, h);
            break;
        }
        case LUA_TFUNCTION: {
            Closure* cl = gcotocl(st->tmark);
            st->tmark = cl->c.gclist;
            traverseclosure(st, cl);
            break;
        }
        case LUA_TTHREAD: {
            lua_State* th = gcototh(st->tmark);
            st->tmark = th->gclist;
            traversestack(st, th);
            break;
        }
        case LUA_TPROTO: {
            Proto* p = gcotop(st->tmark);
            st->tmark = p->gclist;
            traverseproto(st, p);
            break;
        }
        default: st->tmark = NULL; break;
        }
    }
}

static int valismarked(const TObject* o) {
    if (ttisstring(o) || ttiswstring(o))
        stringmark(tsvalue(o));  // strings are `values', so are never weak
    return !iscollectable(o) || testbit(o->value.gc->gch.marked, 0);
}

// clear collected keys from weaktables
static void cleartablekeys(GCObject* l) {
    while (l) {
        Table* h = gcotoh(l);
        int i = sizenode(h);
        while (i--) {
            Node* n = gnode(h, i);
            if (!valismarked(gkey(n)))
                removekey(n);  // key was collected? remove entry
        }
        l = h->gclist;
    }
}

// clear collected values from weaktables
static void cleartablevalues(GCObject* l) {
    while (l) {
        Table* h = gcotoh(l);
        int i = h->sizearray;
        while (i--) {
            TObject* o = &h->array[i];
            if (!valismarked(o))
                setnilvalue(o);  // value was collected? remove value
        }
        i = sizenode(h);
        while (i--) {
            Node* n = gnode(h, i);
            if (!valismarked(gval(n)))
                removekey(n);  // value was collected? remove entry
        }
        l = h->gclist;
    }
}

static void freeobj(lua_State* L, GCObject* o) {
    switch (o->gch.tt) {
    case LUA_TPROTO: luaF_freeproto(L, gcotop(o)); break;
    case LUA_TFUNCTION: luaF_freeclosure(L, gcotocl(o)); break;
    case LUA_TUPVAL: luaM_freelem(L, gcotouv(o)); break;
    case LUA_TTABLE: luaH_free(L, gcotoh(o)); break;
    case LUA_TTHREAD: luaE_freethread(L, gcototh(o)); break;
    case LUA_TSTRING: luaM_free(L, o, sizestring(gcotots(o)->tsv.len)); break;
    case LUA_TWSTRING: luaM_free(L, o, sizewstring(gcotots(o)->tsv.len)); break;
    case LUA_TUSERDATA: luaM_free(L, o, sizeudata(gcotou(o))); break;
    default: break;
    }
}

static int sweeplist(lua_State* L, GCObject** p, int limit) {
    GCObject* curr;
    int count = 0;  // number of collected items
    while ((curr = *p) != NULL) {
        if ((curr->gch.marked & ~(KEYWEAK | VALUEWEAK)) > limit) {
            unmark(curr);
            p = &curr->gch.next;
        } else {
            count++;
            *p = curr->gch.next;
            freeobj(L, curr);
        }
    }
    return count;
}

static void sweepstrings(lua_State* L, int all) {
    for (int i = 0; i < G(L)->strt.size; i++)  // for each list
        G(L)->strt.nuse -= static_cast<lu_int32>(sweeplist(L, &G(L)->strt.hash[i], all));
}

static void checkSizes(lua_State* L, size_t deadmem) {
    // check size of string hash
    if (G(L)->strt.nuse < static_cast<lu_int32>(G(L)->strt.size / 4) && G(L)->strt.size > MINSTRTABSIZE * 2)
        luaS_resize(L, G(L)->strt.size / 2);  // table is too big
    // check size of buffer
    if (luaZ_sizebuffer(&G(L)->buff) > LUA_MINBUFFER * 2) {  // buffer too big?
        size_t newsize = luaZ_sizebuffer(&G(L)->buff) / 2;
        luaZ_resizebuffer(L, &G(L)->buff, newsize);
    }
    // The next collection when what is in use has doubled, but never sooner than luaC_minheadroom more:
    // a script with little in use that makes many short-lived objects otherwise pays a whole collection,
    // with its fixed cost of marking the libraries and sweeping the string table, every few KiB.
    const lu_mem inuse = G(L)->nblocks;
    const lu_mem doubled = 2 * inuse - deadmem;
    G(L)->GCthreshold = doubled < inuse + luaC_minheadroom ? inuse + luaC_minheadroom : doubled;
}

static void do1gcTM(lua_State* L, Udata* udata) {
    const TObject* tm = fasttm(L, udata->uv.metatable, TM_GC);
    if (tm != NULL) {
        setobj2s(L->top, tm);
        setuvalue(L->top + 1, udata);
        L->top += 2;
        luaD_call(L, L->top - 2, 0);
    }
}

void luaC_callGCTM(lua_State* L) {
    lu_byte oldah = L->allowhook;
    L->allowhook = 0;  // stop debug hooks during GC tag methods
    L->top++;          // reserve space to keep udata while runs its gc method
    while (G(L)->tmudata != NULL) {
        GCObject* o = G(L)->tmudata;
        Udata* udata = gcotou(o);
        G(L)->tmudata = udata->uv.next;    // remove udata from `tmudata'
        udata->uv.next = G(L)->rootudata;  // return it to `root' list
        G(L)->rootudata = o;
        setuvalue(L->top - 1, udata);  // keep a reference to it
        unmark(o);
        markfinalized(udata);
        do1gcTM(L, udata);
    }
    L->top--;
    L->allowhook = oldah;  // restore hooks
}

void luaC_sweep(lua_State* L, int all) {
    if (all)
        all = 256;  // larger than any mark
    sweeplist(L, &G(L)->rootudata, all);
    sweepstrings(L, all);
    sweeplist(L, &G(L)->rootgc, all);
}

// mark root set
static void markroot(GCState* st, lua_State* L) {
    global_State* g = st->g;
    markobject(st, defaultmeta(L));
    for (int i = 0; i < LUA_NUMTAGS; i++)
        markobject(st, &g->mt[i]);
    markobject(st, registry(L));
    traversestack(st, g->mainthread);
    if (L != g->mainthread)
        markvalue(st, L);  // another thread is running: cannot collect it
}

static size_t mark(lua_State* L) {
    GCState st;
    st.g = G(L);
    st.tmark = NULL;
    st.wkv = st.wk = st.wv = NULL;
    st.thread = NULL;
    markroot(&st, L);
    propagatemarks(&st);  // mark all reachable objects
    cleartablevalues(st.wkv);
    cleartablevalues(st.wv);
    GCObject* wkv = st.wkv;  // keys must be cleared after preserving udata
    st.wkv = NULL;
    st.wv = NULL;
    size_t deadmem = luaC_separateudata(L);  // separate userdata to be preserved
    marktmu(&st);                            // mark `preserved' userdata
    propagatemarks(&st);                     // remark, to propagate `preserveness'
    cleartablekeys(wkv);
    // `propagatemarks' may resuscitate some weak tables; clear them too
    cleartablekeys(st.wk);
    cleartablevalues(st.wv);
    cleartablekeys(st.wkv);
    cleartablevalues(st.wkv);
    return deadmem;
}

void luaC_collectgarbage(lua_State* L) {
    size_t deadmem = mark(L);
    luaC_sweep(L, 0);
    checkSizes(L, deadmem);
    luaC_callGCTM(L);
}

void luaC_link(lua_State* L, GCObject* o, lu_byte tt) {
    o->gch.next = G(L)->rootgc;
    G(L)->rootgc = o;
    o->gch.marked = 0;
    o->gch.tt = tt;
}
