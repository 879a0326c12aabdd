// The native interface: stack access, values, tables, calls, loading, threads and collection.
#include "engine/script/lapi.h"
#include "engine/script/lapi_aux.h"
#include <climits>
#include <cstring>
#include "engine/script/ldebug.h"
#include "engine/script/ldo.h"
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"
#include "engine/script/ltm.h"
#include "engine/script/lundump.h"
#include "engine/script/lvm.h"

// Pushes grow the stack on demand, so a native function may push past LUA_MINSTACK.
static inline void api_incr_top(lua_State* L) {
    // The value has already been written at L->top when this runs; the check only makes room for
    // the pushes that follow. Growing can move the whole stack, so a StkId taken before a push
    // must not be used after it.
    if (L->top >= L->stack_last)
        luaD_growstack(L, 1);
    L->top++;
    // A frame's limit never stays below the top after a push, which lets luaA_callorder take
    // ci->top as proof that slots are free.
    if (L->top > L->ci->top)
        L->ci->top = L->top;
}

// Address of a pseudo-index; null when it names nothing.
[[gnu::noinline]] static TObject* pseudo2adr(lua_State* L, int idx) {
    if (idx == LUA_REGISTRYINDEX)
        return registry(L);
    if (idx == LUA_GLOBALSINDEX)
        return gt(L);
    // References count downwards from the base: LUA_REFINDEXBASE - 5 gives ref 5, looked up in the
    // registry. A missing slot yields the shared nil object with its const cast away, so code that
    // writes through an address must ask iswritable first.
    if (idx < LUA_REFINDEXBASE) {  // a registry reference, read-only
        int ref = LUA_REFINDEXBASE - idx;
        return const_cast<TObject*>(luaH_getnum(hvalue(registry(L)), ref));
    }
    return NULL;  // upvalues are found by index2adr
}

// Address of upvalue LUA_GLOBALSINDEX - idx of the running native function; null past its last.
static inline TObject* upvalue2adr(lua_State* L, int idx) {
    // The slot below base holds the running function. Its first upvalue is LUA_GLOBALSINDEX - 1,
    // which gives up = 1 and so upvalue[0].
    TObject* func = L->base - 1;
    if (!ttisfunction(func) || !clvalue(func)->c.isC)
        return NULL;
    int up = LUA_GLOBALSINDEX - idx;
    if (up > clvalue(func)->c.nupvalues)
        return NULL;
    return &clvalue(func)->c.upvalue[up - 1];
}

// Address of a stack index or pseudo-index; null when it names nothing. Inline: every native
// function reaches its arguments through it.
static inline TObject* index2adr(lua_State* L, int idx) {
    // Positive indices count up from base and negative ones down from top. With three values, 4
    // and -4 both give null, while 3 and -1 name the same slot.
    if (idx > 0) {
        TObject* o = L->base + (idx - 1);
        return (o >= L->top) ? NULL : o;
    }
    if (idx > LUA_REGISTRYINDEX) {
        if (-idx > L->top - L->base)
            return NULL;
        return L->top + idx;
    }
    if (idx < LUA_GLOBALSINDEX && idx >= LUA_REFINDEXBASE)  // a native function's upvalues
        return upvalue2adr(L, idx);
    return pseudo2adr(L, idx);
}

// Refuses the shared nil object and any address inside the registry's array or node part, so a
// value held by reference cannot be changed in place. The node part is compared as bytes because o
// points at a value inside a Node, not at a Node. An empty array part makes an empty range and
// refuses nothing.
static bool iswritable(lua_State* L, const TObject* o) {
    Table* reg = hvalue(registry(L));
    return o != &luaO_nilobject && !(o >= &reg->array[0] && o < &reg->array[0] + reg->sizearray) &&
           !(reinterpret_cast<const char*>(o) >= reinterpret_cast<const char*>(reg->node) &&
             reinterpret_cast<const char*>(o) < reinterpret_cast<const char*>(reg->node + sizenode(reg)));
}

void luaA_pushobject(lua_State* L, const TObject* o) {
    setobj2s(L->top, o);
    api_incr_top(L);
}

// Reserves room for size more values and returns 0, changing nothing, if the frame would then
// exceed LUA_MAXCSTACK. Raising ci->top as well as growing the stack makes the room part of the
// current frame.
int lua_checkstack(lua_State* L, int size) {
    if ((L->top - L->base + size) > LUA_MAXCSTACK)
        return 0;  // stack overflow
    luaD_checkstack(L, size);
    if (L->ci->top < L->top + size)
        L->ci->top = L->top + size;
    return 1;
}

