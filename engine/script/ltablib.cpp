// Table library: sizes through luaL_getn/luaL_setn, insertion, removal, joining and sorting.
#include "engine/script/lapi.h"
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/ldebug.h"
#include "engine/script/lualib.h"
#include "engine/script/llimits.h"
#include "engine/script/lvm.h"
#include "engine/script/lobject.h"
#include "engine/script/lstate.h"

#include <climits>
#include <cstring>
#include <utility>

#define aux_getn(L, n) (luaL_checktype(L, n, LUA_TTABLE), luaL_getn(L, n))

static int luaB_foreachi(lua_State* L) {
    int n = aux_getn(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    for (int i = 1; i <= n; i++) {
        lua_pushvalue(L, 2);
        lua_pushnumber(L, (lua_Number)i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 1);
    }
    return 0;
}

static int luaB_foreach(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushnil(L);  // first key
    for (;;) {
        if (lua_next(L, 1) == 0)
            return 0;
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);  // key
        lua_pushvalue(L, -3);  // value
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);  // value and result
    }
}

static int luaB_getn(lua_State* L) {
    lua_pushnumber(L, (lua_Number)aux_getn(L, 1));
    return 1;
}

static int luaB_setn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_setn(L, 1, luaL_checkint(L, 2));
    return 0;
}

// A size or position one past the int range wraps to the other end, as the stock library's int
// arithmetic does: one past a size of 2147483647 is -2147483648.
static int wrapint(long long n) { return static_cast<int>(static_cast<unsigned>(n)); }

// Above this many moves, a shift moves only the slots that hold values: a position far outside
// the table must not cost a step for every integer in between.
constexpr long long kSparseShift = 4096;

// Whether t[k] was nil before the shift, from the table of old values on the stack top.
static bool wasempty(lua_State* L, long long k) {
    lua_rawgeti(L, -1, int(k));
    const bool empty = lua_isnil(L, -1);
    lua_pop(L, 1);
    return empty;
}

