// Base library (global functions) and the coroutine library.
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/ltable.h"
#include "engine/script/llimits.h"
#include "engine/script/lualib.h"
#include "engine/script/script_text.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Gives scripts their global functions and the coroutine table, and prepares the state that
// `require` depends on. Each function reads its arguments from the bottom of its own stack frame
// and returns how many values on top are results, so the order of pushes is what a change must
// preserve. Narrow and wide strings are distinct types, and conversions between them work unit by
// unit through the low byte. `luaopen_base` registers the tables and creates the one where
// `require` records loaded packages, while small helpers pass intermediate values to their callers
// on the stack.
#define REQTAB "_LOADED"
// Names both the script global and the environment variable that `pushpath` looks up.
#define LUA_PATH "LUA_PATH"
#define LUA_PATH_SEP ';'
#define LUA_PATH_MARK '?'
// For package `foo` this tries `foo` first, then `foo.lua`.
#define LUA_PATH_DEFAULT "?;?.lua"

// Numbers count as narrow because `lua_tostring` converts them. A wide string fails the test,
// which lets callers reject it before asking for narrow text.
static bool IsNarrow(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
}

// ---- print, tostring, towstring, tonumber --------------------------------------------------

static int luaB_print(lua_State* L) {
    int n = lua_gettop(L);
    std::string line;
    lua_getglobal(L, "tostring");
    lua_getglobal(L, "towstring");
    for (int i = 1; i <= n; i++) {
        bool wide = lua_type(L, i) == LUA_TWSTRING;
        // The two converters stay on top of the arguments between rounds, `towstring` at -1 and
        // `tostring` at -2. The pop at the end of the round restores that layout.
        lua_pushvalue(L, wide ? -1 : -2);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (i > 1)
            line += '\t';
        if (wide) {
            if (lua_type(L, -1) != LUA_TWSTRING)
                return luaL_error(L, "`tostring' must return a string to `print'");
            AppendUtf8(line, lua_towstring(L, -1), lua_strlen(L, -1));
        } else {
            const char* s = IsNarrow(L, -1) ? lua_tostring(L, -1) : nullptr;
            if (s == nullptr)
                return luaL_error(L, "`tostring' must return a string to `print'");
            line.append(s, lua_strlen(L, -1));
        }
        lua_pop(L, 1);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}

// "table: 0x...", and the like for functions, userdata and threads (argument 1, shown as type);
// false for the other types.
static bool DescribeReference(lua_State* L, int type, char* buff, size_t size) {
    switch (type) {
    case LUA_TTABLE: std::snprintf(buff, size, "table: %p", lua_topointer(L, 1)); return true;
    case LUA_TFUNCTION: std::snprintf(buff, size, "function: %p", lua_topointer(L, 1)); return true;
    case LUA_TUSERDATA: std::snprintf(buff, size, "userdata: %p", lua_touserdata(L, 1)); return true;
    case LUA_TTHREAD: std::snprintf(buff, size, "thread: %p", static_cast<void*>(lua_tothread(L, 1))); return true;
    default: return false;
    }
}

// A whole number of at most 14 digits as "%.14g" writes it, without the round through printf;
// false for any other number (-0 included, which prints as "-0").
static bool PushWhole(lua_State* L, lua_Number n) {
    // The range test comes first because converting an out-of-range double to long long is
    // undefined. It is written as a negation so that NaN, which fails both comparisons, is refused
    // too. The largest value accepted is 99999999999999, which has 14 digits.
    if (!(n > -1e14 && n < 1e14) || n != static_cast<lua_Number>(static_cast<long long>(n)) ||
        (n == 0 && std::signbit(n)))
        return false;
    long long v = static_cast<long long>(n);
    // Negating in unsigned arithmetic yields the magnitude without signed overflow.
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    // Digits are written backwards from the end of the buffer: -120 gives 0, 2, 1 and then the
    // minus sign, leaving p at "-120". The do loop makes zero produce one digit.
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    lua_pushlstring(L, p, static_cast<size_t>(end - p));
    return true;
}

// A `__tostring` metamethod takes precedence over the built-in forms. Whole numbers take the short
// route through `PushWhole`, and other numbers use the interpreter's own conversion. Nil is what
// remains once `DescribeReference` has refused the type.
static int luaB_tostring(lua_State* L) {
    char buff[128];
    luaL_checkany(L, 1);
    if (luaL_callmeta(L, 1, "__tostring"))
        return 1;
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
        if (!PushWhole(L, lua_tonumber(L, 1)))
            lua_pushstring(L, lua_tostring(L, 1));
        return 1;
    case LUA_TSTRING: lua_pushvalue(L, 1); return 1;
    case LUA_TWSTRING: {
        // The low byte of each unit.
        size_t n = lua_strlen(L, 1);
        const lua_WChar* w = lua_towstring(L, 1);
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; i++)
            bytes[i] = static_cast<char>(w[i] & 0xFF);
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    }
    case LUA_TBOOLEAN: lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false"); return 1;
    case LUA_TLIGHTUSERDATA: DescribeReference(L, LUA_TUSERDATA, buff, sizeof buff); break;
    default:
        if (!DescribeReference(L, lua_type(L, 1), buff, sizeof buff)) {
            lua_pushliteral(L, "nil");
            return 1;
        }
    }
    lua_pushstring(L, buff);
    return 1;
}

// Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes unit
// 0x00E9, not 0xFFE9.
static void PushWidened(lua_State* L, const char* s, size_t n) {
    std::basic_string<lua_WChar> units(n, 0);
    for (size_t i = 0; i < n; i++)
        units[i] = static_cast<unsigned char>(s[i]);
    lua_pushlwstring(L, units.data(), n);
}

// Wide counterpart of `luaB_tostring`, but without a metamethod lookup. Booleans and light
// userdata have no case here and `DescribeReference` refuses them, so they end in the argument
// error.
static int luaB_towstring(lua_State* L) {
    char buff[128];
    luaL_checkany(L, 1);
    switch (lua_type(L, 1)) {
    case LUA_TNIL: PushWidened(L, "nil", 3); return 1;
    case LUA_TNUMBER:
        // `lua_towstring` converts the stack slot in place, so it is applied to a copy, and that
        // copy is the result.
        lua_pushvalue(L, 1);
        lua_towstring(L, -1);
        return 1;
    case LUA_TSTRING: PushWidened(L, lua_tostring(L, 1), lua_strlen(L, 1)); return 1;
    case LUA_TWSTRING: lua_pushvalue(L, 1); return 1;
    default:
        if (!DescribeReference(L, lua_type(L, 1), buff, sizeof buff))
            return luaL_argerror(L, 1, "value expected");
    }
    PushWidened(L, buff, std::strlen(buff));
    return 1;
}

// strtoul of the 32-bit runtime: saturates at 4294967295 and negates after a minus sign.
static bool ConvertBased(const char* s1, int base, lua_Number* result) {
    const char* p = s1;
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = (*p == '-');
        p++;
    }
    // `strtoull` would skip spaces and take a sign of its own, so a second one is refused here;
    // otherwise "--5" or "- 5" would pass.
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+')
        return false;
    char* end;
    // `strtoull` sets errno on overflow but does not clear it on success, so an old ERANGE would
    // look like a new overflow.
    errno = 0;
    unsigned long long m = std::strtoull(p, &end, base);
    if (end == p)
        return false;
    while (std::isspace(static_cast<unsigned char>(*end)))
        end++;
    if (*end != '\0')
        return false;
    uint32_t v;
    // Saturation is decided before the sign, so an oversized value becomes 4294967295 even after a
    // minus.
    if (errno == ERANGE || m > 0xFFFFFFFFull)
        v = 0xFFFFFFFFu;
    else
        v = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(m)) : static_cast<uint32_t>(m);
    *result = static_cast<lua_Number>(v);
    return true;
}

