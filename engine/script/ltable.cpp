// Tables: an array part for keys 1..n and a chained hash part of 2^k nodes.
#include "engine/script/ltable.h"
#include <cstring>
#include "engine/script/ldebug.h"
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"

// max size of array part is 2^MAXBITS
#define MAXBITS 24
#define MAXASIZE (1 << MAXBITS)

#define hashpow2(t, n) (gnode(t, lmod((n), static_cast<lu_hash>(sizenode(t)))))
#define hashstr(t, str) hashpow2(t, (str)->tsv.hash)
#define hashboolean(t, p) hashpow2(t, static_cast<lu_hash>(p))
#define hashmod(t, n) (gnode(t, ((n) % static_cast<lu_hash>((sizenode(t) - 1) | 1))))
#define hashpointer(t, p) hashmod(t, static_cast<lu_hash>(reinterpret_cast<uintptr_t>(p)))

static Node* hashnum(const Table* t, lua_Number n) {
    unsigned int a[sizeof(lua_Number) / sizeof(unsigned int)];
    n += 1;  // normalize number (avoid -0)
    memcpy(a, &n, sizeof(a));
    for (size_t i = 1; i < sizeof(a) / sizeof(a[0]); i++)
        a[0] += a[i];
    return hashmod(t, static_cast<lu_hash>(a[0]));
}