void lua_xmove(lua_State* from, lua_State* to, int n) {
    from->top -= n;
    for (int i = 0; i < n; i++) {
        setobj2s(to->top, from->top + i);
        api_incr_top(to);
    }
}

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
    lua_CFunction old = G(L)->panic;
    G(L)->panic = panicf;
    return old;
}

lua_State* lua_newthread(lua_State* L) {
    luaC_checkGC(L);
    // The collection step comes before the thread is made. In the other order the new thread, not
    // yet on the stack, could be collected before the push anchors it.
    lua_State* L1 = luaE_newthread(L);
    setthvalue(L->top, L1);
    api_incr_top(L);
    return L1;
}

lua_State* lua_mainthread(lua_State* L) { return G(L)->mainthread; }

// basic stack manipulation

int lua_gettop(lua_State* L) { return static_cast<int>(L->top - L->base); }

void lua_settop(lua_State* L, int idx) {
    if (idx >= 0) {
        // base is read again after the growth, since the stack may have moved. Slots between the
        // old top and the new one are then set to nil, because they still hold leftovers of
        // earlier values.
        if (L->base + idx > L->stack_last)
            luaD_growstack(L, static_cast<int>(L->base + idx - L->top));
        while (L->top < L->base + idx)
            setnilvalue(L->top++);
        L->top = L->base + idx;
        if (L->top > L->ci->top)
            L->ci->top = L->top;
    } else {
        // An index of -1 keeps the height and -3 adds -2, which pops two values.
        L->top += idx + 1;  // `subtract' index (index is negative)
    }
}

void lua_remove(lua_State* L, int idx) {
    StkId p = index2adr(L, idx);
    if (p == NULL)
        return;
    while (++p < L->top)
        setobjs2s(p - 1, p);
    L->top--;
}

void lua_insert(lua_State* L, int idx) {
    StkId p = index2adr(L, idx);
    if (p == NULL)
        return;
    // The free slot at L->top serves as scratch. For a, b, c and index 1 the loop makes a, a, b,
    // c, and the c now at L->top is then copied to the front, giving c, a, b at the old height.
    for (StkId q = L->top; q > p; q--)
        setobjs2s(q, q - 1);
    setobjs2s(p, L->top);
}

// The top value is popped whether or not it was stored. It is dropped when the index names
// nothing, when it is a registry reference, or when a value other than a table would replace the
// globals or the registry.
void lua_replace(lua_State* L, int idx) {
    TObject* o = index2adr(L, idx);
    bool fits = (idx != LUA_GLOBALSINDEX && idx != LUA_REGISTRYINDEX) || ttistable(L->top - 1);  // stays a table
    // stack slots and upvalues are always writable; the registry's reference slots never are
    bool direct = idx > LUA_REGISTRYINDEX || (idx < LUA_GLOBALSINDEX && idx >= LUA_REFINDEXBASE);
    if (o != NULL && (direct || (fits && idx >= LUA_REFINDEXBASE && iswritable(L, o))))
        setobj(o, L->top - 1);
    L->top--;
}

// An index that names nothing pushes nil, so the height grows by one in either case. The copy is
// made before api_incr_top can move the stack under o.
static inline void pushcopy(lua_State* L, int idx) {
    const TObject* o = index2adr(L, idx);
    setobj2s(L->top, o ? o : &luaO_nilobject);
    api_incr_top(L);
}

void lua_pushvalue(lua_State* L, int idx) { pushcopy(L, idx); }

// access functions (stack -> C)

int lua_type(lua_State* L, int idx) {
    // LUA_TNONE tells an index that names nothing from a slot holding nil.
    StkId o = index2adr(L, idx);
    return (o == NULL) ? LUA_TNONE : ttype(o);
}

const char* lua_typename(lua_State* L, int t) {
    UNUSED(L);
    if (t < 0 || t > LUA_TWSTRING)
        return "no value";
    return luaT_typenames[t];
}

int lua_iscfunction(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    return (o == NULL) ? 0 : iscfunction(o);
}

int lua_isnumber(lua_State* L, int idx) {
    TObject n;
    const TObject* o = index2adr(L, idx);
    return (o != NULL && tonumber(o, &n));
}

// Numbers pass because they convert on demand. A wide string passes too, yet lua_tostring gives
// null for it; lua_towstring is what reads it.
int lua_isstring(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return (t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING);
}

int lua_isuserdata(lua_State* L, int idx) {
    const TObject* o = index2adr(L, idx);
    return (o != NULL && (ttisuserdata(o) || ttislightuserdata(o)));
}

