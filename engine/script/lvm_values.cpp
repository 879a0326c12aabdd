// The value operations the register virtual machine falls back to: conversions, table access
// through tag methods, comparisons and concatenation.
#include "engine/script/lvm.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "engine/script/ldebug.h"
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"

const TObject* luaV_tonumber(const TObject* obj, TObject* n) {
    lua_Number num;
    if (ttisnumber(obj))
        return obj;
    if (ttisstring(obj) && luaO_str2d(svalue(obj), &num)) {
        setnvalue(n, num);
        return n;
    }
    if (ttiswstring(obj) && luaO_wstr2d(wsvalue(obj), &num)) {
        setnvalue(n, num);
        return n;
    }
    return NULL;
}

// The "%.14g" text of a number; integers below 10^14 take a shortcut with the same digits.
static int number2str(char* s, size_t size, lua_Number v) {
    if (v > -1e14 && v < 1e14 && v == static_cast<lua_Number>(static_cast<long long>(v)) &&
        !(v == 0 && std::signbit(v))) {
        long long k = static_cast<long long>(v);
        unsigned long long u = k < 0 ? 0ull - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        int len = 0;
        if (k < 0)
            s[len++] = '-';
        while (n > 0)
            s[len++] = digits[--n];
        s[len] = '\0';
        return len;
    }
    return snprintf(s, size, LUA_NUMBER_FMT, v);
}

int luaV_tostring(lua_State* L, StkId obj) {
    if (!ttisnumber(obj))
        return 0;
    char s[32];
    int n = number2str(s, sizeof(s), nvalue(obj));
    setsvalue2s(obj, luaS_newlstr(L, s, static_cast<size_t>(n)));
    return 1;
}

int luaV_towstring(lua_State* L, StkId obj) {
    if (!ttisnumber(obj))
        return 0;
    char s[32];
    int n = number2str(s, sizeof(s), nvalue(obj));
    lua_WChar units[32];
    for (int i = 0; i < n; i++)
        units[i] = static_cast<unsigned char>(s[i]);
    setwsvalue(obj, luaS_newlwstr(L, units, static_cast<size_t>(n)));
    return 1;
}

// Calls f(p1, p2) and stores its one result in res (a stack slot).
void luaV_callTMres(lua_State* L, StkId res, const TObject* f, const TObject* p1, const TObject* p2) {
    ptrdiff_t result = savestack(L, res);
    setobj2s(L->top, f);       // push function
    setobj2s(L->top + 1, p1);  // 1st argument
    setobj2s(L->top + 2, p2);  // 2nd argument
    luaD_checkstack(L, 3);
    L->top += 3;
    luaD_call(L, L->top - 3, 1);
    res = restorestack(L, result);
    L->top--;
    setobjs2s(res, L->top);
}

static void callTM(lua_State* L, const TObject* f, const TObject* p1, const TObject* p2, const TObject* p3) {
    setobj2s(L->top, f);       // push function
    setobj2s(L->top + 1, p1);  // 1st argument
    setobj2s(L->top + 2, p2);  // 2nd argument
    setobj2s(L->top + 3, p3);  // 3th argument
    luaD_checkstack(L, 4);
    L->top += 4;
    luaD_call(L, L->top - 4, 0);
}

void luaV_gettable(lua_State* L, const TObject* t, TObject* key, StkId val) {
    TObject mtobj;
    for (int loop = 0; loop < MAXTAGLOOP; loop++) {
        const TObject* tm;
        if (ttistable(t)) {  // `t' is a table?
            Table* h = hvalue(t);
            const TObject* res = luaH_get(h, key);  // do a primitive get
            if (!ttisnil(res) || (tm = fasttm(L, h->metatable, TM_INDEX)) == NULL) {
                setobj2s(val, res);
                return;
            }
            // else will try the tag method
        } else {
            tm = luaT_gettmbyobj(L, t, TM_INDEX);
            if (ttisnil(tm)) {
                // a userdata without `__index' indexes its metatable itself
                Table* mt = luaT_getmetatable(L, t);
                if (mt == NULL)
                    luaG_typeerror(L, t, "index");
                sethvalue(&mtobj, mt);
                t = &mtobj;
                continue;
            }
        }
        if (ttisfunction(tm)) {
            luaV_callTMres(L, val, tm, t, key);
            return;
        }
        t = tm;  // else repeat with `tm'
    }
    luaG_runerror(L, "loop in gettable");
}

