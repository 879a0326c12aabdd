// Calls, returns, protected execution, error unwinding, stack growth and coroutines.
#include "engine/script/ldo.h"
#include <cstdlib>
#include <cstring>
#include "engine/script/ldebug.h"
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lparser.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"
#include "engine/script/ltm.h"
#include "engine/script/lundump.h"
#include "engine/script/lvm.h"

// Chain of recovery points of protected calls; errors unwind to the innermost with a C++ throw.
struct lua_longjmp {
    lua_longjmp* previous;
    int status;  // error code
};

namespace {
struct LuaUnwind {};  // the one exception type of the interpreter
}  // namespace

void luaD_seterrorobj(lua_State* L, int errcode, StkId oldtop) {
    switch (errcode) {
    case LUA_ERRMEM: setsvalue2s(oldtop, G(L)->memerrmsg); break;
    case LUA_ERRERR: setsvalue2s(oldtop, luaS_newliteral(L, "error in error handling")); break;
    case LUA_ERRSYNTAX:
    case LUA_ERRRUN: setobjs2s(oldtop, L->top - 1); break;  // error message on current top
    }
    L->top = oldtop + 1;
}

void luaD_throw(lua_State* L, int errcode) {
    if (L->errorJmp) {
        L->errorJmp->status = errcode;
        throw LuaUnwind();
    }
    if (G(L)->panic)
        G(L)->panic(L);
    exit(EXIT_FAILURE);
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
    lua_longjmp lj;
    lj.status = 0;
    lj.previous = L->errorJmp;  // chain new error handler
    L->errorJmp = &lj;
    int nested = G(L)->nestedcalls;
    try {
        f(L, ud);
    } catch (const LuaUnwind&) {
        if (lj.status == 0)
            lj.status = LUA_ERRRUN;
        G(L)->nestedcalls = nested;
    }
    L->errorJmp = lj.previous;  // restore old error handler
    return lj.status;
}

static void restore_stack_limit(lua_State* L) {
    L->stack_last = L->stack + L->stacksize - 1 - EXTRA_STACK;  // the spare slots stay spare
    if (L->size_ci > LUA_MAXCALLS) {  // there was an overflow?
        int inuse = static_cast<int>(L->ci - L->base_ci);
        if (inuse + 1 < LUA_MAXCALLS)
            luaD_reallocCI(L, LUA_MAXCALLS);  // can `undo' overflow?
    }
}

static void correctstack(lua_State* L, TObject* oldstack) {
    L->top = (L->top - oldstack) + L->stack;
    for (GCObject* up = L->openupval; up != NULL; up = up->gch.next)
        gcotouv(up)->v = (gcotouv(up)->v - oldstack) + L->stack;
    for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
        ci->top = (ci->top - oldstack) + L->stack;
        ci->base = (ci->base - oldstack) + L->stack;
    }
    L->base = L->ci->base;
}

void luaD_reallocstack(lua_State* L, int newsize) {
    TObject* oldstack = L->stack;
    luaM_reallocvector(L, L->stack, L->stacksize, newsize, TObject);
    for (int i = L->stacksize; i < newsize; i++)
        setnilvalue(L->stack + i);
    L->stacksize = newsize;
    L->stack_last = L->stack + newsize - 1 - EXTRA_STACK;
    correctstack(L, oldstack);
}

void luaD_reallocCI(lua_State* L, int newsize) {
    CallInfo* oldci = L->base_ci;
    luaM_reallocvector(L, L->base_ci, L->size_ci, newsize, CallInfo);
    L->size_ci = static_cast<unsigned short>(newsize);
    L->ci = (L->ci - oldci) + L->base_ci;
    L->end_ci = L->base_ci + L->size_ci;
}

void luaD_growstack(lua_State* L, int n) {
    if (n <= L->stacksize)  // double size is enough?
        luaD_reallocstack(L, 2 * L->stacksize);
    else
        luaD_reallocstack(L, L->stacksize + n + EXTRA_STACK);
}

void luaD_growCI(lua_State* L) {
    if (L->size_ci > LUA_MAXCALLS)  // overflow while handling overflow?
        luaD_throw(L, LUA_ERRERR);
    luaD_reallocCI(L, 2 * L->size_ci);
    if (L->size_ci > LUA_MAXCALLS)
        luaG_runerror(L, "stack overflow");
}