int lua_rawequal(lua_State* L, int index1, int index2) {
    StkId o1 = index2adr(L, index1);
    StkId o2 = index2adr(L, index2);
    return (o1 == NULL || o2 == NULL) ? 0 : luaO_rawequalObj(o1, o2);
}

int lua_equal(lua_State* L, int index1, int index2) {
    StkId o1 = index2adr(L, index1);
    StkId o2 = index2adr(L, index2);
    return (o1 == NULL || o2 == NULL) ? 0 : equalobj(L, o1, o2);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
    StkId o1 = index2adr(L, index1);
    StkId o2 = index2adr(L, index2);
    // A missing operand answers 0 without an error, whereas luaV_lessthan may run a metamethod or
    // raise an error for values that have no order.
    if (o1 == NULL || o2 == NULL)
        return 0;
    if (ttisnumber(o1) && ttisnumber(o2))  // sorting numbers: no call
        return nvalue(o1) < nvalue(o2);
    return luaV_lessthan(L, o1, o2);
}

lua_Number lua_tonumber(lua_State* L, int idx) {
    TObject n;
    const TObject* o = index2adr(L, idx);
    // When the value is a numeral string, tonumber points o at the converted copy in n, so
    // nvalue(o) is right in both cases and the stack slot keeps its string. The 0 returned for a
    // failed conversion looks like a real zero; lua_isnumber tells them apart.
    if (o != NULL && tonumber(o, &n))
        return nvalue(o);
    return 0;
}

int lua_toboolean(lua_State* L, int idx) {
    const TObject* o = index2adr(L, idx);
    return (o != NULL) && !l_isfalse(o);
}

// A number is turned into a string in its own slot, so the slot's type changes. Do not call this
// on a key during a lua_next walk, as the next step would then look up a string instead of the
// number. A number held by a registry reference is not writable and gives null.
const char* lua_tostring(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    if (o == NULL)
        return NULL;
    if (ttisstring(o))
        return svalue(o);
    if (!ttisnumber(o) || !iswritable(L, o))
        return NULL;
    const char* s = (luaV_tostring(L, o) ? svalue(o) : NULL);
    // The collection step waits until the new string sits in its slot, which keeps it alive and s
    // valid.
    luaC_checkGC(L);
    return s;
}

const lua_WChar* lua_towstring(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    if (o == NULL)
        return NULL;
    if (ttiswstring(o))
        return wsvalue(o);
    if (!ttisnumber(o) || !iswritable(L, o))
        return NULL;
    const lua_WChar* s = (luaV_towstring(L, o) ? wsvalue(o) : NULL);
    luaC_checkGC(L);
    return s;
}

const char* lua_tolstring(lua_State* L, int idx, size_t* len) {
    StkId o = index2adr(L, idx);
    if (o != NULL && ttisstring(o)) {
        if (len)
            *len = tsvalue(o)->tsv.len;
        return svalue(o);
    }
    const char* s = lua_tostring(L, idx);  // a number becomes its text in place
    // The length is taken after the conversion, so it is that of the number's text. For a wide
    // string the result is null although the length is still set, so callers must test the pointer
    // and not the length.
    if (len)
        *len = lua_strlen(L, idx);
    return s;
}

size_t lua_strlen(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    if (o == NULL)
        return 0;
    if (ttisstring(o) || ttiswstring(o))
        return tsvalue(o)->tsv.len;
    if (!ttisnumber(o) || !iswritable(L, o))
        return 0;
    // Asking for the length of a number converts it in place, just as lua_tostring does: 12.5
    // becomes "12.5" and gives 4.
    size_t l = luaV_tostring(L, o) ? tsvalue(o)->tsv.len : 0;
    luaC_checkGC(L);
    return l;
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    return (o == NULL || !iscfunction(o)) ? NULL : clvalue(o)->c.f;
}

void* lua_touserdata(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    if (o == NULL)
        return NULL;
    switch (ttype(o)) {
    case LUA_TUSERDATA: {
        Udata* u = uvalue(o);
        // UD_BOXED is a flag kept within the len field, so len is not a plain size. A boxed block
        // stores a pointer right behind its header and that pointer is returned; for other blocks
        // the address behind the header is the data itself.
        if (u->uv.len & UD_BOXED) {
            void* p;
            memcpy(&p, u + 1, sizeof(void*));
            return p;
        }
        return u + 1;
    }
    case LUA_TLIGHTUSERDATA: return pvalue(o);
    default: return NULL;
    }
}

