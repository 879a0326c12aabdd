// The string table: interning of narrow and wide strings, and userdata blocks.
#include "engine/script/lstring.h"
#include <cstring>
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"

// Keeps a single copy of each narrow or wide string in a chained hash table shared by all threads
// of a state, and creates userdata blocks, which go on a separate list. A lookup hashes the text
// and searches one bucket; only on a miss is a block made, filled and linked, and linking may
// double the table. Text can also be written straight into a reserved block that is interned
// afterwards, which frees the block if an equal string exists. The strings must be gone before the
// table itself is freed.
void luaS_freeall(lua_State* L) {
    lua_assert(G(L)->strt.nuse == 0);
    luaM_freearray(L, G(L)->strt.hash, G(L)->strt.size, TString*);
}

// Moves the existing nodes into a new bucket array without copying strings. The array is allocated
// first, so an allocation error leaves the old table intact.
void luaS_resize(lua_State* L, int newsize) {
    GCObject** newhash = luaM_newvector(L, newsize, GCObject*);
    stringtable* tb = &G(L)->strt;
    for (int i = 0; i < newsize; i++)
        newhash[i] = NULL;
    for (int i = 0; i < tb->size; i++) {  // rehash
        GCObject* p = tb->hash[i];
        while (p) {                        // for each node in the list
            // Relinking overwrites next, so the rest of the old chain must be remembered first.
            GCObject* next = p->gch.next;  // save next
            lu_hash h = gcotots(p)->tsv.hash;
            // The stored hash is reused, so no text is read again. A hash of 13 sits in bucket 5
            // of 8 and moves to bucket 13 of 16.
            int h1 = static_cast<int>(lmod(h, static_cast<lu_hash>(newsize)));  // new position
            p->gch.next = newhash[h1];                                          // chain it
            newhash[h1] = p;
            p = next;
        }
    }
    // The old size is needed to free the old array, so it is replaced only afterwards.
    luaM_freearray(L, tb->hash, tb->size, TString*);
    tb->size = newsize;
    tb->hash = newhash;
}

lu_hash luaS_hash(const char* str, size_t l) {
    lu_hash h = static_cast<lu_hash>(l);
    // Up to 31 characters are all hashed. A length of 32 gives step 2 and 16 characters, a length
    // of 100 step 4 and 25; it is never more than 31. An empty string reads nothing and hashes to
    // 0.
    size_t step = (l >> 5) + 1;  // if string is too long, don't hash all its chars
    for (size_t l1 = l; l1 >= step; l1 -= step)
        h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(str[l1 - 1]));
    return h;
}

// ASCII text hashes the same here as in luaS_hash, so a narrow and a wide string can share a
// bucket; the lookups therefore compare tags.
lu_hash luaS_whash(const lua_WChar* str, size_t l) {
    lu_hash h = static_cast<lu_hash>(l);
    size_t step = (l >> 5) + 1;
    for (size_t l1 = l; l1 >= step; l1 -= step)
        h = h ^ ((h << 5) + (h >> 2) + str[l1 - 1]);
    return h;
}

// A string block of l units, not yet in the table; its text is the caller's to write.
static TString* newblock(lua_State* L, size_t l, int tag) {
    size_t blocksize = (tag == LUA_TSTRING) ? sizestring(l) : sizewstring(l);
    // Below a quarter of the size range, two bytes per unit plus the header still fit without
    // wrapping.
    if (l >= (~static_cast<size_t>(0)) / 4)
        luaM_realloc(L, NULL, 0, ~static_cast<size_t>(0));  // block too big
    TString* ts = static_cast<TString*>(luaM_malloc(L, blocksize));
    ts->tsv.len = l;
    ts->tsv.marked = 0;
    ts->tsv.tt = static_cast<lu_byte>(tag);
    ts->tsv.reserved = 0;
    return ts;
}

// Chains a filled block into the table and grows the table when it gets crowded.
static TString* linkstring(lua_State* L, TString* ts, lu_hash h) {
    ts->tsv.hash = h;
    stringtable* tb = &G(L)->strt;
    int h1 = static_cast<int>(lmod(h, static_cast<lu_hash>(tb->size)));
    ts->tsv.next = tb->hash[h1];  // chain new entry
    tb->hash[h1] = valtogco(ts);
    tb->nuse++;
    // Checked after linking, so the new string is rehashed with the others. With 128 buckets, the
    // 129th string triggers the doubling.
    if (tb->nuse > static_cast<lu_int32>(tb->size) && static_cast<unsigned>(tb->size) <= MAX_STRING_BUCKETS)
        luaS_resize(L, tb->size * 2);  // too crowded
    return ts;
}