#define next_ci(L) ((L->ci + 1 == L->end_ci ? luaD_growCI(L) : (void)0), ++L->ci)

void luaD_callhook(lua_State* L, int event, int line) {
    lua_Hook hook = L->hook;
    if (hook && L->allowhook) {
        ptrdiff_t top = savestack(L, L->top);
        ptrdiff_t ci_top = savestack(L, L->ci->top);
        lua_Debug ar;
        ar.event = event;
        ar.currentline = line;
        if (event == LUA_HOOKTAILRET)
            ar.i_ci = 0;  // tail call; no debug information about it
        else
            ar.i_ci = static_cast<int>(L->ci - L->base_ci);
        luaD_checkstack(L, LUA_MINSTACK);  // ensure minimum stack size
        L->ci->top = L->top + LUA_MINSTACK;
        L->allowhook = 0;  // cannot call hooks inside a hook
        (*hook)(L, &ar);
        L->allowhook = 1;
        L->ci->top = restorestack(L, ci_top);
        L->top = restorestack(L, top);
    }
}

static void adjust_varargs(lua_State* L, int nfixargs, StkId base) {
    int actual = static_cast<int>(L->top - base);  // actual number of arguments
    if (actual < nfixargs) {
        luaD_checkstack(L, nfixargs - actual);
        for (; actual < nfixargs; ++actual)
            setnilvalue(L->top++);
    }
    actual -= nfixargs;                    // number of extra arguments
    Table* htab = luaH_new(L, actual, 1);  // create `arg' table
    for (int i = 0; i < actual; i++)       // put extra arguments into `arg' table
        setobj2n(luaH_setnum(L, htab, i + 1), L->top - actual + i);
    // store counter in field `n'
    setnvalue(luaH_setstr(L, htab, luaS_newliteral(L, "n")), static_cast<lua_Number>(actual));
    L->top -= actual;  // remove extra elements from the stack
    sethvalue(L->top, htab);
    incr_top(L);
}

static StkId tryfuncTM(lua_State* L, StkId func) {
    const TObject* tm = luaT_gettmbyobj(L, func, TM_CALL);
    ptrdiff_t funcr = savestack(L, func);
    if (!ttisfunction(tm))
        luaG_typeerror(L, func, "call");
    // open a hole inside the stack at `func'
    for (StkId p = L->top; p > func; p--)
        setobjs2s(p, p - 1);
    incr_top(L);
    func = restorestack(L, funcr);  // previous call may change stack
    setobj2s(func, tm);             // tag method is the new function to be called
    return func;
}

StkId luaD_precall(lua_State* L, StkId func) {
    ptrdiff_t funcr = savestack(L, func);
    if (!ttisfunction(func))
        func = tryfuncTM(L, func);  // `func' is not a function? check `__call'
    LClosure* cl = &clvalue(func)->l;
    if (!cl->isC) {  // Lua function? prepare its call
        Proto* p = cl->p;
        if (p->is_vararg) {  // varargs?
            adjust_varargs(L, p->numparams, func + 1);
        }
        luaD_checkstack(L, p->maxstacksize);
        next_ci(L);  // now `enter' new function
        CallInfo* ci = L->ci;
        L->base = ci->base = restorestack(L, funcr) + 1;
        ci->top = L->base + p->maxstacksize;
        ci->savedpc = p->code;  // starting point
        ci->tailcalls = 0;
        ci->state = 0;
        StkId st = L->top;
        while (st < ci->top)
            setnilvalue(st++);
        L->top = ci->top;
        if (L->hookmask & LUA_MASKCALL) {
            ci->savedpc++;  // hooks assume 'pc' is already incremented
            luaD_callhook(L, LUA_HOOKCALL, -1);
            ci->savedpc--;
        }
        return NULL;
    } else {                               // if is a C function, call it
        luaD_checkstack(L, LUA_MINSTACK);  // ensure minimum stack size
        next_ci(L);                        // now `enter' new function
        CallInfo* ci = L->ci;
        L->base = ci->base = restorestack(L, funcr) + 1;
        ci->top = L->top + LUA_MINSTACK;
        ci->state = CI_C;  // a C function
        if (L->hookmask & LUA_MASKCALL)
            luaD_callhook(L, LUA_HOOKCALL, -1);
        int n = luaD_callnative(L, clvalue(L->base - 1)->c.f);
        return L->top - n;  // n == -1 (a yield) answers a pointer past the top
    }
}