lua_State* lua_tothread(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    return (o == NULL || !ttisthread(o)) ? NULL : thvalue(o);
}

const void* lua_topointer(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    if (o == NULL)
        return NULL;
    switch (ttype(o)) {
    case LUA_TTABLE: return hvalue(o);
    case LUA_TFUNCTION: return clvalue(o);
    case LUA_TTHREAD: return thvalue(o);
    case LUA_TUSERDATA:
    // Through lua_touserdata two boxes around one pointer give the same address, so this does not
    // identify the userdata object itself.
    case LUA_TLIGHTUSERDATA: return lua_touserdata(L, idx);
    default: return NULL;
    }
}

// push functions (C -> stack)

void lua_pushnil(lua_State* L) {
    setnilvalue(L->top);
    api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
    setnvalue(L->top, n);
    api_incr_top(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
    // This may collect before s is copied. If s points into a Lua string, that string must still
    // be reachable, for example on the stack.
    luaC_checkGC(L);
    setsvalue2s(L->top, luaS_newlstr(L, s, len));
    api_incr_top(L);
}

void luaA_checkgc(lua_State* L) { luaC_checkGC(L); }

char* luaA_openstring(lua_State* L, size_t len, TString** block) { return luaS_reserve(L, len, block); }

// Second half of a pair: luaA_openstring hands out a block to be filled, and this interns it and
// pushes the result. Neither half calls luaC_checkGC, so luaA_checkgc is there for the caller to
// use at a point where a collection is acceptable.
void luaA_pushopenstring(lua_State* L, TString* block) {
    setsvalue2s(L->top, luaS_intern(L, block));
    api_incr_top(L);
}

void lua_pushstring(lua_State* L, const char* s) {
    if (s == NULL)
        lua_pushnil(L);
    else
        lua_pushlstring(L, s, strlen(s));
}

void lua_pushlwstring(lua_State* L, const lua_WChar* s, size_t len) {
    setwsvalue(L->top, luaS_newlwstr(L, s, len));
    api_incr_top(L);
}

void lua_pushwstring(lua_State* L, const lua_WChar* s) {
    if (s == NULL) {
        lua_pushnil(L);
        return;
    }
    size_t len = 0;
    while (s[len] != 0)
        len++;
    lua_pushlwstring(L, s, len);
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
    luaC_checkGC(L);
    return luaO_pushvfstring(L, fmt, argp);
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
    // The collection step precedes the formatting. The returned pointer belongs to the string left
    // on the stack and lasts only while that string is reachable.
    luaC_checkGC(L);
    va_list argp;
    va_start(argp, fmt);
    const char* ret = luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    return ret;
}

void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
    luaC_checkGC(L);
    // The closure is made while its upvalues are still on the stack, so they stay reachable during
    // the allocation.
    Closure* cl = luaF_newCclosure(L, n);
    cl->c.f = fn;
    L->top -= n;
    // With n = 2 this copies top + 1 to upvalue[1], then top + 0 to upvalue[0], so the value
    // pushed first becomes upvalue 1. The closure must be stored after the loop because it takes
    // the slot of that first value.
    while (n--)
        setobj2n(&cl->c.upvalue[n], L->top + n);
    setclvalue(L->top, cl);
    api_incr_top(L);
}

void lua_pushboolean(lua_State* L, int b) {
    setbvalue(L->top, (b != 0));  // ensure that true is 1
    api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
    setpvalue(L->top, p);
    api_incr_top(L);
}

void lua_pushboxedpointer(lua_State* L, void* p) {
    luaC_checkGC(L);
    Udata* u = luaS_newboxed(L, p);
    setuvalue(L->top, u);
    api_incr_top(L);
}

void lua_setboxedpointer(lua_State* L, int idx, void* p) {
    StkId o = index2adr(L, idx);
    if (o == NULL || ttype(o) != LUA_TUSERDATA)
        return;
    Udata* u = uvalue(o);
    // Only a boxed block holds a pointer to replace; in any other userdata the write would
    // overwrite its data, so the call does nothing there.
    if (u->uv.len & UD_BOXED)
        memcpy(u + 1, &p, sizeof(void*));
}

// get functions (Lua -> stack)

void lua_gettable(lua_State* L, int idx) {
    StkId t = index2adr(L, idx);
    // The result overwrites the key in its own slot, leaving the height unchanged. An index that
    // names nothing is treated as nil, so the access takes the ordinary path for indexing nil.
    luaV_gettable(L, t ? t : &luaO_nilobject, L->top - 1, L->top - 1);
}

