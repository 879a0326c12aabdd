// Calls, returns, protected execution, error unwinding, stack growth and coroutines.
#pragma once
#include <new>
#include "engine/script/lobject.h"
#include "engine/script/lstate.h"
#include "engine/script/lzio.h"

#define luaD_checkstack(L, n)                                                       \
    if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(L->top) <= \
        static_cast<ptrdiff_t>((n) * sizeof(TObject)))                              \
    luaD_growstack(L, n)

#define incr_top(L)            \
    {                          \
        luaD_checkstack(L, 1); \
        L->top++;              \
    }

#define savestack(L, p) (reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->stack))
#define restorestack(L, n) reinterpret_cast<TObject*>(reinterpret_cast<char*>(L->stack) + (n))
#define saveci(L, p) (reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->base_ci))
#define restoreci(L, n) reinterpret_cast<CallInfo*>(reinterpret_cast<char*>(L->base_ci) + (n))

// type of protected functions, to be ran by `runprotected'
typedef void (*Pfunc)(lua_State* L, void* ud);

int luaD_protectedparser(lua_State* L, ZIO* z, int bin);
void luaD_callhook(lua_State* L, int event, int line);
StkId luaD_precall(lua_State* L, StkId func);
void luaD_call(lua_State* L, StkId func, int nResults);
int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t oldtop, ptrdiff_t ef);
void luaD_poscall(lua_State* L, int wanted, StkId firstResult);
void luaD_reallocCI(lua_State* L, int newsize);
void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
void luaD_growCI(lua_State* L);  // one more call record, or "stack overflow"
[[noreturn]] void luaD_throw(lua_State* L, int errcode);

// Runs the native function of the frame just entered. Memory that it, or a library or host
// binding under it, fails to get from the C++ runtime is the interpreter's own out-of-memory
// error, as when the interpreter's allocator fails: catchable, the state left usable.
inline int luaD_callnative(lua_State* L, lua_CFunction f) {
    try {
        return f(L);
    } catch (const std::bad_alloc&) {
    }
    luaD_throw(L, LUA_ERRMEM);  // outside the handler: the C++ exception is gone by then
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop);
