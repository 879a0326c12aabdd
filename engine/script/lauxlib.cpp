// The interpreter's auxiliary library: argument checks, buffers, chunk loading, references.
#include "engine/script/lauxlib.h"

#include "engine/core/file.h"
#include "engine/script/lapi_aux.h"
#include "engine/script/llimits.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Reserved references of the registry.
#define FREELIST_REF 1   // free list of references
#define ARRAYSIZE_REF 2  // weak-keyed table of array sizes
#define RESERVED_REFS 2

#define abs_index(L, i) ((i) > 0 || (i) <= LUA_REGISTRYINDEX ? (i) : lua_gettop(L) + (i) + 1)

// Narrow strings and numbers have bytes to read; wide strings answer lua_isstring but not this.
static bool IsNarrow(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER;
}

// ---- Error reporting -----------------------------------------------------------------------

int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
    lua_Debug ar;
    if (!lua_getstack(L, 0, &ar))
        return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);
    lua_getinfo(L, "n", &ar);
    if (ar.namewhat != nullptr && std::strcmp(ar.namewhat, "method") == 0) {
        narg--;  // do not count self
        if (narg == 0)
            return luaL_error(L, "calling `%s' on bad self (%s)", ar.name, extramsg);
    }
    if (ar.name == nullptr)
        ar.name = "?";
    return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, ar.name, extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
    const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, lua_typename(L, lua_type(L, narg)));
    return luaL_argerror(L, narg, msg);
}

void luaL_checkpresent(lua_State* L, int narg, int top, const char* tname) {
    if (narg > top)
        luaL_argerror(L, narg, lua_pushfstring(L, "%s expected, got no value", tname));
}

static void tag_error(lua_State* L, int narg, int tag) { luaL_typerror(L, narg, lua_typename(L, tag)); }

void luaL_where(lua_State* L, int level) {
    lua_Debug ar;
    if (lua_getstack(L, level, &ar)) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0) {
            lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
            return;
        }
    }
    lua_pushliteral(L, "");
}

int luaL_error(lua_State* L, const char* fmt, ...) {
    va_list argp;
    va_start(argp, fmt);
    luaL_where(L, 1);
    lua_pushvfstring(L, fmt, argp);
    va_end(argp);
    lua_concat(L, 2);
    return lua_error(L);
}

// ---- Argument checks -----------------------------------------------------------------------

int luaL_findstring(const char* name, const char* const list[]) {
    for (int i = 0; list[i]; i++)
        if (std::strcmp(list[i], name) == 0)
            return i;
    return -1;
}

int luaL_newmetatable(lua_State* L, const char* tname) {
    lua_pushstring(L, tname);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1))
        return 0;  // leave the existing table on the stack
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, tname);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry.name = metatable
    lua_pushvalue(L, -1);
    lua_pushstring(L, tname);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[metatable] = name
    return 1;
}