// Metamethods are not consulted and the type is not checked, so idx must name a table.
void lua_rawget(lua_State* L, int idx) {
    StkId t = index2adr(L, idx);
    setobj2s(L->top - 1, luaH_get(hvalue(t), L->top - 1));
}

void lua_rawgeti(lua_State* L, int idx, int n) {
    // One unsigned comparison checks both bounds: with sizearray 4, n = 4 gives 3 < 4 and reads
    // array[3], while n = 0 or a negative n wraps to a huge value and goes to luaH_getnum.
    Table* h = hvalue(index2adr(L, idx));
    // the array part inline: table.sort and ipairs-style loops read it slot by slot
    const TObject* v = static_cast<unsigned>(n) - 1u < static_cast<unsigned>(h->sizearray) ? &h->array[n - 1]
                                                                                              : luaH_getnum(h, n);
    setobj2s(L->top, v);
    api_incr_top(L);
}

// A size as luaL_getn reads one: the value converted as lua_tonumber does, -1 when it does not,
// negative (so not taken) outside the int range.
static int sizeof_value(const TObject* o) {
    TObject n;
    if (!tonumber(o, &n))
        return -1;
    return luaO_toint(nvalue(o));
}

// The table's field "n"; nil without one. A table with no hash keys at all (most arrays) has none,
// found without making the key.
static TObject* sizefield(lua_State* L, Table* h) {
    if (sizenode(h) == 1 && ttisnil(gkey(gnode(h, 0))))
        return const_cast<TObject*>(&luaO_nilobject);
    return const_cast<TObject*>(luaH_getstr(h, luaS_newliteral(L, "n")));
}

// The entry of the table t in the sizes table at registry slot sizesref; null without one.
static TObject* sizes_entry(lua_State* L, StkId t, int sizesref) {
    // Sizes are keyed by the table itself, for tables that keep no usable "n" field.
    const TObject* sizes = luaH_getnum(hvalue(registry(L)), sizesref);
    if (!ttistable(sizes))
        return NULL;
    const TObject* e = luaH_get(hvalue(sizes), t);
    return ttisnil(e) ? NULL : const_cast<TObject*>(e);
}

// A valid field "n" wins over the sizes table. A negative result means that neither holds a usable
// size, and the caller has to find it another way.
int luaA_knownsize(lua_State* L, int idx, int sizesref) {
    StkId t = index2adr(L, idx);
    int n = sizeof_value(sizefield(L, hvalue(t)));
    if (n >= 0)
        return n;
    const TObject* e = sizes_entry(L, t, sizesref);
    return e ? sizeof_value(e) : -1;
}

int luaA_growknownsize(lua_State* L, int idx, int sizesref) {
    StkId t = index2adr(L, idx);
    TObject* slot = sizefield(L, hvalue(t));
    int n = sizeof_value(slot);
    if (n < 0) {
        // slot now points at the entry that supplied the size, so the increment goes back to the
        // same place. A stored 4 becomes 5 and 4 is returned, the size before growth.
        slot = sizes_entry(L, t, sizesref);
        n = slot ? sizeof_value(slot) : -1;
    }
    // INT_MAX is refused because n + 1 would overflow.
    if (n < 0 || n == INT_MAX)
        return -1;
    setnvalue(slot, static_cast<lua_Number>(n + 1));
    return n;
}

bool luaA_setknownsize(lua_State* L, int idx, int sizesref, int n) {
    StkId t = index2adr(L, idx);
    TObject* field = sizefield(L, hvalue(t));
    if (sizeof_value(field) >= 0) {
        setnvalue(field, static_cast<lua_Number>(n));
        return true;
    }
    // An entry that exists is overwritten even if its old value was no valid size. False means
    // there was nowhere to store n, and nothing has been changed.
    TObject* e = sizes_entry(L, t, sizesref);
    if (e == NULL)
        return false;
    setnvalue(e, static_cast<lua_Number>(n));
    return true;
}

int luaA_countslots(lua_State* L, int idx) {
    Table* h = hvalue(index2adr(L, idx));
    int n = 0;
    while (n < h->sizearray && !ttisnil(&h->array[n]))
        n++;
    // Stopping inside the array part means a nil was found there, so the hash part does not
    // matter. If all 4 array slots are filled and the hash part holds 5 but not 6, the second loop
    // goes on and the result is 5.
    if (n < h->sizearray)
        return n;
    while (!ttisnil(luaH_getnum(h, n + 1)))
        n++;
    return n;
}