void luaV_settable(lua_State* L, const TObject* t, TObject* key, StkId val) {
    for (int loop = 0; loop < MAXTAGLOOP; loop++) {
        const TObject* tm;
        if (ttistable(t)) {  // `t' is a table?
            Table* h = hvalue(t);
            TObject* oldval = luaH_set(L, h, key);  // do a primitive set
            if (!ttisnil(oldval) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == NULL) {
                setobj2t(oldval, val);
                return;
            }
            // else will try the tag method
        } else if (ttisnil(tm = luaT_gettmbyobj(L, t, TM_NEWINDEX))) {
            luaG_typeerror(L, t, "index");
        }
        if (ttisfunction(tm)) {
            callTM(L, tm, t, key, val);
            return;
        }
        t = tm;  // else repeat with `tm'
    }
    luaG_runerror(L, "loop in settable");
}

int luaV_callbinTM(lua_State* L, const TObject* p1, const TObject* p2, StkId res, TMS event) {
    const TObject* tm = luaT_gettmbyobj(L, p1, event);  // try first operand
    if (ttisnil(tm))
        tm = luaT_gettmbyobj(L, p2, event);  // try second operand
    if (!ttisfunction(tm))
        return 0;
    luaV_callTMres(L, res, tm, p1, p2);
    return 1;
}

static const TObject* get_compTM(lua_State* L, Table* mt1, Table* mt2, TMS event) {
    const TObject* tm1 = fasttm(L, mt1, event);
    if (tm1 == NULL)
        return NULL;  // no metamethod
    if (mt1 == mt2)
        return tm1;  // same metatables => same metamethods
    const TObject* tm2 = fasttm(L, mt2, event);
    if (tm2 == NULL)
        return NULL;  // no metamethod
    if (luaO_rawequalObj(tm1, tm2))
        return tm1;  // same metamethods?
    return NULL;
}

static int call_orderTM(lua_State* L, const TObject* p1, const TObject* p2, TMS event) {
    const TObject* tm1 = luaT_gettmbyobj(L, p1, event);
    if (ttisnil(tm1))
        return -1;  // no metamethod?
    const TObject* tm2 = luaT_gettmbyobj(L, p2, event);
    if (!luaO_rawequalObj(tm1, tm2))
        return -1;  // different metamethods?
    luaV_callTMres(L, L->top, tm1, p1, p2);
    return !l_isfalse(L->top);
}

static int luaV_strcmp(const TString* ls, const TString* rs) {
    const char* l = getstr(ls);
    size_t ll = ls->tsv.len;
    const char* r = getstr(rs);
    size_t lr = rs->tsv.len;
    for (;;) {
        int temp = strcoll(l, r);
        if (temp != 0)
            return temp;
        // strings are equal up to a `\0'
        size_t len = strlen(l);  // index of first `\0' in both strings
        if (len == lr)
            return (len == ll) ? 0 : 1;  // r is finished?
        if (len == ll)
            return -1;  // l is finished: l is smaller than r
        // both strings longer than `len'; go on comparing (after the `\0')
        len++;
        l += len;
        ll -= len;
        r += len;
        lr -= len;
    }
}

int luaV_lessthan(lua_State* L, const TObject* l, const TObject* r) {
    int res;
    if (ttype(l) != ttype(r))
        luaG_ordererror(L, l, r);
    if (ttisnumber(l))
        return nvalue(l) < nvalue(r);
    if (ttisstring(l))
        return luaV_strcmp(tsvalue(l), tsvalue(r)) < 0;
    if ((res = call_orderTM(L, l, r, TM_LT)) != -1)
        return res;
    luaG_ordererror(L, l, r);
}