void luaL_getmetatable(lua_State* L, const char* tname) {
    lua_pushstring(L, tname);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
    if (!lua_getmetatable(L, ud))
        return nullptr;
    lua_rawget(L, LUA_REGISTRYINDEX);
    const char* tn = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    bool match = tn != nullptr && std::strcmp(tn, tname) == 0;
    lua_pop(L, 1);
    return match ? lua_touserdata(L, ud) : nullptr;
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
    if (!lua_checkstack(L, space))
        luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
    if (lua_type(L, narg) != t)
        tag_error(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg) {
    if (lua_type(L, narg) == LUA_TNONE)
        luaL_argerror(L, narg, "value expected");
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
    const char* s = lua_tolstring(L, narg, len);
    if (!s)
        tag_error(L, narg, LUA_TSTRING);
    return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
    if (lua_isnoneornil(L, narg)) {
        if (len)
            *len = (def ? std::strlen(def) : 0);
        return def;
    }
    return luaL_checklstring(L, narg, len);
}

const lua_WChar* luaL_checklwstring(lua_State* L, int narg, size_t* len) {
    const lua_WChar* s = lua_towstring(L, narg);
    if (!s)
        luaL_typerror(L, narg, "wstring");
    if (len)
        *len = lua_strlen(L, narg);
    return s;
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
    lua_Number d = lua_tonumber(L, narg);
    if (d == 0 && !lua_isnumber(L, narg))
        tag_error(L, narg, LUA_TNUMBER);
    return d;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
    if (lua_isnoneornil(L, narg))
        return def;
    return luaL_checknumber(L, narg);
}

int luaL_checkint(lua_State* L, int narg) { return luaO_toint(luaL_checknumber(L, narg)); }

int luaL_optint(lua_State* L, int narg, int def) {
    if (lua_isnoneornil(L, narg))
        return def;
    return luaL_checkint(L, narg);
}

long luaL_checklong(lua_State* L, int narg) { return luaO_tolong(luaL_checknumber(L, narg)); }

long luaL_optlong(lua_State* L, int narg, long def) {
    if (lua_isnoneornil(L, narg))
        return def;
    return luaL_checklong(L, narg);
}

int luaL_getmetafield(lua_State* L, int obj, const char* event) {
    if (!lua_getmetatable(L, obj))
        return 0;
    lua_pushstring(L, event);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return 0;
    }
    lua_remove(L, -2);  // keep only the field
    return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
    obj = abs_index(L, obj);
    if (luaL_getmetafield(L, obj, event)) {
        lua_pushvalue(L, obj);
        lua_call(L, 1, 1);
        return 1;
    }
    return 0;
}

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup) {
    if (libname) {
        lua_pushstring(L, libname);
        lua_gettable(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, libname);
            lua_pushvalue(L, -2);
            lua_settable(L, LUA_GLOBALSINDEX);
        }
        lua_insert(L, -(nup + 1));  // library table below the upvalues
    }
    for (; l->name; l++) {
        lua_pushstring(L, l->name);
        for (int i = 0; i < nup; i++)
            lua_pushvalue(L, -(nup + 1));
        lua_pushcclosure(L, l->func, nup);
        lua_settable(L, -(nup + 3));
    }
    lua_pop(L, nup);
}

// ---- Array sizes ---------------------------------------------------------------------------

// A size found in a table; -1 for one that is no number, negative for one outside the int range.
static int checkint(lua_State* L, int topop) {
    int n = luaO_toint(lua_tonumber(L, -1));
    if (n == 0 && !lua_isnumber(L, -1))
        n = -1;
    lua_pop(L, topop);
    return n;
}

static void getsizes(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);  // the size table is its own metatable
        lua_setmetatable(L, -2);
        lua_pushliteral(L, "__mode");
        lua_pushliteral(L, "k");
        lua_rawset(L, -3);
        lua_pushvalue(L, -1);
        lua_rawseti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
    }
}