Node* luaH_mainposition(const Table* t, const TObject* key) {
    switch (ttype(key)) {
    case LUA_TNUMBER: return hashnum(t, nvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING: return hashstr(t, tsvalue(key));
    case LUA_TBOOLEAN: return hashboolean(t, bvalue(key));
    case LUA_TLIGHTUSERDATA: return hashpointer(t, pvalue(key));
    default: return hashpointer(t, gcvalue(key));
    }
}

static int arrayindex(const TObject* key) { return ttisnumber(key) ? luaH_arrayindex(nvalue(key)) : -1; }

// Position of a key for a traversal: array slots first, then hash nodes.
static int luaH_index(lua_State* L, Table* t, StkId key) {
    if (ttisnil(key))
        return -1;  // first iteration
    int i = arrayindex(key);
    if (0 < i && i <= t->sizearray)
        return i - 1;  // inside the array part
    const TObject* v = luaH_get(t, key);
    if (v == &luaO_nilobject)
        luaG_runerror(L, "invalid key for `next'");
    i = static_cast<int>((reinterpret_cast<const lu_byte*>(v) - reinterpret_cast<const lu_byte*>(gval(gnode(t, 0)))) /
                         static_cast<ptrdiff_t>(sizeof(Node)));
    return i + t->sizearray;  // hash elements are numbered after array ones
}

int luaH_next(lua_State* L, Table* t, StkId key) {
    int i = luaH_index(L, t, key);      // find original element
    for (i++; i < t->sizearray; i++) {  // try first array part
        if (!ttisnil(&t->array[i])) {   // a non-nil value?
            setnvalue(key, static_cast<lua_Number>(i + 1));
            setobj2s(key + 1, &t->array[i]);
            return 1;
        }
    }
    for (i -= t->sizearray; i < sizenode(t); i++) {  // then hash part
        if (!ttisnil(gval(gnode(t, i)))) {           // a non-nil value?
            setobj2s(key, gkey(gnode(t, i)));
            setobj2s(key + 1, gval(gnode(t, i)));
            return 1;
        }
    }
    return 0;  // no more elements
}

static void computesizes(int nums[], int ntotal, int* narray, int* nhash) {
    int a = nums[0];             // number of elements smaller than 2^i
    int na = a;                  // number of elements to go to array part
    int n = (na == 0) ? -1 : 0;  // (log of) optimal size for array part
    for (int i = 1; a < *narray && *narray >= twoto(i - 1); i++) {
        if (nums[i] > 0) {
            a += nums[i];
            if (a >= twoto(i - 1)) {  // more than half elements in use?
                n = i;
                na = a;
            }
        }
    }
    *nhash = ntotal - na;
    *narray = (n == -1) ? 0 : twoto(n);
}

static void numuse(const Table* t, int* narray, int* nhash) {
    int nums[MAXBITS + 1];
    int i = 0, lg;
    int totaluse = 0;
    for (lg = 0; lg <= MAXBITS; lg++) {  // for each slice [2^(lg-1) to 2^lg)
        int ttlg = twoto(lg);            // 2^lg
        if (ttlg > t->sizearray) {
            ttlg = t->sizearray;
            if (i >= ttlg)
                break;
        }
        nums[lg] = 0;
        for (; i < ttlg; i++) {
            if (!ttisnil(&t->array[i])) {
                nums[lg]++;
                totaluse++;
            }
        }
    }
    for (; lg <= MAXBITS; lg++)
        nums[lg] = 0;    // reset other counts
    *narray = totaluse;  // all previous uses were in array part
    i = sizenode(t);
    while (i--) {  // count elements in hash part
        Node* n = &t->node[i];
        if (!ttisnil(gval(n))) {
            int k = arrayindex(gkey(n));
            if (k >= 0) {                                             // is `key' an appropriate array index?
                nums[luaO_log2(static_cast<unsigned>(k - 1)) + 1]++;  // count as such
                (*narray)++;
            }
            totaluse++;
        }
    }
    computesizes(nums, totaluse, narray, nhash);
}

// A small table is made in one block, its array slots and nodes right after the header: one
// allocation instead of three, and the parts lie beside the header every lookup reads first.
// A part that grows moves out to a block of its own; the table's block keeps its size.
static TObject* inlinearray(Table* t) { return reinterpret_cast<TObject*>(t + 1); }
static Node* inlinenodes(Table* t) { return reinterpret_cast<Node*>(inlinearray(t) + t->inarray); }
static bool arrayinline(Table* t) { return t->inarray > 0 && t->array == inlinearray(t); }
static bool nodesinline(Table* t) { return t->innode > 0 && t->node == inlinenodes(t); }
static size_t blocksize(const Table* t) {
    size_t nodes = t->innode > 0 ? static_cast<size_t>(twoto(t->innode - 1)) : 0;
    return sizeof(Table) + t->inarray * sizeof(TObject) + nodes * sizeof(Node);
}
#define MAXINLINEBLOCK 256

static void setarrayvector(lua_State* L, Table* t, int size) {
    if (arrayinline(t)) {  // grows out of the table's block
        TObject* moved = luaM_newvector(L, size, TObject);
        memcpy(moved, t->array, static_cast<size_t>(t->sizearray) * sizeof(TObject));
        t->array = moved;
    } else {
        luaM_reallocvector(L, t->array, t->sizearray, size, TObject);
    }
    for (int i = t->sizearray; i < size; i++)
        setnilvalue(&t->array[i]);
    t->sizearray = size;
}

static void setnodevector(lua_State* L, Table* t, int lsize) {
    if (lsize > MAXBITS)
        luaG_runerror(L, "table overflow");
    int size = twoto(lsize);
    if (lsize == 0) {               // no elements to hash part?
        t->node = G(L)->dummynode;  // use common `dummynode'
    } else {
        t->node = luaM_newvector(L, size, Node);
        for (int i = 0; i < size; i++) {
            t->node[i].next = NULL;
            setnilvalue(gkey(gnode(t, i)));
            setnilvalue(gval(gnode(t, i)));
        }
    }
    t->lsizenode = static_cast<lu_byte>(lsize);
    t->firstfree = gnode(t, size - 1);  // first free position to be used
}

static void resize(lua_State* L, Table* t, int nasize, int nhsize) {
    int oldasize = t->sizearray;
    int oldhsize = t->lsizenode;
    Node* nold;
    Node temp[1];
    if (oldhsize) {
        nold = t->node;        // save old hash
    } else {                   // old hash is `dummynode'
        temp[0] = t->node[0];  // copy it to `temp'
        nold = temp;
        setnilvalue(gkey(G(L)->dummynode));  // restate invariant
        setnilvalue(gval(G(L)->dummynode));
        G(L)->dummynode->next = NULL;
    }
    if (nasize > oldasize)
        setarrayvector(L, t, nasize);  // array part must grow?
    // create new hash part with appropriate size
    try {
        setnodevector(L, t, nhsize);
    } catch (...) {
        t->node = nold == temp ? G(L)->dummynode : nold;  // keep the table traversable
        t->lsizenode = static_cast<lu_byte>(oldhsize);
        t->firstfree = t->node;
        throw;
    }
    if (nasize < oldasize) {  // array part must shrink?
        t->sizearray = nasize;
        // re-insert elements from vanishing slice
        for (int i = nasize; i < oldasize; i++) {
            if (!ttisnil(&t->array[i]))
                setobjt2t(luaH_setnum(L, t, i + 1), &t->array[i]);
        }
        if (!arrayinline(t))  // an array in the table's block just uses fewer of its slots
            luaM_reallocvector(L, t->array, oldasize, nasize, TObject);  // shrink array
    }
    // re-insert elements in hash part
    for (int i = twoto(oldhsize) - 1; i >= 0; i--) {
        Node* old = nold + i;
        if (!ttisnil(gval(old)))
            setobjt2t(luaH_set(L, t, gkey(old)), gval(old));
    }
    if (oldhsize && !(t->innode > 0 && nold == inlinenodes(t)))
        luaM_freearray(L, nold, twoto(oldhsize), Node);  // free old array
}

static void rehash(lua_State* L, Table* t) {
    int nasize, nhsize;
    numuse(t, &nasize, &nhsize);  // compute new sizes for array and hash parts
    resize(L, t, nasize, luaO_log2(static_cast<unsigned>(nhsize)) + 1);
}

Table* luaH_new(lua_State* L, int narray, int lnhash) {
    size_t inlined = MAXINLINEBLOCK + 1;
    if (narray >= 0 && narray <= MAXINLINEBLOCK / static_cast<int>(sizeof(TObject)) && lnhash >= 0 && lnhash <= 3)
        inlined = sizeof(Table) + static_cast<size_t>(narray) * sizeof(TObject) +
                  (lnhash > 0 ? static_cast<size_t>(twoto(lnhash)) * sizeof(Node) : 0);
    const bool inl = inlined <= MAXINLINEBLOCK;
    Table* t = static_cast<Table*>(luaM_malloc(L, inl ? inlined : sizeof(Table)));
    t->array = NULL;
    t->sizearray = 0;
    t->lsizenode = 0;
    t->inarray = inl ? static_cast<lu_byte>(narray) : 0;
    t->innode = inl && lnhash > 0 ? static_cast<lu_byte>(lnhash + 1) : 0;
    t->node = G(L)->dummynode;
    t->firstfree = t->node;
    t->flags = static_cast<lu_byte>(~0);
    t->gclist = NULL;
    const TObject* mt = &G(L)->mt[LUA_TTABLE];
    t->metatable = ttistable(mt) ? hvalue(mt) : NULL;
    // luaC_link, in line: tables are the objects scripts make most
    global_State* g = G(L);
    t->next = g->rootgc;
    g->rootgc = valtogco(t);
    t->marked = 0;
    t->tt = LUA_TTABLE;
    if (!inl) {
        if (narray > 0)
            setarrayvector(L, t, narray);
        setnodevector(L, t, lnhash);
        return t;
    }
    if (narray > 0) {
        t->array = inlinearray(t);
        t->sizearray = narray;
        for (int i = 0; i < narray; i++)
            setnilvalue(&t->array[i]);
    }
    if (lnhash > 0) {
        int size = twoto(lnhash);
        t->node = inlinenodes(t);
        for (int i = 0; i < size; i++) {
            t->node[i].next = NULL;
            setnilvalue(gkey(gnode(t, i)));
            setnilvalue(gval(gnode(t, i)));
        }
        t->lsizenode = static_cast<lu_byte>(lnhash);
        t->firstfree = gnode(t, size - 1);
    }
    return t;
}

void luaH_free(lua_State* L, Table* t) {
    if (t->node != G(L)->dummynode && !nodesinline(t))
        luaM_freearray(L, t->node, sizenode(t), Node);
    if (t->array != NULL && !arrayinline(t))
        luaM_freearray(L, t->array, t->sizearray, TObject);
    luaM_free(L, t, blocksize(t));
}

// Inserts a new key into a hash table at its main position mp; the key is known to be absent.
[[gnu::noinline]] static TObject* newkeyslow(lua_State* L, Table* t, const TObject* key, Node* mp) {
    if (!ttisnil(gval(mp))) {                           // main position is not free?
        Node* othern = luaH_mainposition(t, gkey(mp));  // `mp' of colliding node
        Node* n = t->firstfree;                         // get a free place
        if (othern != mp) {                             // is colliding node out of its main position?
            while (othern->next != mp)
                othern = othern->next;  // find previous
            othern->next = n;           // redo the chain with `n' in place of `mp'
            *n = *mp;                   // copy colliding node into free pos. (mp->next also goes)
            mp->next = NULL;            // now `mp' is free
            setnilvalue(gval(mp));
        } else {                 // colliding node is in its own main position
            n->next = mp->next;  // chain new position
            mp->next = n;
            mp = n;
        }
    }
    setobj2t(gkey(mp), key);
    for (;;) {  // correct `firstfree'
        if (ttisnil(gkey(t->firstfree)))
            return gval(mp);  // table still has a free place
        else if (t->firstfree == t->node)
            break;  // cannot decrement from here
        else
            (t->firstfree)--;
    }
    // no more free places; must create one
    setbvalue(gval(mp), 0);                                 // avoid new key being removed
    rehash(L, t);                                           // grow table
    TObject* val = const_cast<TObject*>(luaH_get(t, key));  // get new position
    setnilvalue(val);
    return val;
}

// The common case in line: the main position is free and the first free node stays free, so
// there is no collision to move and no room to look for; anything else goes out of line.
static inline TObject* newkeyat(lua_State* L, Table* t, const TObject* key, Node* mp) {
    if (ttisnil(gval(mp)) && mp != t->firstfree && ttisnil(gkey(t->firstfree))) {
        setobj2t(gkey(mp), key);
        return gval(mp);
    }
    return newkeyslow(L, t, key, mp);
}

static TObject* newkey(lua_State* L, Table* t, const TObject* key) {
    return newkeyat(L, t, key, luaH_mainposition(t, key));
}

static const TObject* luaH_getany(Table* t, const TObject* key) {
    if (ttisnil(key))
        return &luaO_nilobject;
    Node* n = luaH_mainposition(t, key);
    do {  // check whether `key' is somewhere in the chain
        if (luaO_rawequalObj(gkey(n), key))
            return gval(n);  // that's it
        n = n->next;
    } while (n);
    return &luaO_nilobject;
}

const TObject* luaH_getnum(Table* t, int key) {
    if (static_cast<unsigned>(key) - 1u < static_cast<unsigned>(t->sizearray))
        return &t->array[key - 1];
    lua_Number nk = static_cast<lua_Number>(key);
    if (t->lsizenode == 0) {  // one node (often the shared empty one): nothing to hash
        const Node* n = gnode(t, 0);
        return ttisnumber(gkey(n)) && nvalue(gkey(n)) == nk ? gval(n) : &luaO_nilobject;
    }
    Node* n = hashnum(t, nk);
    do {  // check whether `key' is somewhere in the chain
        if (ttisnumber(gkey(n)) && nvalue(gkey(n)) == nk)
            return gval(n);
        n = n->next;
    } while (n);
    return &luaO_nilobject;
}

const TObject* luaH_getwstr(Table* t, TString* key) {
    Node* n = hashstr(t, key);
    do {
        if (ttiswstring(gkey(n)) && tsvalue(gkey(n)) == key)
            return gval(n);
        n = n->next;
    } while (n);
    return &luaO_nilobject;
}

const TObject* luaH_get(Table* t, const TObject* key) {
    switch (ttype(key)) {
    case LUA_TSTRING: return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING: return luaH_getwstr(t, tsvalue(key));
    case LUA_TNUMBER: {
        lua_Number n = nvalue(key);
        if (n >= -2147483647.0 && n <= 2147483647.0) {
            int k = static_cast<int>(n);
            if (static_cast<lua_Number>(k) == n)
                return luaH_getnum(t, k);
        }
        return luaH_getany(t, key);
    }
    default: return luaH_getany(t, key);
    }
}

TObject* luaH_set(lua_State* L, Table* t, const TObject* key) {
    const TObject* p = luaH_get(t, key);
    t->flags = 0;
    if (p != &luaO_nilobject)
        return const_cast<TObject*>(p);
    if (ttisnil(key))
        luaG_runerror(L, "table index is nil");
    else if (ttisnumber(key) && nvalue(key) != nvalue(key))
        luaG_runerror(L, "table index is NaN");
    return newkey(L, t, key);
}

TObject* luaH_setstr(lua_State* L, Table* t, TString* key) {
    const TObject* p = luaH_getstr(t, key);
    t->flags = 0;
    if (p != &luaO_nilobject)
        return const_cast<TObject*>(p);
    TObject k;
    setsvalue(&k, key);
    return newkeyat(L, t, &k, hashstr(t, key));
}

TObject* luaH_newstrkey(lua_State* L, Table* t, TString* key) {
    t->flags = 0;
    TObject k;
    setsvalue(&k, key);
    return newkeyat(L, t, &k, hashstr(t, key));
}

TObject* luaH_setnum(lua_State* L, Table* t, int key) {
    const TObject* p = luaH_getnum(t, key);
    if (p != &luaO_nilobject)
        return const_cast<TObject*>(p);
    TObject k;
    setnvalue(&k, static_cast<lua_Number>(key));
    return newkey(L, t, &k);
}