static StkId callrethooks(lua_State* L, StkId firstResult) {
    ptrdiff_t fr = savestack(L, firstResult);  // next call may change stack
    luaD_callhook(L, LUA_HOOKRET, -1);
    if (!(L->ci->state & CI_C)) {   // Lua function?
        while (L->ci->tailcalls--)  // call hook for eventual tail calls
            luaD_callhook(L, LUA_HOOKTAILRET, -1);
    }
    return restorestack(L, fr);
}

void luaD_poscall(lua_State* L, int wanted, StkId firstResult) {
    if (L->hookmask & LUA_MASKRET)
        firstResult = callrethooks(L, firstResult);
    StkId res = L->base - 1;  // res == final position of 1st result
    L->ci--;
    L->base = L->ci->base;  // restore base
    // move results to correct place
    while (wanted != 0 && firstResult < L->top) {
        setobjs2s(res++, firstResult++);
        wanted--;
    }
    while (wanted-- > 0)
        setnilvalue(res++);
    L->top = res;
}

// Calls a function (C or Lua); arguments are on the stack right after it.
void luaD_call(lua_State* L, StkId func, int nResults) {
    if (++L->nCcalls >= LUA_MAXCCALLS) {
        if (L->nCcalls == LUA_MAXCCALLS)
            luaG_runerror(L, "C stack overflow");
        else if (L->nCcalls >= (LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3)))
            luaD_throw(L, LUA_ERRERR);  // error while handing stack error
    }
    if (++G(L)->nestedcalls >= LUA_MAXNESTEDCALLS) {
        if (G(L)->nestedcalls == LUA_MAXNESTEDCALLS)
            luaG_runerror(L, "C stack overflow");
        else if (G(L)->nestedcalls >= (LUA_MAXNESTEDCALLS + (LUA_MAXCCALLS >> 3)))
            luaD_throw(L, LUA_ERRERR);
    }
    StkId firstResult = luaD_precall(L, func);
    if (firstResult == NULL)
        firstResult = luaV_execute(L);  // a Lua function: run it
    luaD_poscall(L, nResults, firstResult);
    L->nCcalls--;
    G(L)->nestedcalls--;
    luaC_checkGC(L);
}

static void resume(lua_State* L, void* ud) {
    int nargs = *static_cast<int*>(ud);
    CallInfo* ci = L->ci;
    if (ci == L->base_ci) {                                         // no activation record?
        StkId firstResult = luaD_precall(L, L->top - (nargs + 1));  // start coroutine
        if (firstResult != NULL) {                                  // a C function ran to completion (or yielded)
            if (firstResult > L->top)
                return;
            luaD_poscall(L, LUA_MULTRET, firstResult);
            return;
        }
    } else {                     // inside a yield
        if (ci->state & CI_C) {  // `common' yield?
            // finish interrupted execution of `OP_CALL'
            const Instruction* pc = (ci - 1)->savedpc;
            int nresults = GETARG_C(*(pc - 1)) - 1;
            luaD_poscall(L, nresults, L->top - nargs);  // complete it
            if (nresults >= 0)
                L->top = L->ci->top;
        } else {  // yielded inside a hook: just continue its execution
            ci->state &= ~CI_YIELD;
        }
    }
    StkId firstResult = luaV_execute(L);
    if (firstResult != NULL)
        luaD_poscall(L, LUA_MULTRET, firstResult);  // finalize this coroutine
}

static int resume_error(lua_State* L, const char* msg) {
    L->top = L->ci->base;
    setsvalue2s(L->top, luaS_new(L, msg));
    incr_top(L);
    return LUA_ERRRUN;
}