// Gives direct access when slots 1 to n all lie in the array part, otherwise null. Slot i is at
// offset i - 1, and the pointer must not be kept across a store that may resize the table.
TObject* luaA_arrayslots(lua_State* L, int idx, int n) {
    Table* h = hvalue(index2adr(L, idx));
    return (n >= 0 && n <= h->sizearray) ? h->array : NULL;
}

bool luaA_rawmoveslots(lua_State* L, int idx, int from, int to, int count) {
    Table* h = hvalue(index2adr(L, idx));
    // The range ends are computed in 64 bits: from = 2147483647 with count = 2 gives 2147483648,
    // which fails the test instead of overflowing an int.
    long long size = h->sizearray;
    if (count <= 0 || from < 1 || to < 1 || from + static_cast<long long>(count) - 1 > size ||
        to + static_cast<long long>(count) - 1 > size)
        return false;
    // memmove is needed because the ranges usually overlap. Moving 3 slots from 2 to 1 copies
    // slots 2 to 4 onto 1 to 3 and leaves the old value in slot 4, which the caller must overwrite
    // or clear.
    memmove(&h->array[to - 1], &h->array[from - 1], static_cast<size_t>(count) * sizeof(TObject));
    return true;
}

void lua_newtable(lua_State* L) {
    luaC_checkGC(L);
    sethvalue(L->top, luaH_new(L, 0, 0));
    api_incr_top(L);
}

int lua_getmetatable(lua_State* L, int objindex) {
    const TObject* obj = index2adr(L, objindex);
    Table* mt = (obj == NULL) ? NULL : luaT_getmetatable(L, obj);
    // Nothing is pushed when 0 is returned, so the caller pops only after a 1.
    if (mt == NULL)
        return 0;
    sethvalue(L->top, mt);
    api_incr_top(L);
    return 1;
}

void lua_getfenv(lua_State* L, int idx) {
    StkId o = index2adr(L, idx);
    setobj2s(L->top, (o && isLfunction(o)) ? &clvalue(o)->l.g : gt(L));
    api_incr_top(L);
}

void lua_gettypemetatable(lua_State* L, int tag) {
    if (tag < 0 || tag >= LUA_NUMTAGS) {
        setnilvalue(L->top);
    } else {
        setobj2s(L->top, &G(L)->mt[tag]);
    }
    api_incr_top(L);
}

// A numeric field "n" decides; without one the result is the largest positive numeric key with a
// value, or 0. Gaps do not stop the search: slots 1 to 3 plus key 10 give 10, where
// luaA_countslots would give 3.
int lua_tablelength(lua_State* L, int idx) {
    Table* t = hvalue(index2adr(L, idx));
    const TObject* n = luaH_getstr(t, luaS_newliteral(L, "n"));
    if (ttisnumber(n))
        return luaO_toint32(nvalue(n));
    lua_Number best = 0;
    for (int i = t->sizearray; i > 0; i--) {
        if (!ttisnil(&t->array[i - 1])) {
            best = i;
            break;
        }
    }
    // Hash keys have no order, so every node is examined, which makes the cost grow with the size
    // of the hash part.
    for (int i = 0; i < sizenode(t); i++) {
        Node* node = gnode(t, i);
        if (ttisnumber(gkey(node)) && !ttisnil(gval(node)) && nvalue(gkey(node)) > best)
            best = nvalue(gkey(node));
    }
    return luaO_toint32(best);
}

// set functions (stack -> Lua)

void lua_settable(lua_State* L, int idx) {
    StkId t = index2adr(L, idx);
    luaV_settable(L, t ? t : &luaO_nilobject, L->top - 2, L->top - 1);
    // Key and value are popped only after the store, since they must stay on the stack while a
    // metamethod may run.
    L->top -= 2;  // pop index and value
}

void lua_rawset(lua_State* L, int idx) {
    StkId t = index2adr(L, idx);
    setobj2t(luaH_set(L, hvalue(t), L->top - 2), L->top - 1);
    L->top -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
    Table* h = hvalue(index2adr(L, idx));
    TObject* slot =
        static_cast<unsigned>(n) - 1u < static_cast<unsigned>(h->sizearray) ? &h->array[n - 1] : luaH_setnum(L, h, n);
    setobj2t(slot, L->top - 1);
    L->top--;
}

