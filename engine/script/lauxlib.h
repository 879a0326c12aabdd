// Auxiliary library of the script interpreter: argument checks, string buffers (narrow and wide),
// loading chunks from buffers and script files, references and library registration.
#pragma once
#include "engine/script/lua.h"

#include <cstddef>

typedef struct luaL_reg {
    const char* name;
    lua_CFunction func;
} luaL_reg;

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup);
int luaL_getmetafield(lua_State* L, int obj, const char* e);
int luaL_callmeta(lua_State* L, int obj, const char* e);
int luaL_typerror(lua_State* L, int narg, const char* tname);
int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
// Units of a wide-string argument (a number converts); len receives the length in units.
const lua_WChar* luaL_checklwstring(lua_State* L, int numArg, size_t* len);
lua_Number luaL_checknumber(lua_State* L, int numArg);
// For functions that build a result in a luaL_Buffer while reading arguments: the buffer's pieces
// stand on the stack above the arguments, so an argument past `top` (the height at the call) is
// missing however the stack has grown; raises "<tname> expected, got no value" for it.
void luaL_checkpresent(lua_State* L, int narg, int top, const char* tname);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);

void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);

int luaL_newmetatable(lua_State* L, const char* tname);
void luaL_getmetatable(lua_State* L, const char* tname);
void* luaL_checkudata(lua_State* L, int ud, const char* tname);

void luaL_where(lua_State* L, int lvl);
int luaL_error(lua_State* L, const char* fmt, ...);

int luaL_findstring(const char* st, const char* const lst[]);

int luaL_ref(lua_State* L, int t);
void luaL_unref(lua_State* L, int t, int ref);

int luaL_getn(lua_State* L, int t);
void luaL_setn(lua_State* L, int t, int n);

// Reads a script file through the engine's files; status 2 (LUA_ERRFILE) when it cannot be read.
int luaL_loadfile(lua_State* L, const char* filename);
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);

// Integer arguments: the number truncated toward zero; outside the int range (long range) the
// smallest int (long). Counts are ints, positions in a string longs.
int luaL_checkint(lua_State* L, int numArg);
int luaL_optint(lua_State* L, int numArg, int def);
long luaL_checklong(lua_State* L, int numArg);
long luaL_optlong(lua_State* L, int numArg, long def);

#define luaL_argcheck(L, cond, numarg, extramsg) \
    if (!(cond))                                 \
    luaL_argerror(L, numarg, extramsg)
#define luaL_checkstring(L, n) (luaL_checklstring(L, (n), NULL))
#define luaL_optstring(L, n, d) (luaL_optlstring(L, (n), (d), NULL))

// Generic buffer manipulation. A wide buffer (luaL_wbuffinit) keeps 16-bit units in its storage
// and pushes its pieces as wide strings.
#define LUAL_BUFFERSIZE 512

typedef struct luaL_Buffer {
    char* p;  // current position in buffer
    int lvl;  // number of pieces pushed on the stack
    int wide;
    lua_State* L;
    char buffer[LUAL_BUFFERSIZE];
} luaL_Buffer;

#define luaL_putchar(B, c) \
    ((void)((B)->p < ((B)->buffer + LUAL_BUFFERSIZE) || luaL_prepbuffer(B)), (*(B)->p++ = (char)(c)))
#define luaL_addsize(B, n) ((B)->p += (n))

void luaL_buffinit(lua_State* L, luaL_Buffer* B);
void luaL_wbuffinit(lua_State* L, luaL_Buffer* B);
char* luaL_prepbuffer(luaL_Buffer* B);
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t l);
void luaL_addstring(luaL_Buffer* B, const char* s);
// Adds the narrow string (or number) on top and pops it; any other value is popped and adds nothing.
void luaL_addvalue(luaL_Buffer* B);
void luaL_pushresult(luaL_Buffer* B);

// Run a chunk; errors go to the global _ALERT when it is a function, else to standard error.
int lua_dofile(lua_State* L, const char* filename);
int lua_dostring(lua_State* L, const char* str);
int lua_dobuffer(lua_State* L, const char* buff, size_t sz, const char* n);

// Older names of the argument checks.
#define luaL_check_lstr luaL_checklstring
#define luaL_opt_lstr luaL_optlstring
#define luaL_check_number luaL_checknumber
#define luaL_opt_number luaL_optnumber
#define luaL_arg_check luaL_argcheck
#define luaL_check_string luaL_checkstring
#define luaL_opt_string luaL_optstring
#define luaL_check_int luaL_checkint
#define luaL_check_long luaL_checklong
#define luaL_opt_int luaL_optint
#define luaL_opt_long luaL_optlong
