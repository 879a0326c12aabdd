// The global state shared by a state's threads, the per-thread state and call records.
#pragma once
#include "engine/script/lobject.h"
#include "engine/script/ltm.h"
#include "engine/script/lzio.h"

struct lua_longjmp;  // defined in ldo.cpp

#define EXTRA_STACK 5  // extra stack space to handle TM calls and some other extras

#define BASIC_CI_SIZE 8
#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)

struct stringtable {
    GCObject** hash;
    lu_int32 nuse;  // number of elements
    int size;
};

// Information about a call.
struct CallInfo {
    StkId base;                  // base for called function
    StkId top;                   // top for this function
    int state;                   // bit fields for the call's state
    int nresults;                // results wanted by its call of a CI_CALLED function
    const Instruction* savedpc;  // next instruction of a Lua function (saved before calls)
    int tailcalls;               // number of tail calls lost under this entry
};

#define CI_C (1 << 0)         // 1 if function is a C function
#define CI_HASFRAME (1 << 1)  // 1 if Lua function is running in luaV_execute
#define CI_CALLED (1 << 2)    // 1 if the loop running the caller (a Lua function) runs this one
#define CI_SAVEDPC (1 << 3)   // 1 if savedpc is valid
#define CI_YIELD (1 << 4)     // 1 if thread is suspended

#define ci_func(ci) (clvalue((ci)->base - 1))

// Shared by all threads of a state; fields in the documented order.
struct global_State {
    stringtable strt;
    lua_Allocator alloc;
    void* allocud;
    GCObject* rootgc;     // list of (almost) all collectable objects
    GCObject* rootudata;  // (separated) list of all userdata
    GCObject* tmudata;    // list of userdata to be GC
    Mbuffer buff;         // temporary buffer for string concatenation
    lu_mem GCthreshold;
    lu_mem nblocks;  // number of `bytes' currently allocated
    lua_CFunction panic;
    TObject _registry;
    TObject _defaultmeta;
    lua_State* mainthread;
    Node dummynode[1];        // common node array for all empty tables
    TString* tmname[TM_N];    // array with tag-method names
    TObject mt[LUA_NUMTAGS];  // per-type metatables, by tag
    lua_MarkHook markhook;
    TString* memerrmsg;
    int nestedcalls;  // native calls and resumes in progress across all threads
    struct SmallPool* pool;  // with the default allocator: where blocks are made (else NULL)
};

#define registry(L) (&G(L)->_registry)
#define defaultmeta(L) (&G(L)->_defaultmeta)

// Per-thread state.
struct lua_State {
    CommonHeader;
    StkId top;   // first free slot in the stack
    StkId base;  // base of current function
    global_State* l_G;
    CallInfo* ci;      // call info for current function
    StkId stack_last;  // last free slot in the stack
    StkId stack;       // stack base
    int stacksize;
    CallInfo* end_ci;        // points after end of ci array
    CallInfo* base_ci;       // array of CallInfo's
    unsigned short size_ci;  // size of array `base_ci'
    unsigned short nCcalls;  // number of nested C calls
    lu_byte hookmask;
    lu_byte allowhook;
    lu_byte hookinit;
    int basehookcount;
    int hookcount;
    lua_Hook hook;
    TObject _gt;          // table of globals
    GCObject* openupval;  // list of open upvalues in this stack
    GCObject* gclist;
    lua_longjmp* errorJmp;  // current error recover point
    ptrdiff_t errfunc;      // current error handling function (stack index)
    int allocflag;          // 1 while the scratch buffer grows
};

#define G(L) (L->l_G)
#define gt(L) (&L->_gt)

union GCObject {
    GCheader gch;
    TString ts;
    Udata u;
    Closure cl;
    Table h;
    Proto p;
    UpVal uv;
    lua_State th;
};

#define gcotots(o) (&(o)->ts)
#define gcotou(o) (&(o)->u)
#define gcotocl(o) (&(o)->cl)
#define gcotoh(o) (&(o)->h)
#define gcotop(o) (&(o)->p)
#define gcotouv(o) (&(o)->uv)
#define ngcotouv(o) (&(o)->uv)
#define gcototh(o) (&(o)->th)
#define valtogco(v) reinterpret_cast<GCObject*>(v)

lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);