int lua_setmetatable(lua_State* L, int objindex) {
    TObject* obj = index2adr(L, objindex);
    // A nil on top selects the default metatable rather than none. Only tables and userdata carry
    // a metatable of their own; for other types the call returns 0, and the top value is popped in
    // every case.
    TObject* mt = (!ttisnil(L->top - 1)) ? L->top - 1 : defaultmeta(L);
    int res = 1;
    if (obj == NULL || !ttistable(mt)) {
        res = 0;
    } else {
        switch (ttype(obj)) {
        case LUA_TTABLE: hvalue(obj)->metatable = hvalue(mt); break;
        case LUA_TUSERDATA: uvalue(obj)->uv.metatable = hvalue(mt); break;
        default: res = 0;  // cannot set
        }
    }
    L->top--;
    return res;
}

int lua_setfenv(lua_State* L, int idx) {
    // The address is resolved before the pop, because a negative index counts from the top that
    // still includes the new environment. The popped value stays readable at L->top for the checks
    // below.
    StkId o = index2adr(L, idx);
    L->top--;
    if (o && isLfunction(o) && ttistable(L->top)) {
        clvalue(o)->l.g = *(L->top);
        return 1;
    }
    return 0;
}

void lua_settypemetatable(lua_State* L, int tag) {
    L->top--;
    if (tag >= 0 && tag < LUA_NUMTAGS && ttistable(L->top))
        setobj(&G(L)->mt[tag], L->top);
}

// `load' and `call' functions (run Lua code)

void lua_call(lua_State* L, int nargs, int nresults) {
    StkId func = L->top - (nargs + 1);
    luaD_call(L, func, nresults);
}

// Calls the function at f with the values at a and b and returns its truth value, leaving the
// height as it was. Both a and b are negative indices relative to the top at entry.
int luaA_callorder(lua_State* L, int f, int a, int b) {
    StkId top = L->top;
    int height = static_cast<int>(top - L->base);
    if (top + 3 <= L->ci->top && f > 0 && f <= height && a < 0 && -a <= height && b < 0 && -b <= height) {
        // the usual case, a sort's: stack slots only, and room in the frame
        setobj2s(top, L->base + (f - 1));
        setobj2s(top + 1, top + a);
        setobj2s(top + 2, top + b);
        L->top = top + 3;
    } else {
        pushcopy(L, f);
        // Each push shifts negative indices by one: a is lowered by 1 after the function, b by 2
        // after the function and a. An a of -1 therefore becomes -2 here.
        pushcopy(L, a - 1);
        pushcopy(L, b - 2);
    }
    luaD_call(L, L->top - 3, 1);
    int res = !l_isfalse(L->top - 1);
    L->top--;
    return res;
}

namespace {
struct CallS {  // data to `f_call'
    StkId func;
    int nresults;
};

struct CCallS {  // data to `f_Ccall'
    lua_CFunction func;
    void* ud;
};

void f_call(lua_State* L, void* ud) {
    CallS* c = static_cast<CallS*>(ud);
    luaD_call(L, c->func, c->nresults);
}

void f_Ccall(lua_State* L, void* ud) {
    CCallS* c = static_cast<CCallS*>(ud);
    // The closure is made inside the protected call, so running out of memory here is reported
    // through lua_cpcall's status instead of escaping it.
    Closure* cl = luaF_newCclosure(L, 0);
    cl->c.f = c->func;
    setclvalue(L->top, cl);  // push function
    incr_top(L);
    setpvalue(L->top, c->ud);  // push only argument
    incr_top(L);
    luaD_call(L, L->top - 2, 0);
}
}  // namespace

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
    ptrdiff_t func = 0;
    if (errfunc != 0) {
        StkId ef = index2adr(L, errfunc);
        // The handler is kept as an offset from the stack's start, since the stack may move during
        // the call. An offset of 0 means no handler, which is also the outcome for an index that
        // names nothing.
        func = ef ? savestack(L, ef) : 0;
    }
    CallS c;
    c.func = L->top - (nargs + 1);  // function to be called
    c.nresults = nresults;
    return luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
    CCallS c;
    c.func = func;
    c.ud = ud;
    return luaD_pcall(L, f_Ccall, &c, savestack(L, L->top), 0);
}

int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname) {
    ZIO z;
    if (!chunkname)
        chunkname = "?";
    luaZ_init(&z, reader, data, chunkname, L);
    // The first byte is looked at without being consumed, so the parser still sees the whole
    // chunk. 27 is the escape character "\033" that opens a binary chunk; any other start is read
    // as source text.
    int c = luaZ_lookahead(&z);
    return luaD_protectedparser(L, &z, (c == 27));
}

int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data) {
    TObject* o = L->top - 1;
    // A function with upvalues cannot be dumped: 0 is returned and the writer is not called. The
    // function stays on the stack in both cases.
    if (isLfunction(o) && clvalue(o)->l.nupvalues == 0) {
        luaU_dump(L, clvalue(o)->l.p, writer, data);
        return 1;
    }
    return 0;
}