// t[k + step] = t[k] for every k in first..last (step 1 or -1), as if done one slot at a time
// from the end the values move towards. Every key involved lies in the int range.
static void shiftslots(lua_State* L, long long first, long long last, int step) {
    if (first > last)
        return;
    const long long count = last - first + 1;
    if (count <= kSparseShift) {
        for (long long done = 0; done < count; done++) {
            const long long k = step > 0 ? last - done : first + done;
            // the rest of the shift in one move once it stays inside the array part
            const int rest = int(count - done);
            if (step > 0 ? luaA_rawmoveslots(L, 1, int(first), int(first + 1), rest)
                         : luaA_rawmoveslots(L, 1, int(k), int(k - 1), rest))
                return;
            lua_rawgeti(L, 1, int(k));
            lua_rawseti(L, 1, int(k + step));
        }
        return;
    }
    if (count <= INT_MAX && luaA_rawmoveslots(L, 1, int(first), int(first + step), int(count)))
        return;
    // The old values of the keys that move and of the keys they move onto, in a table of their own.
    const long long low = step > 0 ? first : first - 1, high = step > 0 ? last + 1 : last;
    lua_newtable(L);
    const int old = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        const lua_Number key = lua_type(L, -2) == LUA_TNUMBER ? lua_tonumber(L, -2) : 0.5;
        if (key >= static_cast<lua_Number>(low) && key <= static_cast<lua_Number>(high) &&
            key == static_cast<lua_Number>(static_cast<long long>(key))) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, old);  // old[key] = value; the key stays for lua_next
        } else {
            lua_pop(L, 1);
        }
    }
    // Only keys that held a value before can change: each gets the old value of k - step, or
    // nil when none moves onto it, and passes its own value on to k + step.
    lua_pushnil(L);
    while (lua_next(L, old)) {
        lua_pop(L, 1);
        const long long k = static_cast<long long>(lua_tonumber(L, -1));
        lua_pushvalue(L, old);
        if (k >= first && k <= last) {
            lua_rawgeti(L, -1, int(k));
            lua_rawseti(L, 1, int(k + step));
        }
        const long long from = k - step;
        const bool written = k >= first + step && k <= last + step;
        if (written && (from < first || from > last || wasempty(L, from))) {
            lua_pushnil(L);
            lua_rawseti(L, 1, int(k));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

static int luaB_tinsert(lua_State* L) {
    int v = lua_gettop(L);
    if (v == 2 && lua_type(L, 1) == LUA_TTABLE) {  // an append to a table whose size is kept
        int n = luaL_growsize(L, 1);
        if (n >= 0) {
            lua_pushvalue(L, 2);
            lua_rawseti(L, 1, n + 1);
            return 0;
        }
    }
    int n = wrapint(static_cast<long long>(aux_getn(L, 1)) + 1);
    int pos;
    if (v == 2) {
        pos = n;  // append
    } else {
        pos = luaL_checkint(L, 2);
        if (pos > n)
            n = pos;  // the array grows to the position
        v = 3;
    }
    luaL_setn(L, 1, n);
    shiftslots(L, pos, static_cast<long long>(n) - 1, 1);
    lua_pushvalue(L, v);
    lua_rawseti(L, 1, pos);
    return 0;
}

static int luaB_tremove(lua_State* L) {
    int n = aux_getn(L, 1);
    int pos = luaL_optint(L, 2, n);
    if (n <= 0)
        return 0;  // empty
    luaL_setn(L, 1, n - 1);
    lua_rawgeti(L, 1, pos);  // the result
    shiftslots(L, static_cast<long long>(pos) + 1, n, -1);
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    return 1;
}

// table.concat of array slots i..n that all hold narrow strings: the length is summed first and the
// result written once. False (nothing pushed) when the slots are not all such strings.
static bool concatslots(lua_State* L, const char* sep, size_t lsep, int i, int n) {
    luaA_checkgc(L);  // before the slots are read: the table and sep are arguments, safe from it
    TObject* slots = luaA_arrayslots(L, 1, n);
    if (slots == nullptr || i < 1 || i > n)
        return false;
    double total = static_cast<double>(lsep) * (n - i);
    for (int k = i; k <= n; k++) {
        const TObject* o = &slots[k - 1];
        if (!ttisstring(o))
            return false;
        total += static_cast<double>(tsvalue(o)->tsv.len);
    }
    // Too long for a string: the piecewise join would fail the same way, only minutes later.
    if (total >= LUA_MAXSTRLEN)
        luaG_runerror(L, "string size overflow");
    TString* block;
    char* out = luaA_openstring(L, static_cast<size_t>(total), &block);
    for (int k = i;; k++) {
        const TString* ts = tsvalue(&slots[k - 1]);
        std::memcpy(out, getstr(ts), ts->tsv.len);
        out += ts->tsv.len;
        if (k == n)
            break;
        std::memcpy(out, sep, lsep);
        out += lsep;
    }
    luaA_pushopenstring(L, block);
    return true;
}

// The slots' types and the result's length before the piecewise join: a slot that is no string or
// number fails as the join would, and a result past the largest string fails now, not after
// minutes of joining gigabytes. Numbers count as no text, their length unknown until converted.
static void checkconcat(lua_State* L, size_t lsep, int i, int n) {
    if (i > n)
        return;
    double total = static_cast<double>(lsep) * (static_cast<double>(n) - i);
    for (int k = i;; k++) {
        lua_rawgeti(L, 1, k);
        int t = lua_type(L, -1);
        luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
        if (t == LUA_TSTRING)
            total += static_cast<double>(lua_strlen(L, -1));
        lua_pop(L, 1);
        if (k == n)
            break;  // n may be the largest int
    }
    if (total >= LUA_MAXSTRLEN)
        luaG_runerror(L, "string size overflow");
}

static int str_concat(lua_State* L) {
    luaL_Buffer b;
    size_t lsep;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    int i = luaL_optint(L, 3, 1);
    int n = luaL_optint(L, 4, 0);
    luaL_checktype(L, 1, LUA_TTABLE);
    if (n == 0)
        n = luaL_getn(L, 1);
    if (concatslots(L, sep, lsep, i, n))
        return 1;
    checkconcat(L, lsep, i, n);
    luaL_buffinit(L, &b);
    for (; i <= n; i++) {
        lua_rawgeti(L, 1, i);
        int t = lua_type(L, -1);
        // A wide string cannot join the narrow result.
        luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
        luaL_addvalue(&b);
        if (i != n)
            luaL_addlstring(&b, sep, lsep);
        if (i == n)
            break;  // n may be the largest int
    }
    luaL_pushresult(&b);
    return 1;
}

// ---- Quicksort with median of three --------------------------------------------------------

// Raw reads and writes of the sorted table (argument 1) through the stack top, the array part
// inline; the table is found anew each time, since a comparison may grow the stack or the table.
static inline void getslot(lua_State* L, int n) {
    Table* h = hvalue(L->base);
    if (static_cast<unsigned>(n) - 1u < static_cast<unsigned>(h->sizearray) && L->top < L->ci->top) [[likely]] {
        setobj2s(L->top, &h->array[n - 1]);
        L->top++;
        return;
    }
    lua_rawgeti(L, 1, n);
}

static inline void setslot(lua_State* L, int n) {
    Table* h = hvalue(L->base);
    if (static_cast<unsigned>(n) - 1u < static_cast<unsigned>(h->sizearray)) [[likely]] {
        setobj2t(&h->array[n - 1], L->top - 1);
        L->top--;
        return;
    }
    lua_rawseti(L, 1, n);
}

static inline void popslots(lua_State* L, int n) { L->top -= n; }

static void set2(lua_State* L, int i, int j) {
    setslot(L, i);
    setslot(L, j);
}

// cmp: a comparison function stands at argument 2.
static int sort_comp(lua_State* L, bool cmp, int a, int b) {
    if (cmp)
        return luaA_callorder(L, 2, a, b);
    return lua_lessthan(L, a, b);
}

// After a partition around a[i]: [j, i] becomes the smaller part, sorted by recursion, and
// [l, u] the larger one, sorted by the loop.
static inline void smallerpart(int& l, int& u, int& i, int& j) {
    if (i - l < u - i) {
        j = l;
        i = i - 1;
        l = i + 2;
    } else {
        j = i + 1;
        i = u;
        u = j - 2;
    }
}

static void auxsort(lua_State* L, bool cmp, int l, int u) {
    while (l < u) {  // the larger half loops, the smaller one recurses
        int i, j;
        // order a[l], a[(l+u)/2] and a[u]
        getslot(L, l);
        getslot(L, u);
        if (sort_comp(L, cmp, -1, -2))  // a[u] < a[l]?
            set2(L, l, u);
        else
            popslots(L, 2);
        if (u - l == 1)
            break;
        i = l + (u - l) / 2;
        getslot(L, i);
        getslot(L, l);
        if (sort_comp(L, cmp, -2, -1)) {  // a[i] < a[l]?
            set2(L, i, l);
        } else {
            popslots(L, 1);
            getslot(L, u);
            if (sort_comp(L, cmp, -1, -2))  // a[u] < a[i]?
                set2(L, i, u);
            else
                popslots(L, 2);
        }
        if (u - l == 2)
            break;
        getslot(L, i);  // pivot
        lua_pushvalue(L, -1);
        getslot(L, u - 1);
        set2(L, i, u - 1);
        // a[l] <= P == a[u-1] <= a[u]; sort a[l+1..u-2]
        i = l;
        j = u - 1;
        for (;;) {
            while (getslot(L, ++i), sort_comp(L, cmp, -1, -2)) {
                if (i > u)
                    luaL_error(L, "invalid order function for sorting");
                popslots(L, 1);
            }
            while (getslot(L, --j), sort_comp(L, cmp, -3, -1)) {
                if (j < l)
                    luaL_error(L, "invalid order function for sorting");
                popslots(L, 1);
            }
            if (j < i) {
                popslots(L, 3);  // pivot, a[i], a[j]
                break;
            }
            set2(L, i, j);
        }
        getslot(L, u - 1);
        getslot(L, i);
        set2(L, u - 1, i);  // the pivot goes to a[i]
        smallerpart(l, u, i, j);
        auxsort(L, cmp, j, i);
    }
}

// The same quicksort on the table's array slots in place, for arrays of numbers only or strings
// only with no comparison function: such a comparison runs no script code, allocates nothing and
// raises no error, so the table cannot change under it and every step, the order of equal elements
// included, is the one auxsort takes through the stack.
template <typename Less>
static void slotsort(lua_State* L, TObject* a, int l, int u, Less less) {
    while (l < u) {
        int i, j;
        if (less(a[u], a[l]))
            std::swap(a[l], a[u]);
        if (u - l == 1)
            break;
        i = l + (u - l) / 2;
        if (less(a[i], a[l]))
            std::swap(a[i], a[l]);
        else if (less(a[u], a[i]))
            std::swap(a[i], a[u]);
        if (u - l == 2)
            break;
        TObject pivot = a[i];
        std::swap(a[i], a[u - 1]);
        i = l;
        j = u - 1;
        for (;;) {
            while (less(a[++i], pivot)) {
                if (i >= u)  // a[u] >= pivot stops the scan first; an order that does not is refused
                    luaL_error(L, "invalid order function for sorting");
            }
            while (less(pivot, a[--j])) {
                if (j <= l)
                    luaL_error(L, "invalid order function for sorting");
            }
            if (j < i)
                break;
            std::swap(a[i], a[j]);
        }
        std::swap(a[u - 1], a[i]);
        smallerpart(l, u, i, j);
        slotsort(L, a, j, i, less);
    }
}

// Sorts slots 1..n in place when they allow it (see slotsort); false leaves the table untouched.
static bool sortslots(lua_State* L, int n) {
    TObject* slots = luaA_arrayslots(L, 1, n);
    if (slots == nullptr || n < 2)
        return false;
    TObject* a = slots - 1;  // a[1] is the first element
    int kind = ttype(&a[1]);
    if (kind != LUA_TNUMBER && kind != LUA_TSTRING)
        return false;
    for (int k = 2; k <= n; k++)
        if (ttype(&a[k]) != kind)
            return false;
    if (kind == LUA_TNUMBER)
        slotsort(L, a, 1, n, [](const TObject& x, const TObject& y) { return nvalue(&x) < nvalue(&y); });
    else
        slotsort(L, a, 1, n, [L](const TObject& x, const TObject& y) { return luaV_lessthan(L, &x, &y) != 0; });
    return true;
}

static int luaB_sort(lua_State* L) {
    int n = aux_getn(L, 1);
    luaL_checkstack(L, 40, "");  // enough for arrays below 2^40
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    bool cmp = !lua_isnil(L, 2);
    if (!cmp && sortslots(L, n))
        return 0;
    auxsort(L, cmp, 1, n);
    return 0;
}

static const luaL_reg tab_funcs[] = {
    {"concat", str_concat},   {"foreach", luaB_foreach}, {"foreachi", luaB_foreachi},
    {"getn", luaB_getn},      {"setn", luaB_setn},       {"sort", luaB_sort},
    {"insert", luaB_tinsert}, {"remove", luaB_tremove},  {nullptr, nullptr},
};

int luaopen_table(lua_State* L) {
    luaL_openlib(L, LUA_TABLIBNAME, tab_funcs, 0);
    return 1;
}