// Does not look for an equal string; callers search first, or the table would hold duplicates.
static TString* newlstr(lua_State* L, const void* str, size_t l, lu_hash h, int tag) {
    size_t bytes = (tag == LUA_TSTRING) ? l : l * sizeof(lua_WChar);
    TString* ts = newblock(L, l, tag);
    char* data = reinterpret_cast<char*>(ts + 1);
    if (bytes)
        memcpy(data, str, bytes);
    data[bytes] = '\0';
    // The wide terminator takes two zero bytes.
    if (tag == LUA_TWSTRING)
        data[bytes + 1] = '\0';
    return linkstring(L, ts, h);
}

static TString* findlstr(lua_State* L, const char* str, size_t l, lu_hash h) {
    for (GCObject* o = G(L)->strt.hash[lmod(h, static_cast<lu_hash>(G(L)->strt.size))]; o != NULL; o = o->gch.next) {
        TString* ts = gcotots(o);
        // Lengths are compared before the text, so memcmp stays within both strings and embedded
        // zeros count.
        if (ts->tsv.tt == LUA_TSTRING && ts->tsv.len == l && memcmp(str, getstr(ts), l) == 0)
            return ts;
    }
    return NULL;
}

// The block has no hash and is on no list yet; luaS_intern supplies both once the text is written.
char* luaS_reserve(lua_State* L, size_t l, TString** block) {
    *block = newblock(L, l, LUA_TSTRING);
    char* data = reinterpret_cast<char*>(*block + 1);
    data[l] = '\0';
    return data;
}

TString* luaS_intern(lua_State* L, TString* block) {
    size_t l = block->tsv.len;
    lu_hash h = luaS_hash(getstr(block), l);
    TString* old = findlstr(L, getstr(block), l, h);
    if (old != NULL) {
        // The size passed must equal the one newblock allocated. The caller's block pointer is
        // dead from here on.
        luaM_free(L, block, sizestring(l));
        return old;
    }
    return linkstring(L, block, h);
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l) {
    lu_hash h = luaS_hash(str, l);
    TString* ts = findlstr(L, str, l, h);
    return ts != NULL ? ts : newlstr(L, str, l, h, LUA_TSTRING);
}

TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l) {
    lu_hash h = luaS_whash(str, l);
    for (GCObject* o = G(L)->strt.hash[lmod(h, static_cast<lu_hash>(G(L)->strt.size))]; o != NULL; o = o->gch.next) {
        TString* ts = gcotots(o);
        if (ts->tsv.tt == LUA_TWSTRING && ts->tsv.len == l &&
            (l == 0 || memcmp(str, getwstr(ts), l * sizeof(lua_WChar)) == 0))
            return ts;
    }
    return newlstr(L, str, l, h, LUA_TWSTRING);
}

// Payload size and length word are separate because a boxed pointer stores a marker in place of
// its size.
static Udata* newudata(lua_State* L, size_t payload, size_t lenword) {
    if (payload >= (~static_cast<size_t>(0)) / 4)
        luaM_realloc(L, NULL, 0, ~static_cast<size_t>(0));
    Udata* u = static_cast<Udata*>(luaM_malloc(L, sizeof(Udata) + payload));
    u->uv.marked = (1 << 1);  // is not finalized
    u->uv.tt = LUA_TUSERDATA;
    u->uv.len = lenword;
    // New userdata starts with the metatable set for its type, if there is one.
    const TObject* mt = &G(L)->mt[LUA_TUSERDATA];
    u->uv.metatable = ttistable(mt) ? hvalue(mt) : NULL;
    // chain it on udata list
    u->uv.next = G(L)->rootudata;
    G(L)->rootudata = valtogco(u);
    return u;
}

Udata* luaS_newudata(lua_State* L, size_t s) {
    // A size of 5 becomes 6, and 6 stays 6; the rounded size is both allocated and recorded.
    s = (s + 1) & ~static_cast<size_t>(1);  // even, so bit 0 of the length word stays free
    return newudata(L, s, s);
}

// The odd length word cannot come from luaS_newudata, so it sets these blocks apart. Only the
// pointer is copied in, not what it points to.
Udata* luaS_newboxed(lua_State* L, void* p) {
    Udata* u = newudata(L, sizeof(void*), UD_BOXED);
    memcpy(u + 1, &p, sizeof(void*));
    return u;
}