// Garbage-collection functions (sizes in kilobytes)

int lua_getgcthreshold(lua_State* L) { return static_cast<int>(G(L)->GCthreshold >> 10); }

int lua_getgccount(lua_State* L) { return static_cast<int>(G(L)->nblocks >> 10); }

void lua_setgcthreshold(lua_State* L, int newthreshold) {
    // 4194304 kilobytes are 2^32 bytes, which a 32-bit lu_mem cannot hold after the shift, so such
    // values and negative ones mean no limit. A threshold of 0 makes the check below collect at
    // once.
    if (newthreshold < 0 || newthreshold >= 4194304)
        G(L)->GCthreshold = ~static_cast<lu_mem>(0);  // no limit
    else
        G(L)->GCthreshold = static_cast<lu_mem>(newthreshold) << 10;
    luaC_checkGC(L);
}

// miscellaneous functions

const char* lua_version(void) { return LUA_VERSION; }

int lua_error(lua_State* L) { luaG_errormsg(L); }

int lua_next(lua_State* L, int idx) {
    StkId t = index2adr(L, idx);
    // The key on top is replaced by the next key with its value written above it, hence the single
    // increment. Start with nil as the key; at the end the key is popped and 0 returned, leaving
    // just what was below it.
    int more = luaH_next(L, hvalue(t), L->top - 1);
    if (more)
        api_incr_top(L);
    else              // no more elements
        L->top -= 1;  // remove key
    return more;
}

void lua_concat(lua_State* L, int n) {
    if (n >= 2) {
        luaV_concat(L, n, static_cast<int>(L->top - L->base) - 1);
        // The result lies in the slot of the first operand, so three values shrink to one by
        // dropping two. The collection step follows, when the operands are off the stack and the
        // result is anchored.
        L->top -= (n - 1);
        luaC_checkGC(L);
    } else if (n == 0) {  // push empty string
        luaC_checkGC(L);
        setsvalue2s(L->top, luaS_newlstr(L, "", 0));  // never a null pointer: memcpy/memcmp forbid it
        api_incr_top(L);
    }
    // else n == 1; nothing to do
}

void* lua_newuserdata(lua_State* L, size_t size) {
    luaC_checkGC(L);
    Udata* u = luaS_newudata(L, size);
    setuvalue(L->top, u);
    api_incr_top(L);
    // The usable block begins behind the header. It belongs to the collector, so the address is
    // good only while the userdata is reachable.
    return u + 1;
}

int lua_pushupvalues(lua_State* L) {
    Closure* func = clvalue(L->base - 1);
    int n = func->c.nupvalues;
    // Room for all the upvalues and LUA_MINSTACK more is secured once, which is why the loop can
    // raise L->top without a check for each push.
    luaD_checkstack(L, n + LUA_MINSTACK);
    for (int i = 0; i < n; i++) {
        setobj2s(L->top, &func->c.upvalue[i]);
        L->top++;
    }
    return n;
}

static const char* aux_upvalue(lua_State* L, int funcindex, int n, TObject** val) {
    StkId fi = index2adr(L, funcindex);
    if (fi == NULL || !ttisfunction(fi) || n < 1)
        return NULL;
    Closure* f = clvalue(fi);
    if (f->c.isC) {
        if (n > f->c.nupvalues)
            return NULL;
        *val = &f->c.upvalue[n - 1];
        // Native upvalues have no names, so an empty string marks success; only null means there
        // is no such upvalue.
        return "";
    }
    Proto* p = f->l.p;
    // The bound is the number of recorded names, since the name is read below. A function without
    // those names therefore reports no upvalues here.
    if (n > p->sizeupvalues)
        return NULL;
    *val = f->l.upvals[n - 1]->v;
    return getstr(p->upvalues[n - 1]);
}

const char* lua_getupvalue(lua_State* L, int funcindex, int n) {
    TObject* val;
    const char* name = aux_upvalue(L, funcindex, n, &val);
    if (name) {
        setobj2s(L->top, val);
        api_incr_top(L);
    }
    return name;
}

const char* lua_setupvalue(lua_State* L, int funcindex, int n) {
    TObject* val;
    const char* name = aux_upvalue(L, funcindex, n, &val);
    // The value is popped only when the upvalue exists. After a null result it is still on the
    // stack and the caller must remove it.
    if (name) {
        L->top--;
        setobj(val, L->top);
    }
    return name;
}