int lua_resume(lua_State* L, int nargs) {
    if (L->ci == L->base_ci) {
        if (nargs >= L->top - L->base)
            return resume_error(L, "cannot resume dead coroutine");
    } else if (!(L->ci->state & CI_YIELD)) {  // not inside a yield?
        return resume_error(L, "cannot resume non-suspended coroutine");
    }
    if (G(L)->nestedcalls >= LUA_MAXNESTEDCALLS - LUA_MAXCCALLS)
        return resume_error(L, "C stack overflow");
    lu_byte old_allowhooks = L->allowhook;
    G(L)->nestedcalls++;  // a resume nests on the machine stack like a call
    int status = luaD_rawrunprotected(L, resume, &nargs);
    G(L)->nestedcalls--;
    if (status != 0) {       // error?
        L->ci = L->base_ci;  // `kill' the thread
        L->base = L->ci->base;
        L->nCcalls = 0;
        luaF_close(L, L->base);  // close eventual pending closures
        luaD_seterrorobj(L, status, L->base);
        L->allowhook = old_allowhooks;
        restore_stack_limit(L);
    }
    return status;
}

int lua_yield(lua_State* L, int nresults) {
    CallInfo* ci = L->ci;
    if (L->nCcalls > 0)
        luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
    if (ci->state & CI_C) {  // usual yield
        if ((ci - 1)->state & CI_C)
            luaG_runerror(L, "cannot yield a C function");
        if (L->top - nresults > L->base) {      // is there garbage in the stack?
            for (int i = 0; i < nresults; i++)  // move down results
                setobjs2s(L->base + i, L->top - nresults + i);
            L->top = L->base + nresults;
        }
    }  // else it's an yield inside a hook: nothing to do
    ci->state |= CI_YIELD;
    return -1;
}

int lua_issuspended(lua_State* L) { return L->ci != L->base_ci && (L->ci->state & CI_YIELD) != 0; }

int luaD_pcall(lua_State* L, Pfunc func, void* u, ptrdiff_t old_top, ptrdiff_t ef) {
    unsigned short oldnCcalls = L->nCcalls;
    ptrdiff_t old_ci = saveci(L, L->ci);
    lu_byte old_allowhooks = L->allowhook;
    ptrdiff_t old_errfunc = L->errfunc;
    L->errfunc = ef;
    int status = luaD_rawrunprotected(L, func, u);
    if (status != 0) {  // an error occurred?
        StkId oldtop = restorestack(L, old_top);
        luaF_close(L, oldtop);  // close eventual pending closures
        luaD_seterrorobj(L, status, oldtop);
        L->nCcalls = oldnCcalls;
        L->ci = restoreci(L, old_ci);
        L->base = L->ci->base;
        L->allowhook = old_allowhooks;
        restore_stack_limit(L);
    }
    L->errfunc = old_errfunc;
    return status;
}

// Execute a protected parser.
struct SParser {
    ZIO* z;
    Mbuffer buff;  // buffer to be used by the scanner
    int bin;
};

// Text starting with the bytes FF FE is read as 16-bit little-endian units.
static void detectwide(ZIO* z) {
    int c1 = zgetc(z);
    if (c1 == EOZ)
        return;
    if (c1 == 0xFF) {
        if (luaZ_lookahead(z) == 0xFE) {
            zgetc(z);
            z->wide = 1;
            return;
        }
        z->pending = c1;  // the lookahead may have moved to another block: give the byte back
        return;
    }
    z->n++;  // step back over the byte just read; it is still in the current block
    z->p--;
}

static void f_parser(lua_State* L, void* ud) {
    luaC_checkGC(L);
    SParser* p = static_cast<SParser*>(ud);
    Proto* tf;
    if (p->bin) {
        tf = luaU_undump(L, p->z, &p->buff);
    } else {
        detectwide(p->z);
        tf = luaY_parser(L, p->z, &p->buff);
    }
    Closure* cl = luaF_newLclosure(L, 0, gt(L));
    cl->l.p = tf;
    setclvalue(L->top, cl);
    incr_top(L);
}

int luaD_protectedparser(lua_State* L, ZIO* z, int bin) {
    SParser p;
    ptrdiff_t oldtopr = savestack(L, L->top);  // save current top
    p.z = z;
    p.bin = bin;
    luaZ_initbuffer(L, &p.buff);
    int status = luaD_rawrunprotected(L, f_parser, &p);
    luaZ_freebuffer(L, &p.buff);
    if (status != 0) {  // error?
        StkId oldtop = restorestack(L, oldtopr);
        luaD_seterrorobj(L, status, oldtop);
    }
    return status;
}