// Base 10 uses the interpreter's own number conversion, which allows fractions. Other bases go
// through `ConvertBased` and give whole numbers from 0 to 4294967295. Text that does not convert
// gives nil, while a base outside 2 to 36 raises an error.
static int luaB_tonumber(lua_State* L) {
    int base = luaL_optint(L, 2, 10);
    if (base == 10) {
        luaL_checkany(L, 1);
        if (lua_isnumber(L, 1)) {
            lua_pushnumber(L, lua_tonumber(L, 1));
            return 1;
        }
    } else {
        std::string reduced;
        const char* s1;
        if (lua_type(L, 1) == LUA_TWSTRING) {
            size_t n = lua_strlen(L, 1);
            luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
            // Wide text of 100 units or more is answered with nil without being parsed.
            if (n >= 100) {
                lua_pushnil(L);
                return 1;
            }
            const lua_WChar* w = lua_towstring(L, 1);
            for (size_t i = 0; i < n; i++)
                reduced += static_cast<char>(w[i] & 0xFF);
            s1 = reduced.c_str();
        } else {
            s1 = luaL_checkstring(L, 1);
            luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
        }
        lua_Number value;
        if (ConvertBased(s1, base, &value)) {
            lua_pushnumber(L, value);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// ---- errors, metatables, environments ------------------------------------------------------

static int luaB_error(lua_State* L) {
    int level = luaL_optint(L, 2, 1);
    luaL_checkany(L, 1);
    if (!lua_isstring(L, 1) || level == 0) {
        lua_pushvalue(L, 1);  // propagate the value unchanged
    } else {
        // A wide message meets the narrow position prefix: the concatenation error.
        luaL_where(L, level);
        lua_pushvalue(L, 1);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// A `__metatable` field hides the real metatable: its value is returned instead. The raw read
// keeps the metatable's own metamethods out of the lookup. The field name comes from upvalue 1,
// which `base_open` supplies, so the function cannot be registered without it.
static int luaB_getmetatable(lua_State* L) {
    luaL_checkany(L, 1);
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));  // "__metatable", interned once at start-up
    lua_rawget(L, -2);
    if (lua_isnil(L, -1))
        lua_pop(L, 1);  // unprotected: the metatable itself
    return 1;
}

static int luaB_setmetatable(lua_State* L) {
    int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    // A missing argument has type none, not nil, so removing a metatable takes an explicit nil.
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    if (lua_getmetatable(L, 1)) {
        lua_pushvalue(L, lua_upvalueindex(1));  // "__metatable"
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            luaL_error(L, "cannot change a protected metatable");
    }
    // Drops the old metatable and the field read from it, so that the new one is on top for
    // `lua_setmetatable`. That call pops it, which leaves the table as the result.
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// Pushes the function that argument 1 denotes, either directly or as a call level, where 1 is the
// caller of the running function. Used by both `luaB_getfenv` and `luaB_setfenv`.
static void getfunc(lua_State* L) {
    if (lua_isfunction(L, 1)) {
        lua_pushvalue(L, 1);
    } else {
        lua_Debug ar;
        int level = luaL_optint(L, 1, 1);
        luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
        if (lua_getstack(L, level, &ar) == 0)
            luaL_argerror(L, 1, "invalid level");
        lua_getinfo(L, "f", &ar);
        // A tail call leaves a level with no function behind it, which shows up here as nil.
        if (lua_isnil(L, -1))
            luaL_error(L, "no function environment for tail call at level %d", level);
    }
}

// Expects a function on top and leaves two more values above it: the environment and its `__fenv`
// field, nil if absent. Callers must drop whichever they do not need: `luaB_getfenv` pops the nil,
// and `luaB_setfenv` pops both to get back to the function.
static int aux_getfenv(lua_State* L) {
    lua_getfenv(L, -1);
    lua_pushliteral(L, "__fenv");
    lua_rawget(L, -2);
    return !lua_isnil(L, -1);
}

static int luaB_getfenv(lua_State* L) {
    getfunc(L);
    if (!aux_getfenv(L))
        lua_pop(L, 1);  // no __fenv: the real environment
    return 1;
}

static int luaB_setfenv(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    getfunc(L);
    if (aux_getfenv(L))
        luaL_error(L, "`setfenv' cannot change a protected environment");
    else
        lua_pop(L, 2);
    lua_pushvalue(L, 2);
    // Level 0 replaces the globals of the running thread instead of the environment of one
    // function. Otherwise the function from `getfunc` is just below the new table, at -2.
    if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0)
        lua_replace(L, LUA_GLOBALSINDEX);
    else if (lua_setfenv(L, -2) == 0)
        luaL_error(L, "`setfenv' cannot change environment of given function");
    return 0;
}

// ---- tables and values ---------------------------------------------------------------------

static int luaB_rawequal(lua_State* L) {
    luaL_checkany(L, 1);
    luaL_checkany(L, 2);
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

static int luaB_rawget(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    lua_rawget(L, 1);
    return 1;
}

static int luaB_rawset(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_rawset(L, 1);
    return 1;
}

static int luaB_gcinfo(lua_State* L) {
    lua_pushnumber(L, (lua_Number)lua_getgccount(L));
    lua_pushnumber(L, (lua_Number)lua_getgcthreshold(L));
    return 2;
}

// Setting the threshold is what triggers the work: the default of 0 is below the memory in use, so
// a collection starts at once.
static int luaB_collectgarbage(lua_State* L) {
    lua_setgcthreshold(L, luaL_optint(L, 1, 0));
    return 0;
}

static int luaB_type(lua_State* L) {
    luaL_checkany(L, 1);
    lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
    return 1;
}

static int luaB_next(lua_State* L) {
    // The short path works directly on the stack slots and applies only to exactly two arguments
    // with a table first. A missing key, extra arguments or a wrong type go through the checked
    // calls below.
    StkId t = L->base;
    if (L->top - t == 2 && ttistable(t)) [[likely]] {  // next(t, k), as a generic for calls it
        if (luaH_next(L, hvalue(t), t + 1)) {  // the key and value replace k
            L->top = t + 3;
            return 2;
        }
        // After the last entry nil overwrites the key slot, which is already on top, so it is the
        // single result that ends the loop.
        setnilvalue(t + 1);
        return 1;
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    // Makes a missing key nil, which starts the traversal, and drops extra arguments.
    lua_settop(L, 2);
    if (lua_next(L, 1))
        return 2;
    lua_pushnil(L);
    return 1;
}

// Returns the iterator, the table and a nil starting key for a generic `for`. `next` is looked up
// in the globals at each call, so a script's replacement takes effect.
static int luaB_pairs(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushliteral(L, "next");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// Acts as both the loop's starter and its iterator. `ipairs(t)` returns `ipairs`, `t` and 0; the
// loop then calls `ipairs(t, 0)`, which returns 1 and `t[1]`. For a table of two elements the call
// with 2 finds nil at index 3 and returns nothing, which ends the loop.
static int luaB_ipairs(lua_State* L) {
    lua_Number i = lua_tonumber(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    // Testing for an absent argument separates the opening call from the first step, as both give
    // an index of 0.
    if (i == 0 && lua_isnone(L, 2)) {  // start of the loop
        lua_pushliteral(L, "ipairs");
        lua_rawget(L, LUA_GLOBALSINDEX);
        lua_pushvalue(L, 1);
        lua_pushnumber(L, 0);
        return 3;
    }
    i++;
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, luaO_toint32(i));
    return lua_isnil(L, -1) ? 0 : 2;
}

static int luaB_assert(lua_State* L) {
    luaL_checkany(L, 1);
    if (!lua_toboolean(L, 1))
        return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
    lua_settop(L, 1);
    return 1;
}

static int luaB_unpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = luaL_getn(L, 1);
    // A C function is guaranteed only a small number of free slots, so room for all n values must
    // be secured before pushing.
    luaL_checkstack(L, n, "table too big to unpack");
    for (int i = 1; i <= n; i++)
        lua_rawgeti(L, 1, i);
    return n;
}

// ---- calls and loading ---------------------------------------------------------------------

static int luaB_pcall(lua_State* L) {
    luaL_checkany(L, 1);
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

static int luaB_xpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_insert(L, 1);  // error handler below the function
    int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    // The status takes the handler's slot, which puts it in front of the results.
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Turns a load status into script results: the compiled chunk alone, or nil and the message. The
// loader has already left the chunk or the message on top.
static int load_aux(lua_State* L, int status) {
    if (status == 0)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);  // nil, then the message
    return 2;
}

// The chunk is named after its own source text when no name is given. Passing the length keeps
// zero bytes inside the string from cutting it short.
static int luaB_loadstring(lua_State* L) {
    size_t l;
    const char* s = luaL_checklstring(L, 1, &l);
    const char* chunkname = luaL_optstring(L, 2, s);
    return load_aux(L, luaL_loadbuffer(L, s, l, chunkname));
}

static int luaB_loadfile(lua_State* L) {
    const char* fname = luaL_optstring(L, 1, nullptr);
    return load_aux(L, luaL_loadfile(L, fname));
}

static int luaB_dofile(lua_State* L) {
    const char* fname = luaL_optstring(L, 1, nullptr);
    // The height is taken before loading. The call consumes the chunk, so whatever stands above
    // this height afterwards is a result.
    int n = lua_gettop(L);
    int status = luaL_loadfile(L, fname);
    if (status != 0)
        lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - n;
}

// ---- require -------------------------------------------------------------------------------

// Pushes the search path: the global LUA_PATH when it is a narrow string (a wide one does not
// count), else the environment variable, else the default. Kept on the stack while in use.
static const char* pushpath(lua_State* L) {
    lua_getglobal(L, LUA_PATH);
    if (IsNarrow(L, -1))
        return lua_tostring(L, -1);
    lua_pop(L, 1);
    const char* path = std::getenv(LUA_PATH);
    if (path == nullptr)
        path = LUA_PATH_DEFAULT;
    // The returned pointer refers to the interpreter's copy on the stack, so it does not depend on
    // the environment block.
    lua_pushstring(L, path);
    return lua_tostring(L, -1);
}

// Pushes one component of the path and returns the place where it ended, to be passed in again.
// For "?;?.lua" the first call pushes "?" and stops at the semicolon, the second pushes "?.lua"
// and stops at the end, and the third returns null and pushes nothing.
static const char* pushnextpath(lua_State* L, const char* path) {
    if (*path == '\0')
        return nullptr;
    if (*path == LUA_PATH_SEP)
        path++;
    const char* l = std::strchr(path, LUA_PATH_SEP);
    if (l == nullptr)
        l = path + std::strlen(path);
    lua_pushlstring(L, path, static_cast<size_t>(l - path));
    return l;
}

// Builds a file name from the template on top, with the package name at index 1. "?.lua" and `foo`
// push "", "foo" and ".lua", which are joined into "foo.lua". The template stays below the result,
// so the pointer into it remains valid throughout.
static void pushcomposename(lua_State* L) {
    const char* path = lua_tostring(L, -1);
    const char* wild;
    int n = 1;
    while ((wild = std::strchr(path, LUA_PATH_MARK)) != nullptr) {
        luaL_checkstack(L, 3, "too many marks in a path component");
        lua_pushlstring(L, path, static_cast<size_t>(wild - path));
        lua_pushvalue(L, 1);  // the package name in place of the mark
        path = wild + 1;
        // Each mark adds two pieces, the text before it and the package name; the initial 1 counts
        // the tail.
        n += 2;
    }
    lua_pushstring(L, path);
    lua_concat(L, n);
}

// Fixed slots hold for the whole call: 1 the package name, 2 the table of loaded packages, 3 the
// path, 4 the entry found for the name. A recorded value that counts as true is returned without
// touching any file.
static int luaB_require(lua_State* L) {
    int status = LUA_ERRFILE;
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getglobal(L, REQTAB);  // 2
    if (!lua_istable(L, 2))
        return luaL_error(L, "`" REQTAB "' is not a table");
    const char* path = pushpath(L);  // 3
    lua_pushvalue(L, 1);
    lua_rawget(L, 2);  // 4
    if (lua_toboolean(L, -1))
        return 1;  // already loaded
    const char* rest = path;
    while (status == LUA_ERRFILE) {
        // Clears the template, file name and error message of the previous attempt. Slot 3 must
        // survive, since `rest` and `path` point into its string.
        lua_settop(L, 4);
        if ((rest = pushnextpath(L, rest)) == nullptr)
            break;
        pushcomposename(L);
        // Only an unreadable file lets the search go on. A file that is found but does not compile
        // ends it, and its message is reported below.
        status = luaL_loadfile(L, lua_tostring(L, -1));
    }
    switch (status) {
    case 0:
        lua_getglobal(L, "_REQUIREDNAME");  // the previous name
        // Moves the saved name under the chunk, so it survives the call and can be restored
        // afterwards. This lets one package require another and still see its own name in
        // `_REQUIREDNAME` later.
        lua_insert(L, -2);
        lua_pushvalue(L, 1);
        lua_setglobal(L, "_REQUIREDNAME");
        lua_call(L, 0, 1);
        lua_insert(L, -2);
        lua_setglobal(L, "_REQUIREDNAME");
        // A chunk that returns nothing is recorded as true, because a nil entry would look as if
        // it had never been loaded. A chunk that returns false is stored as false, so the next
        // `require` loads it again.
        if (lua_isnil(L, -1)) {
            lua_pushboolean(L, 1);
            lua_replace(L, -2);
        }
        lua_pushvalue(L, 1);
        lua_pushvalue(L, -2);
        lua_rawset(L, 2);  // mark it as loaded
        return 1;
    case LUA_ERRFILE: return luaL_error(L, "could not load package `%s' from path `%s'", lua_tostring(L, 1), path);
    default:
        return luaL_error(L, "error loading package `%s' (%s)", lua_tostring(L, 1),
                          IsNarrow(L, -1) ? lua_tostring(L, -1) : "?");
    }
}

// ---- coroutines ----------------------------------------------------------------------------

static int auxresume(lua_State* L, lua_State* co, int narg) {
    // `lua_xmove` does not make room on the receiving stack, so each move of several values is
    // preceded by a check.
    if (!lua_checkstack(co, narg))
        luaL_error(L, "too many arguments to resume");
    lua_xmove(L, co, narg);
    int status = lua_resume(co, narg);
    if (status == 0) {
        int nres = lua_gettop(co);
        if (!lua_checkstack(L, nres))
            luaL_error(L, "too many results to resume");
        lua_xmove(co, L, nres);
        return nres;
    }
    lua_xmove(co, L, 1);  // the error message
    return -1;
}

static int luaB_coresume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    // The thread itself is argument 1 and is not passed on.
    int r = auxresume(L, co, lua_gettop(L) - 1);
    if (r < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    // Places true in front of the results: with r = 2 the stack x, y, true becomes true, x, y.
    lua_insert(L, -(r + 1));
    return r + 1;
}

// Body of the function made by `luaB_cowrap`, with the thread as its upvalue. An error inside the
// coroutine is raised again in the caller, with the caller's position added when the value is a
// string.
static int auxwrap(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    int r = auxresume(L, co, lua_gettop(L));
    if (r < 0) {
        if (lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        lua_error(L);
    }
    return r;
}

// The new thread is pushed before the check and stays on top as the result. The body is copied
// onto the thread's own stack, where the first resume finds it beneath the arguments. C functions
// are refused.
static int luaB_cocreate(lua_State* L) {
    lua_State* NL = lua_newthread(L);
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, NL, 1);
    return 1;
}

static int luaB_cowrap(lua_State* L) {
    // Runs as a plain call on the same stack, so it checks argument 1 and leaves the new thread on
    // top to become the upvalue.
    luaB_cocreate(L);
    lua_pushcclosure(L, auxwrap, 1);
    return 1;
}

// The result of `lua_yield` must be returned directly; nothing may run after it in this function.
// All arguments become results of the resume.
static int luaB_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

static int luaB_costatus(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    if (L == co) {
        lua_pushliteral(L, "running");
    } else {
        lua_Debug ar;
        // Dead means no active call and an empty stack. A coroutine that has not started has no
        // call either, but its body still lies on its stack, so it counts as suspended. One that
        // is waiting for another it resumed is also reported as suspended.
        if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0)
            lua_pushliteral(L, "dead");
        else
            lua_pushliteral(L, "suspended");
    }
    return 1;
}

// The null pair ends the list for `luaL_openlib`; new entries go before it.
static const luaL_reg co_funcs[] = {
    {"create", luaB_cocreate}, {"wrap", luaB_cowrap},     {"resume", luaB_coresume},
    {"yield", luaB_yield},     {"status", luaB_costatus}, {nullptr, nullptr},
};

// ---- opening -------------------------------------------------------------------------------

static int luaB_newproxy(lua_State* L) {
    lua_settop(L, 1);
    lua_newuserdata(L, 0);
    if (lua_toboolean(L, 1) == 0)
        return 1;  // no metatable asked for
    if (lua_isboolean(L, 1)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, lua_upvalueindex(1));  // mark the new metatable as valid
    } else {
        int validproxy = 0;
        if (lua_getmetatable(L, 1)) {
            lua_rawget(L, lua_upvalueindex(1));
            validproxy = lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        luaL_argcheck(L, validproxy, 1, "boolean or proxy expected");
        // The lookup above consumed the metatable as its key, so it is fetched again for the
        // assignment.
        lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    return 1;
}

static const luaL_reg base_funcs[] = {
    {"error", luaB_error},
    {"getfenv", luaB_getfenv},
    {"setfenv", luaB_setfenv},
    {"next", luaB_next},
    {"ipairs", luaB_ipairs},
    {"pairs", luaB_pairs},
    {"print", luaB_print},
    {"tonumber", luaB_tonumber},
    {"tostring", luaB_tostring},
    {"towstring", luaB_towstring},
    {"type", luaB_type},
    {"assert", luaB_assert},
    {"unpack", luaB_unpack},
    {"rawequal", luaB_rawequal},
    {"rawget", luaB_rawget},
    {"rawset", luaB_rawset},
    {"pcall", luaB_pcall},
    {"xpcall", luaB_xpcall},
    {"collectgarbage", luaB_collectgarbage},
    {"gcinfo", luaB_gcinfo},
    {"loadfile", luaB_loadfile},
    {"dofile", luaB_dofile},
    {"loadstring", luaB_loadstring},
    {"require", luaB_require},
    {nullptr, nullptr},
};

static void base_open(lua_State* L) {
    // This name and the globals table stay at the bottom during the whole function. The rawset
    // calls at -3 find the table beneath their key and value, and the last line consumes the pair
    // itself.
    lua_pushliteral(L, "_G");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaL_openlib(L, nullptr, base_funcs, 0);
    // Every table has a metatable here, so these look up their field at each call: they keep its
    // name as an upvalue instead of interning it again each time.
    const luaL_reg metatable_funcs[] = {{"getmetatable", luaB_getmetatable}, {"setmetatable", luaB_setmetatable}};
    for (const luaL_reg& f : metatable_funcs) {
        lua_pushstring(L, f.name);
        lua_pushliteral(L, "__metatable");
        lua_pushcclosure(L, f.func, 1);
        lua_rawset(L, -3);
    }
    lua_pushliteral(L, "_VERSION");
    lua_pushliteral(L, LUA_VERSION);
    lua_rawset(L, -3);
    // newproxy keeps its valid metatables in a weak-keyed table that is its own metatable.
    lua_pushliteral(L, "newproxy");
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "__mode");
    // Weak keys let a metatable be collected once no proxy uses it; its entry here does not keep
    // it alive.
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushcclosure(L, luaB_newproxy, 1);
    lua_rawset(L, -3);
    lua_rawset(L, -1);  // _G._G = _G
}

// Opens the libraries, creates the table that `require` insists on, and publishes the metatables
// of the basic types in the registry, for instance under "_string".
int luaopen_base(lua_State* L) {
    static const char* const kTypeNames[] = {"_boolean",  "_lightuserdata", "_number", "_string", "_table",
                                             "_function", "_userdata",      "_thread", "_wstring"};
    base_open(L);
    luaL_openlib(L, LUA_COLIBNAME, co_funcs, 0);
    // Drops the coroutine table left on the stack by `luaL_openlib`.
    lua_pop(L, 1);
    lua_newtable(L);
    lua_setglobal(L, REQTAB);
    // Tags start at 1 because nil has tag 0 and gets no entry. The name array follows the tag
    // order, so tag 1 reads element 0, and a new type needs both a name and a higher limit.
    for (int tag = 1; tag <= 9; tag++) {
        lua_pushstring(L, kTypeNames[tag - 1]);
        lua_gettypemetatable(L, tag);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return 0;
}