int luaV_lessequal(lua_State* L, const TObject* l, const TObject* r) {
    int res;
    if (ttype(l) != ttype(r))
        luaG_ordererror(L, l, r);
    if (ttisnumber(l))
        return nvalue(l) <= nvalue(r);
    if (ttisstring(l))
        return luaV_strcmp(tsvalue(l), tsvalue(r)) <= 0;
    if ((res = call_orderTM(L, l, r, TM_LE)) != -1)
        return res;  // first try `le'
    if ((res = call_orderTM(L, r, l, TM_LT)) != -1)
        return !res;  // else try `lt'
    luaG_ordererror(L, l, r);
}

int luaV_equalval(lua_State* L, const TObject* t1, const TObject* t2) {
    const TObject* tm;
    switch (ttype(t1)) {
    case LUA_TNIL: return 1;
    case LUA_TNUMBER: return nvalue(t1) == nvalue(t2);
    case LUA_TBOOLEAN: return bvalue(t1) == bvalue(t2);  // true must be 1 !!
    case LUA_TLIGHTUSERDATA: return pvalue(t1) == pvalue(t2);
    case LUA_TUSERDATA:
        if (uvalue(t1) == uvalue(t2))
            return 1;
        tm = get_compTM(L, uvalue(t1)->uv.metatable, uvalue(t2)->uv.metatable, TM_EQ);
        break;  // will try TM
    case LUA_TTABLE:
        if (hvalue(t1) == hvalue(t2))
            return 1;
        tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
        break;  // will try TM
    default: return gcvalue(t1) == gcvalue(t2);
    }
    if (tm == NULL)
        return 0;                      // no TM?
    luaV_callTMres(L, L->top, tm, t1, t2);  // call TM
    return !l_isfalse(L->top);
}

// A value that takes part in a concatenation run: narrow mode takes strings (numbers converted),
// wide mode wide strings (numbers converted to wide).
static int concatable(lua_State* L, StkId o, bool wide) {
    if (wide)
        return ttiswstring(o) || luaV_towstring(L, o);
    return ttisstring(o) || luaV_tostring(L, o);
}

void luaV_concat(lua_State* L, int total, int last) {
    bool wide = false;
    for (StkId p = L->base + last; p > L->base + last - total; p--) {
        if (ttisstring(p))
            break;
        if (ttiswstring(p)) {
            wide = true;
            break;
        }
    }
    size_t unit = wide ? sizeof(lua_WChar) : 1;
    do {
        StkId top = L->base + last + 1;
        int n = 2;  // number of elements handled in this pass (at least 2)
        if (!concatable(L, top - 2, wide) || !concatable(L, top - 1, wide)) {
            if (!luaV_callbinTM(L, top - 2, top - 1, top - 2, TM_CONCAT))
                luaG_concaterror(L, top - 2, top - 1);
        } else if (tsvalue(top - 1)->tsv.len > 0) {  // if len=0, do nothing
            // at least two string values; get as many as possible
            double tl = static_cast<double>(tsvalue(top - 1)->tsv.len) + static_cast<double>(tsvalue(top - 2)->tsv.len);
            while (n < total && concatable(L, top - n - 1, wide)) {  // collect total length
                tl += static_cast<double>(tsvalue(top - n - 1)->tsv.len);
                n++;
            }
            if (tl >= LUA_MAXSTRLEN)
                luaG_runerror(L, "string size overflow");
            size_t len = static_cast<size_t>(tl);
            // narrow text is written straight into the new string's block, wide text goes through the buffer
            TString* block = NULL;
            char* buffer = wide ? luaZ_openspace(L, &G(L)->buff, len * unit) : luaS_reserve(L, len, &block);
            size_t pos = 0;
            for (int i = n; i > 0; i--) {  // concat all strings
                size_t l = tsvalue(top - i)->tsv.len;
                memcpy(buffer + pos * unit, reinterpret_cast<const char*>(tsvalue(top - i) + 1), l * unit);
                pos += l;
            }
            if (wide) {
                setwsvalue(top - n, luaS_newlwstr(L, reinterpret_cast<const lua_WChar*>(buffer), pos));
            } else {
                setsvalue2s(top - n, luaS_intern(L, block));
            }
        }
        total -= n - 1;  // got `n' strings to create 1 new
        last -= n - 1;
    } while (total > 1);  // repeat until only 1 result left
}