void luaL_setn(lua_State* L, int t, int n) {
    t = abs_index(L, t);
    if (luaA_setknownsize(L, t, ARRAYSIZE_REF, n))
        return;
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    if (checkint(L, 1) >= 0) {  // a numeric field "n" is kept up to date
        lua_pushliteral(L, "n");
        lua_pushnumber(L, (lua_Number)n);
        lua_rawset(L, t);
    } else {
        getsizes(L);
        lua_pushvalue(L, t);
        lua_pushnumber(L, (lua_Number)n);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
}

int luaL_growsize(lua_State* L, int t) { return luaA_growknownsize(L, abs_index(L, t), ARRAYSIZE_REF); }

int luaL_getn(lua_State* L, int t) {
    int n;
    t = abs_index(L, t);
    if ((n = luaA_knownsize(L, t, ARRAYSIZE_REF)) >= 0)
        return n;
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    if ((n = checkint(L, 1)) >= 0)
        return n;
    getsizes(L);
    lua_pushvalue(L, t);
    lua_rawget(L, -2);
    if ((n = checkint(L, 2)) >= 0)
        return n;
    return luaA_countslots(L, t);  // up to the first nil
}

// ---- String buffers ------------------------------------------------------------------------

#define bufflen(B) ((size_t)((B)->p - (B)->buffer))
#define bufffree(B) ((size_t)(LUAL_BUFFERSIZE - bufflen(B)))
// Pieces on the stack past which the top ones are joined whatever their lengths. Joining only
// while the top ones are longer than the piece below keeps at most 2 + log2(length / 512) of
// them, 25 for the largest string. A limit below that (the stock library's ten) forced joins
// into the long pieces at the bottom over and over: building a result cost time growing with its
// square, minutes for 1 GB. Pushes grow the stack as far as needed.
#define LIMIT 40

static int emptybuffer(luaL_Buffer* B) {
    size_t l = bufflen(B);
    if (l == 0)
        return 0;
    if (B->wide) {
        lua_WChar units[LUAL_BUFFERSIZE / 2];
        std::memcpy(units, B->buffer, (l / 2) * sizeof(lua_WChar));
        lua_pushlwstring(B->L, units, l / 2);
    } else {
        lua_pushlstring(B->L, B->buffer, l);
    }
    B->p = B->buffer;
    B->lvl++;
    return 1;
}

// Keeps the pieces on the stack few: joins the top ones while they are longer than the one below.
static void adjuststack(luaL_Buffer* B) {
    if (B->lvl > 1) {
        lua_State* L = B->L;
        int toget = 1;
        size_t toplen = lua_strlen(L, -1);
        do {
            size_t l = lua_strlen(L, -(toget + 1));
            if (B->lvl - toget + 1 >= LIMIT || toplen > l) {
                toplen += l;
                toget++;
            } else {
                break;
            }
        } while (toget < B->lvl);
        lua_concat(L, toget);
        B->lvl = B->lvl - toget + 1;
    }
}

char* luaL_prepbuffer(luaL_Buffer* B) {
    if (emptybuffer(B))
        adjuststack(B);
    return B->buffer;
}

// Copies in runs as long as the buffer has room.
[[gnu::noinline]] static void addlongstring(luaL_Buffer* B, const char* s, size_t l) {
    while (l > 0) {
        if (bufffree(B) == 0)
            luaL_prepbuffer(B);
        size_t m = l < bufffree(B) ? l : bufffree(B);
        std::memcpy(B->p, s, m);
        B->p += m;
        s += m;
        l -= m;
    }
}

void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
    if (l > 8 || l > bufffree(B)) {
        addlongstring(B, s, l);
        return;
    }
    char* p = B->p;  // short pieces (string.rep, format fields): a call to memcpy costs more
    B->p = p + l;
    switch (l) {
    case 8: p[7] = s[7]; [[fallthrough]];
    case 7: p[6] = s[6]; [[fallthrough]];
    case 6: p[5] = s[5]; [[fallthrough]];
    case 5: p[4] = s[4]; [[fallthrough]];
    case 4: p[3] = s[3]; [[fallthrough]];
    case 3: p[2] = s[2]; [[fallthrough]];
    case 2: p[1] = s[1]; [[fallthrough]];
    case 1: p[0] = s[0]; [[fallthrough]];
    default: break;
    }
}

void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t l) {
    for (size_t i = 0; i < l; i++) {
        if (bufffree(B) < sizeof(lua_WChar))
            luaL_prepbuffer(B);
        std::memcpy(B->p, &s[i], sizeof(lua_WChar));
        B->p += sizeof(lua_WChar);
    }
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, std::strlen(s)); }

void luaL_pushresult(luaL_Buffer* B) {
    if (B->lvl == 0 && !B->wide) {  // the whole result still in the buffer: one push, no join
        lua_pushlstring(B->L, B->buffer, bufflen(B));
        B->lvl = 1;
        return;
    }
    emptybuffer(B);
    if (B->lvl == 0) {  // nothing added: an empty string of the buffer's kind
        static const lua_WChar kEmpty[1] = {0};
        if (B->wide)
            lua_pushlwstring(B->L, kEmpty, 0);
        else
            lua_pushlstring(B->L, "", 0);
        B->lvl = 1;
        return;
    }
    lua_concat(B->L, B->lvl);
    B->lvl = 1;
}

void luaL_addvalue(luaL_Buffer* B) {
    lua_State* L = B->L;
    if (!IsNarrow(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    size_t vl = lua_strlen(L, -1);
    if (vl <= bufffree(B)) {
        std::memcpy(B->p, lua_tostring(L, -1), vl);
        B->p += vl;
        lua_pop(L, 1);
    } else {
        if (emptybuffer(B))
            lua_insert(L, -2);  // the flushed piece goes below the new value
        B->lvl++;
        adjuststack(B);
    }
}

void luaL_buffinit(lua_State* L, luaL_Buffer* B) {
    B->L = L;
    B->p = B->buffer;
    B->lvl = 0;
    B->wide = 0;
}

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B) {
    luaL_buffinit(L, B);
    B->wide = 1;
}

// ---- References ----------------------------------------------------------------------------

int luaL_ref(lua_State* L, int t) {
    int ref;
    t = abs_index(L, t);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return LUA_REFNIL;
    }
    lua_rawgeti(L, t, FREELIST_REF);
    ref = luaO_toint32(lua_tonumber(L, -1));
    lua_pop(L, 1);
    if (ref != 0) {  // reuse a freed reference
        lua_rawgeti(L, t, ref);
        lua_rawseti(L, t, FREELIST_REF);
    } else {
        ref = luaL_getn(L, t);
        if (ref < RESERVED_REFS)
            ref = RESERVED_REFS;
        ref++;
        luaL_setn(L, t, ref);
    }
    lua_rawseti(L, t, ref);
    return ref;
}

void luaL_unref(lua_State* L, int t, int ref) {
    if (ref >= 0) {
        t = abs_index(L, t);
        lua_rawgeti(L, t, FREELIST_REF);
        lua_rawseti(L, t, ref);  // t[ref] = old free list head
        lua_pushnumber(L, (lua_Number)ref);
        lua_rawseti(L, t, FREELIST_REF);
    }
}

// ---- Loading chunks ------------------------------------------------------------------------

namespace {

struct LoadFile {
    TFile* file;
    char buff[LUAL_BUFFERSIZE];
};

const char* getF(lua_State*, void* ud, size_t* size) {
    LoadFile* lf = static_cast<LoadFile*>(ud);
    if (FileEof(lf->file))
        return nullptr;
    int n = FileRead(lf->file, lf->buff, LUAL_BUFFERSIZE);
    if (n <= 0)
        return nullptr;
    *size = static_cast<size_t>(n);
    return lf->buff;
}

int errfile(lua_State* L, int fnameindex) {
    const char* filename = lua_tostring(L, fnameindex) + 1;
    lua_pushfstring(L, "cannot read %s: %s", filename, std::strerror(errno));
    lua_remove(L, fnameindex);
    return LUA_ERRFILE;
}

}  // namespace

int luaL_loadfile(lua_State* L, const char* filename) {
    LoadFile lf;
    int fnameindex = lua_gettop(L) + 1;
    if (filename == nullptr) {
        // There is no standard input to read scripts from.
        lua_pushliteral(L, "@?");
        errno = ENOENT;
        return errfile(L, fnameindex);
    }
    lua_pushfstring(L, "@%s", filename);
    // The engine's file layer sets no errno for a name it does not find (not in a pack nor in
    // the asset map): without this a stale value ("Success") would be reported.
    errno = 0;
    lf.file = FileOpen(filename, kFileReadText);
    if (lf.file == nullptr) {
        if (errno == 0)
            errno = ENOENT;
        return errfile(L, fnameindex);
    }
    int c = FileGetc(lf.file);
    FileUngetc(lf.file);
    if (!(c >= 0 && (std::isspace(c) || std::isprint(c)))) {
        // Wide text and precompiled chunks are read as untranslated bytes.
        FileClose(lf.file);
        lf.file = FileOpen(filename, kFileRead);
        if (lf.file == nullptr)
            return errfile(L, fnameindex);
    }
    int status = lua_load(L, getF, &lf, lua_tostring(L, -1));
    bool readError = FileError(lf.file);
    FileClose(lf.file);
    if (readError) {
        lua_settop(L, fnameindex);
        return errfile(L, fnameindex);
    }
    lua_remove(L, fnameindex);
    return status;
}

namespace {

struct LoadS {
    const char* s;
    size_t size;
};

const char* getS(lua_State*, void* ud, size_t* size) {
    LoadS* ls = static_cast<LoadS*>(ud);
    if (ls->size == 0)
        return nullptr;
    *size = ls->size;
    ls->size = 0;
    return ls->s;
}

}  // namespace

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    LoadS ls;
    ls.s = buff;
    ls.size = size;
    return lua_load(L, getS, &ls, name);
}

// ---- Running chunks ------------------------------------------------------------------------

static void callalert(lua_State* L, int status) {
    if (status == 0)
        return;
    lua_getglobal(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_insert(L, -2);
        lua_call(L, 1, 0);
    } else {
        if (IsNarrow(L, -2))
            std::fprintf(stderr, "%s\n", lua_tostring(L, -2));
        else
            std::fprintf(stderr, "(error object is a %s value)\n", lua_typename(L, lua_type(L, -2)));
        lua_pop(L, 2);
    }
}

static int aux_do(lua_State* L, int status) {
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    callalert(L, status);
    return status;
}

int lua_dofile(lua_State* L, const char* filename) { return aux_do(L, luaL_loadfile(L, filename)); }

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    return aux_do(L, luaL_loadbuffer(L, buff, size, name));
}

int lua_dostring(lua_State* L, const char* str) { return lua_dobuffer(L, str, std::strlen(str), str); }
