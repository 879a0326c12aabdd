// The register virtual machine.
#include "engine/script/lvm.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "engine/script/ldebug.h"
#include "engine/script/lfunc.h"
#include "engine/script/lgc.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lstate.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"

static void traceexec(lua_State* L, const Instruction* pc) {
    lu_byte mask = L->hookmask;
    CallInfo* ci = L->ci;
    const Instruction* oldpc = ci->savedpc;
    ci->savedpc = pc;
    if (mask & LUA_MASKCOUNT) {
        if (--L->hookcount == 0) {
            resethookcount(L);
            luaD_callhook(L, LUA_HOOKCOUNT, -1);
        }
    }
    if (mask & LUA_MASKLINE) {
        Proto* p = ci_func(L->ci)->l.p;
        int npc = pcRel(pc, p);
        int newline = getfuncline(p, npc);
        // a new line, a jump back, or the first instruction
        if (npc == 0 || pc <= oldpc || newline != getfuncline(p, pcRel(oldpc, p)))
            luaD_callhook(L, LUA_HOOKLINE, newline);
    }
}

static void Arith(lua_State* L, StkId ra, const TObject* rb, const TObject* rc, TMS op) {
    TObject tempb, tempc;
    const TObject *b, *c;
    if ((b = luaV_tonumber(rb, &tempb)) != NULL && (c = luaV_tonumber(rc, &tempc)) != NULL) {
        switch (op) {
        case TM_ADD: setnvalue(ra, nvalue(b) + nvalue(c)); break;
        case TM_SUB: setnvalue(ra, nvalue(b) - nvalue(c)); break;
        case TM_MUL: setnvalue(ra, nvalue(b) * nvalue(c)); break;
        case TM_DIV: setnvalue(ra, nvalue(b) / nvalue(c)); break;
        case TM_POW: {
            const TObject* f = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
            if (!ttisfunction(f))
                luaG_runerror(L, "`__pow' (`^' operator) is not a function");
            TObject fb = *b, fc = *c, ff = *f;
            luaV_callTMres(L, ra, &ff, &fb, &fc);
            break;
        }
        default: break;
        }
    } else if (!luaV_callbinTM(L, rb, rc, ra, op)) {
        luaG_aritherror(L, rb, rc);
    }
}

// some macros for common tasks in `luaV_execute'

#define RA(i) (base + GETARG_A(i))
// B and C taken as byte offsets (the field times the size of a slot): one shift and one mask
static_assert(sizeof(TObject) == 16 && POS_B >= 4 && POS_C >= 4, "operands scale by a shift");
#define OFFB(i) ((static_cast<size_t>(i) >> (POS_B - 4)) & (static_cast<size_t>(MAXARG_B) << 4))
#define OFFC(i) ((static_cast<size_t>(i) >> (POS_C - 4)) & (static_cast<size_t>(MAXARG_C) << 4))
#define KOFF (MAXSTACK * sizeof(TObject))
#define slotat(p, off) reinterpret_cast<TObject*>(reinterpret_cast<char*>(p) + (off))
#define RB(i) slotat(base, OFFB(i))
#define RC(i) slotat(base, OFFC(i))
#define RKB(i) ((OFFB(i) < KOFF) ? RB(i) : slotat(k, OFFB(i) - KOFF))
#define RKC(i) ((OFFC(i) < KOFF) ? RC(i) : slotat(k, OFFC(i) - KOFF))
#define KBx(i) slotat(k, (static_cast<size_t>(i) >> (POS_Bx - 4)) & (static_cast<size_t>(MAXARG_Bx) << 4))

#define dojump(pc, i) ((pc) += (i))
// A comparison's end: the JMP that follows is taken when the result matches A, else skipped.
// Each comparison keeps its own copy, so every path ends in its own dispatch.
#define condjump(res)                             \
    {                                             \
        if ((res) != GETARG_A(i))                 \
            pc++;                                 \
        else                                      \
            dojump(pc, GETARG_sBx(*pc) + 1);      \
        vmbreak;                                  \
    }
#define savepc() (L->ci->savedpc = pc)
// Runs x, which may call out, raise or move the stack; reloads the frame base afterwards.
#define Protect(x)      \
    {                   \
        savepc();       \
        { x; }          \
        base = L->base; \
        loaddisp();     \
    }

// Loop-carried numbers in two SSE registers that nothing else in this file uses (gcc on x86-64,
// where the build reserves them): the last accumulator's value (`x = x + y', `x = x - y') and the
// last numeric for loop's index. A number stored to a slot and read back on the next pass waits
// some ten cycles for the store to reach the load; taken from the register it waits for nothing.
// The slot stays the truth: the register stands in for it only when the two hold the same bits,
// so a slot changed by anything else, or a register a call has clobbered, costs a mispredicted
// branch and never a wrong value.
#if defined(TW_LUA_CARRY_REGS)
#define CARRY_GET(reg, v)                      \
    {                                          \
        register lua_Number carry_ asm(reg);   \
        asm volatile("" : "=x"(carry_));       \
        (v) = carry_;                          \
    }
#define CARRY_SET(reg, v)                          \
    {                                              \
        register lua_Number carry_ asm(reg) = (v); \
        asm volatile("" : : "x"(carry_));          \
    }
// Whether register reg holds the bits of slot o's number; if so v is that number.
#define CARRY_HOLDS(reg, o, v)                                                    \
    ({                                                                            \
        CARRY_GET(reg, v);                                                        \
        unsigned long long cbits_, obits_;                                        \
        std::memcpy(&cbits_, &(v), sizeof cbits_);                                \
        std::memcpy(&obits_, &nvalue(o), sizeof obits_);                          \
        __builtin_expect(cbits_ == obits_, 1);                                    \
    })
#else
#define CARRY_SET(reg, v) ((void)(v))
#define CARRY_HOLDS(reg, o, v) false
#endif
#if defined(TW_LUA_CARRY_REGS)
// x + y keeping x's NaN when both are NaN, as the slot's own add does: x86 answers with the NaN of
// the first operand, and gcc may swap the operands of an add it sees as commutative (it did, with
// the carried register on the right). The sign of a NaN shows in print.
static inline lua_Number acc_add(lua_Number x, lua_Number y) {
    asm("addsd %1, %0" : "+x"(x) : "xm"(y));
    return x;
}
#else
static inline lua_Number acc_add(lua_Number x, lua_Number y) { return x + y; }
#endif
static inline lua_Number acc_sub(lua_Number x, lua_Number y) { return x - y; }
#define ACC_REG "xmm15"
#define FOR_REG "xmm14"

// `x = x op y': B names A's own slot (a constant's B never equals a register's A).
#define isaccumulator(i, ra, base) \
    (OFFB(i) == static_cast<size_t>(reinterpret_cast<char*>(ra) - reinterpret_cast<char*>(base)))
// An accumulator's step with its value carried from the last one; ends the instruction. A slot
// the register does not hold has its own way out, so the usual path has no jump back to share.
#define accumulate(op, event)                              \
    {                                                      \
        if (ttisnumber(ra) && ttisnumber(rc)) [[likely]] { \
            lua_Number acc;                                \
            if (CARRY_HOLDS(ACC_REG, ra, acc)) {           \
                acc = op(acc, nvalue(rc));                 \
                chgnvalue(ra, acc); /* a number already */ \
                CARRY_SET(ACC_REG, acc);                   \
                vmbreak;                                   \
            }                                              \
            acc = op(nvalue(ra), nvalue(rc));              \
            chgnvalue(ra, acc);                            \
            CARRY_SET(ACC_REG, acc);                       \
            vmbreak;                                       \
        }                                                  \
        Protect(Arith(L, ra, ra, rc, event));              \
        vmbreak;                                           \
    }

// A numeric for loop's step from index idx: on to the next pass (back to the body) or out.
#define forstep(idx, step, limit)                   \
    {                                               \
        idx += step;                                \
        if (__builtin_expect(step > 0, 1)) {        \
            if (idx <= limit) {                     \
                dojump(pc, GETARG_sBx(i));          \
                chgnvalue(ra, idx);                 \
                CARRY_SET(FOR_REG, idx);            \
            }                                       \
        } else if (idx >= limit) {                  \
            dojump(pc, GETARG_sBx(i));              \
            chgnvalue(ra, idx);                     \
            CARRY_SET(FOR_REG, idx);                \
        }                                           \
    }

static inline lua_Number bitop(int op, lua_Number b, lua_Number c) {
    lu_int32 x = luaO_tobits32(b);
    lu_int32 y = luaO_tobits32(c);
    switch (op) {
    case OP_BAND: return static_cast<lua_Number>(x & y);
    case OP_BOR: return static_cast<lua_Number>(x | y);
    case OP_SHL: return static_cast<lua_Number>(static_cast<lu_int32>(x << (y & 31)));
    case OP_SHR: return static_cast<lua_Number>(x >> (y & 31));
    default: return static_cast<lua_Number>(x ^ y);
    }
}

// Whether number key n is in the array part, and its index there: keys 1..sizearray that are
// integers. The truncation answers the lowest 64-bit integer for every number out of range (and
// NaN), which then fails the round trip, so no range test comes first.
static inline bool arrayindex(const Table* h, lua_Number n, unsigned long long& idx) {
#if defined(__SSE2__)
    long long k = _mm_cvttsd_si64(_mm_set_sd(n));
#else
    long long k = luaH_arrayindex(n);
#endif
    idx = static_cast<unsigned long long>(k) - 1u;
    return static_cast<lua_Number>(k) == n && idx < static_cast<unsigned long long>(static_cast<unsigned>(h->sizearray));
}

// A numeric for loop's slots that are not all numbers: a limit or step given as a numeral string
// is converted in place, anything else raised. Out of line: the loop's pass stays short.
[[gnu::noinline]] static void fornumbers(lua_State* L, StkId ra) {
    const TObject* plimit = ra + 1;
    const TObject* pstep = ra + 2;
    if (!ttisnumber(ra))
        luaG_runerror(L, "`for' initial value must be a number");
    if (!tonumber(plimit, ra + 1))
        luaG_runerror(L, "`for' limit must be a number");
    if (!tonumber(pstep, ra + 2))
        luaG_runerror(L, "`for' step must be a number");
}

#if defined(__GNUC__)
#define TW_COMPUTED_GOTO 1
#endif

// After a miss in table h: a string key looked up through the tables chained by `__index' tables,
// the class pattern of method calls, without the general path's calls. Answers NULL where a
// function handler or any other value takes over; the general path then starts again (the raw
// lookups have no side effects). Kept out of line so the interpreter loop stays small.
[[gnu::noinline]] static const TObject*
getstrinherited(lua_State* L, Table* h, TString* key, int hops) {
    for (int loop = 0; loop < hops; loop++) {  // no deeper than the general path looks
        const TObject* tm = fasttm(L, h->metatable, TM_INDEX);
        if (tm == NULL)
            return &luaO_nilobject;
        if (!ttistable(tm))
            return NULL;
        h = hvalue(tm);
        const TObject* v = luaH_getstr(h, key);
        if (!ttisnil(v))
            return v;
    }
    return NULL;
}

// Moves a call's results from [from, top) down to res: as many as wanted (all of them for
// LUA_MULTRET), the missing ones nil. Answers the slot after the last one written.
static inline StkId copyresults(StkId res, StkId from, StkId top, int wanted) {
    while (wanted != 0 && from < top) {
        setobjs2s(res, from);
        res++;
        from++;
        wanted--;
    }
    while (wanted-- > 0)
        setnilvalue(res++);
    return res;
}

// A script's call of the native function at ra while no hook is set: its frame and its results
// placed here rather than through the general call path. Answers false when the function yielded.
// Forced inline: with the handler of luaD_callnative gcc made it a call of its own, some twenty
// instructions more for each native call.
__attribute__((always_inline)) static inline bool callnative(lua_State* L, StkId ra, int nresults) {
    lua_CFunction f = clvalue(ra)->c.f;
    if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(L->top) <=
        static_cast<ptrdiff_t>(LUA_MINSTACK * sizeof(TObject))) {
        ptrdiff_t rar = savestack(L, ra);
        luaD_growstack(L, LUA_MINSTACK);
        ra = restorestack(L, rar);
    }
    if (L->ci + 1 == L->end_ci)
        luaD_growCI(L);
    CallInfo* nci = ++L->ci;
    L->base = nci->base = ra + 1;
    nci->top = L->top + LUA_MINSTACK;
    nci->state = CI_C;
    int n = luaD_callnative(L, f);
    if (n < 0)
        return false;
    if (L->hookmask) {  // set by the call itself: the return is hooked
        luaD_poscall(L, nresults, L->top - n);
        return true;
    }
    StkId from = L->top - n;
    StkId res = L->base - 1;
    CallInfo* ci = --L->ci;
    L->base = ci->base;
    L->top = copyresults(res, from, L->top, nresults);
    return true;
}

#if defined(__GNUC__) && !defined(__clang__)
// Keep one indirect jump per instruction: merged jumps predict poorly.
__attribute__((optimize("no-crossjumping", "no-gcse")))
#endif
StkId luaV_execute(lua_State* L) {
    LClosure* cl;
    TObject* k;
    StkId base;
    const Instruction* pc;
    size_t i;  // the instruction, zero-extended: operands become offsets without a further move
    StkId ra;

#ifdef TW_COMPUTED_GOTO
    unsigned op8;  // the instruction's low byte
    // The tables are indexed by an instruction's low byte: the opcode and two bits of C, so the
    // fetch reads that byte as it is. Bytes that hold no opcode lead to L_badop.
#define OPLABELS                                                                                 \
    &&L_OP_MOVE, &&L_OP_LOADK, &&L_OP_LOADBOOL, &&L_OP_LOADNIL, &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL, \
        &&L_OP_GETTABLE, &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE,      \
        &&L_OP_SELF, &&L_OP_ADD, &&L_OP_SUB, &&L_OP_MUL, &&L_OP_DIV, &&L_OP_BAND, &&L_OP_BOR,      \
        &&L_OP_SHL, &&L_OP_SHR, &&L_OP_POW, &&L_OP_UNM, &&L_OP_NOT, &&L_OP_CONCAT, &&L_OP_JMP,     \
        &&L_OP_EQ, &&L_OP_LT, &&L_OP_LE, &&L_OP_TEST, &&L_OP_CALL, &&L_OP_TAILCALL, &&L_OP_RETURN, \
        &&L_OP_FORLOOP, &&L_OP_TFORLOOP, &&L_OP_TFORPREP, &&L_OP_SETLIST, &&L_OP_SETLISTO,         \
        &&L_OP_CLOSE, &&L_OP_CLOSURE
#define BD &&L_badop
#define OPROW OPLABELS, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD, BD
    static const void* const dispatch[256] = {OPROW, OPROW, OPROW, OPROW};
    static_assert(NUM_OPCODES == 39 && SIZE_OP == 6 && POS_C == 6, "a row of the table for every 6-bit opcode");
    // While a line or count hook is set every instruction first goes through L_hook: the hook
    // check costs nothing per instruction. Whatever may run outside code (and so set a hook)
    // reloads the table: every Protect, a C call, and every frame change.
#define HK &&L_hook
#define HK16 HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK, HK
#define HK64 HK16, HK16, HK16, HK16
    static const void* const hooked[256] = {HK64, HK64, HK64, HK64};
#undef HK64
#undef HK16
#undef HK
#undef OPROW
#undef BD
#undef OPLABELS
    const void* const* disp;
#define loaddisp() (disp = (L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) ? hooked : dispatch)
#define vmdispatch(x) goto* disp[x];
#define vmcase(l) L_##l:
#define vmbreak \
    vmfetch();  \
    vmdispatch(op8);
    // The opcode byte and A (the word's top byte) are read as bytes: fewer steps than shifting
    // and masking the word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && POS_A == 24
#define vmfetch()                                                        \
    {                                                                    \
        const unsigned char* ib = reinterpret_cast<const unsigned char*>(pc); \
        i = *pc;                                                         \
        op8 = ib[0];                                                     \
        ra = base + ib[3];                                               \
        asm("" : "+r"(pc)); /* the word is read at pc, not after the step */ \
        pc++;                                                            \
    }
#else
#define vmfetch()                            \
    {                                        \
        i = *pc++;                           \
        op8 = static_cast<unsigned char>(i); \
        ra = RA(i);                          \
    }
#endif
#else
#define loaddisp() ((void)0)
#define vmdispatch(x) switch (x)
#define vmcase(l) case l:
#define vmbreak break
#define vmfetch()                                                \
    {                                                            \
        i = *pc++;                                               \
        if (L->hookmask & (LUA_MASKLINE | LUA_MASKCOUNT)) {      \
            traceexec(L, pc);                                    \
            if (L->ci->state & CI_YIELD) { /* did hook yield? */ \
                L->ci->savedpc = pc - 1;                         \
                return NULL;                                     \
            }                                                    \
            base = L->base;                                      \
        }                                                        \
        ra = RA(i);                                              \
    }
#endif

newframe:  // entry point for a fresh or resumed Lua frame
    loaddisp();
    cl = &clvalue(L->base - 1)->l;
    k = cl->p->k;
    base = L->base;
    pc = L->ci->savedpc;

#ifdef TW_COMPUTED_GOTO
    vmfetch();
    vmdispatch(op8);
    {
    L_badop:  // no opcode: only a damaged chunk gets here
        savepc();
        luaG_runerror(L, "bad instruction");
    L_hook:  // the instruction just fetched, with a line or count hook set
        traceexec(L, pc);
        if (L->ci->state & CI_YIELD) {  // did hook yield?
            L->ci->savedpc = pc - 1;
            return NULL;
        }
        base = L->base;
        ra = RA(i);
        loaddisp();
        goto* dispatch[GET_OPCODE(i)];
#else
    for (;;) {
        vmfetch();
        vmdispatch(GET_OPCODE(i)) {
#endif
        vmcase(OP_MOVE) {
            setobjs2s(ra, RB(i));
            vmbreak;
        }
        vmcase(OP_LOADK) {
            setobj2s(ra, KBx(i));
            vmbreak;
        }
        vmcase(OP_LOADBOOL) {
            setbvalue(ra, GETARG_B(i));
            if (GETARG_C(i))
                pc++;  // skip next instruction (if C)
            vmbreak;
        }
        vmcase(OP_LOADNIL) {
            TObject* rb = RB(i);
            do {
                setnilvalue(rb--);
            } while (rb >= ra);
            vmbreak;
        }
        vmcase(OP_GETUPVAL) {
            int b = GETARG_B(i);
            setobj2s(ra, cl->upvals[b]->v);
            vmbreak;
        }
        vmcase(OP_GETGLOBAL) {
            TObject* rb = KBx(i);
            Table* g = hvalue(&cl->g);
            const TObject* v = luaH_getstr(g, tsvalue(rb));
            if (!ttisnil(v)) {
                setobj2s(ra, v);
            } else {
                Protect(luaV_gettable(L, &cl->g, rb, ra));
            }
            vmbreak;
        }
        vmcase(OP_GETTABLE) {
            StkId rb = RB(i);
            TObject* rc = RKC(i);
            if (ttistable(rb)) {
                Table* h = hvalue(rb);
                const TObject* v;
                unsigned long long idx;
                if (ttisnumber(rc)) {
                    v = arrayindex(h, nvalue(rc), idx) ? &h->array[idx] : luaH_get(h, rc);
                } else if (ttisstring(rc)) {
                    v = luaH_getstr(h, tsvalue(rc));
                } else {
                    v = luaH_get(h, rc);
                }
                if (!ttisnil(v) || fasttm(L, h->metatable, TM_INDEX) == NULL) {
                    setobj2s(ra, v);
                    vmbreak;
                }
            }
            Protect(luaV_gettable(L, rb, rc, ra));
            vmbreak;
        }
        vmcase(OP_SETGLOBAL) {
            Table* g = hvalue(&cl->g);
            TObject* rb = KBx(i);
            const TObject* v = luaH_getstr(g, tsvalue(rb));
            if (!ttisnil(v)) {
                setobj2t(const_cast<TObject*>(v), ra);
            } else {
                Protect(luaV_settable(L, &cl->g, rb, ra));
            }
            vmbreak;
        }
        vmcase(OP_SETUPVAL) {
            UpVal* uv = cl->upvals[GETARG_B(i)];
            setobj(uv->v, ra);
            vmbreak;
        }
        vmcase(OP_SETTABLE) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttistable(ra)) {
                Table* h = hvalue(ra);
                unsigned long long idx;
                if (ttisnumber(rb)) {
                    if (arrayindex(h, nvalue(rb), idx) && !ttisnil(&h->array[idx])) {
                        setobj2t(&h->array[idx], rc);
                        vmbreak;
                    }
                } else if (ttisstring(rb)) {
                    const TObject* v = luaH_getstr(h, tsvalue(rb));
                    if (!ttisnil(v)) {
                        setobj2t(const_cast<TObject*>(v), rc);
                        vmbreak;
                    }
                    if (v == &luaO_nilobject && fasttm(L, h->metatable, TM_NEWINDEX) == NULL) {
                        // a new field (constructors, fresh objects): straight to a new key
                        Protect(setobj2t(luaH_newstrkey(L, h, tsvalue(rb)), rc));
                        vmbreak;
                    }
                }
                if (fasttm(L, h->metatable, TM_NEWINDEX) == NULL) {  // a raw set, as the general path does
                    Protect(setobj2t(luaH_set(L, h, rb), rc));
                    vmbreak;
                }
            }
            Protect(luaV_settable(L, ra, rb, rc));
            vmbreak;
        }
        vmcase(OP_NEWTABLE) {
            int b = GETARG_B(i);
            lu_mem asize = static_cast<lu_mem>(b & 7) << (b >> 3);  // floating byte, 64-bit safe
            if (asize > static_cast<lu_mem>(MAX_INT)) {
                savepc();
                luaG_runerror(L, "table overflow");
            }
            Protect(sethvalue(ra, luaH_new(L, static_cast<int>(asize), GETARG_C(i))); luaC_checkGC(L));
            vmbreak;
        }
        vmcase(OP_SELF) {
            StkId rb = RB(i);
            TObject* rc = RKC(i);
            setobjs2s(ra + 1, rb);
            if (ttistable(rb) && ttisstring(rc)) {
                Table* h = hvalue(rb);
                TString* key = tsvalue(rc);
                const TObject* v = luaH_getstr(h, key);
                if (ttisnil(v)) {
                    // the object's class, its metatable's `__index' table, looked at here; what
                    // that class inherits is looked up out of line
                    const TObject* tm = fasttm(L, h->metatable, TM_INDEX);
                    if (tm == NULL) {
                        v = &luaO_nilobject;
                    } else if (ttistable(tm)) {
                        v = luaH_getstr(hvalue(tm), key);
                        if (ttisnil(v))
                            v = getstrinherited(L, hvalue(tm), key, MAXTAGLOOP - 2);
                    } else {
                        v = NULL;
                    }
                }
                if (v != NULL) {
                    setobj2s(ra, v);
                    vmbreak;
                }
            }
            Protect(luaV_gettable(L, ra + 1, rc, ra));
            vmbreak;
        }
        vmcase(OP_ADD) {
            TObject* rc = RKC(i);
            if (isaccumulator(i, ra, base))
                accumulate(acc_add, TM_ADD);
            TObject* rb = RKB(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, nvalue(rb) + nvalue(rc));
            } else {
                Protect(Arith(L, ra, rb, rc, TM_ADD));
            }
            vmbreak;
        }
        vmcase(OP_SUB) {
            TObject* rc = RKC(i);
            if (isaccumulator(i, ra, base))
                accumulate(acc_sub, TM_SUB);
            TObject* rb = RKB(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, nvalue(rb) - nvalue(rc));
            } else {
                Protect(Arith(L, ra, rb, rc, TM_SUB));
            }
            vmbreak;
        }
        vmcase(OP_MUL) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, nvalue(rb) * nvalue(rc));
            } else {
                Protect(Arith(L, ra, rb, rc, TM_MUL));
            }
            vmbreak;
        }
        vmcase(OP_DIV) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, nvalue(rb) / nvalue(rc));
            } else {
                Protect(Arith(L, ra, rb, rc, TM_DIV));
            }
            vmbreak;
        }
        vmcase(OP_BAND) vmcase(OP_BOR) vmcase(OP_SHL) vmcase(OP_SHR) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, bitop(GET_OPCODE(i), nvalue(rb), nvalue(rc)));
            } else {
                savepc();
                luaG_biterror(L, rb, rc);
            }
            vmbreak;
        }
        vmcase(OP_POW) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {
                setnvalue(ra, bitop(OP_POW, nvalue(rb), nvalue(rc)));
            } else {
                Protect(Arith(L, ra, rb, rc, TM_POW));
            }
            vmbreak;
        }
        vmcase(OP_UNM) {
            const TObject* rb = RB(i);
            TObject temp;
            if (tonumber(rb, &temp)) {
                setnvalue(ra, -nvalue(rb));
            } else {
                setnilvalue(&temp);
                savepc();
                if (!luaV_callbinTM(L, RB(i), &temp, ra, TM_UNM))
                    luaG_aritherror(L, RB(i), &temp);
                base = L->base;
                loaddisp();
            }
            vmbreak;
        }
        vmcase(OP_NOT) {
            int res = l_isfalse(RB(i));  // next assignment may change this value
            setbvalue(ra, res);
            vmbreak;
        }
        vmcase(OP_CONCAT) {
            int b = GETARG_B(i);
            int c = GETARG_C(i);
            Protect(luaV_concat(L, c - b + 1, c));  // may change `base' (and `ra')
            setobjs2s(RA(i), base + b);
            Protect(luaC_checkGC(L));
            vmbreak;
        }
        vmcase(OP_JMP) {
            dojump(pc, GETARG_sBx(i));
            vmbreak;
        }
        vmcase(OP_EQ) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]]
                condjump(nvalue(rb) == nvalue(rc));
            int res;
            if (ttype(rb) != ttype(rc)) {
                res = 0;
            } else {
                Protect(res = luaV_equalval(L, rb, rc));
            }
            condjump(res);
        }
        vmcase(OP_LT) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]]
                condjump(nvalue(rb) < nvalue(rc));
            int res;
            Protect(res = luaV_lessthan(L, rb, rc));
            condjump(res);
        }
        vmcase(OP_LE) {
            TObject* rb = RKB(i);
            TObject* rc = RKC(i);
            if (ttisnumber(rb) && ttisnumber(rc)) [[likely]]
                condjump(nvalue(rb) <= nvalue(rc));
            int res;
            Protect(res = luaV_lessequal(L, rb, rc));
            condjump(res);
        }
        vmcase(OP_TEST) {
            TObject* rb = RB(i);
            if (l_isfalse(rb) == GETARG_C(i)) {
                pc++;
            } else {
                setobjs2s(ra, rb);
                dojump(pc, GETARG_sBx(*pc) + 1);
            }
            vmbreak;
        }
        vmcase(OP_CALL) {
            int b = GETARG_B(i);
            int nresults = GETARG_C(i) - 1;
            if (b != 0)
                L->top = ra + b;  // else previous instruction set top
            savepc();
            if (ttisfunction(ra) && !clvalue(ra)->c.isC && !clvalue(ra)->l.p->is_vararg && !L->hookmask) {
                // the common case inline: a Lua function with fixed parameters, no hooks
                Proto* p = clvalue(ra)->l.p;
                if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(L->top) <=
                    static_cast<ptrdiff_t>(p->maxstacksize * sizeof(TObject))) {
                    ptrdiff_t rar = savestack(L, ra);
                    luaD_growstack(L, p->maxstacksize);
                    ra = restorestack(L, rar);
                }
                if (L->ci + 1 == L->end_ci)
                    luaD_growCI(L);
                L->ci->nresults = nresults;
                CallInfo* nci = ++L->ci;
                StkId nbase = ra + 1;
                StkId ntop = nbase + p->maxstacksize;
                L->base = nci->base = nbase;
                nci->top = ntop;
                nci->savedpc = p->code;
                nci->tailcalls = 0;
                nci->state = CI_CALLED;  // its return comes back to this loop
                // the frame's slots past the arguments, four at a time: the stack check leaves
                // room, and slots past the frame's top are dead
                static_assert(EXTRA_STACK >= 3, "room for three slots past a frame");
                for (StkId st = L->top; st < ntop; st += 4) {
                    setnilvalue(st);
                    setnilvalue(st + 1);
                    setnilvalue(st + 2);
                    setnilvalue(st + 3);
                }
                L->top = ntop;
                // straight into the callee: its closure, constants and code are at hand
                cl = &clvalue(ra)->l;
                k = p->k;
                base = nbase;
                pc = p->code;
                vmbreak;
            }
            if (ttisfunction(ra) && clvalue(ra)->c.isC && !L->hookmask) {
                if (!callnative(L, ra, nresults))
                    return NULL;  // yield: the caller's pc is saved
                if (nresults >= 0)
                    L->top = L->ci->top;
                base = L->base;
                loaddisp();
                vmbreak;
            }
            StkId firstResult = luaD_precall(L, ra);
            if (firstResult) {
                if (firstResult > L->top)
                    return NULL;  // yield: the caller's pc is saved
                // it was a C function (`precall' called it); adjust results
                luaD_poscall(L, nresults, firstResult);
                if (nresults >= 0)
                    L->top = L->ci->top;
                base = L->base;
                loaddisp();
                vmbreak;
            }
            L->ci->state |= CI_CALLED;  // a Lua function: run it in this loop
            (L->ci - 1)->nresults = nresults;
            goto newframe;
        }
        vmcase(OP_TAILCALL) {
            int b = GETARG_B(i);
            if (b != 0)
                L->top = ra + b;  // else previous instruction set top
            savepc();
            if (ttisfunction(ra) && !clvalue(ra)->c.isC && !clvalue(ra)->l.p->is_vararg && !L->hookmask) {
                // the common case inline: the callee takes this frame's place without a frame of its own
                Proto* p = clvalue(ra)->l.p;
                if (reinterpret_cast<char*>(L->stack_last) - reinterpret_cast<char*>(base) <=
                    static_cast<ptrdiff_t>(p->maxstacksize * sizeof(TObject))) {
                    ptrdiff_t rar = savestack(L, ra);
                    luaD_growstack(L, p->maxstacksize);
                    ra = restorestack(L, rar);
                    base = L->base;
                }
                if (L->openupval && gcotouv(L->openupval)->v >= base)
                    luaF_close(L, base);
                StkId func = base - 1;
                StkId top = L->top;
                if (top - ra > p->maxstacksize + 1)  // arguments past the callee's frame are dropped
                    top = ra + p->maxstacksize + 1;
                for (StkId from = ra; from < top; from++, func++)  // move callee and arguments down
                    setobjs2s(func, from);
                StkId ntop = base + p->maxstacksize;
                for (; func < ntop; func += 4) {  // four at a time, as a call does
                    setnilvalue(func);
                    setnilvalue(func + 1);
                    setnilvalue(func + 2);
                    setnilvalue(func + 3);
                }
                CallInfo* ci = L->ci;
                ci->top = L->top = ntop;
                ci->savedpc = p->code;
                if (ci->tailcalls < INT_MAX)  // counted up to the largest int, never wrapped
                    ci->tailcalls++;  // one more call lost
                cl = &clvalue(base - 1)->l;
                k = p->k;
                pc = p->code;
                vmbreak;
            }
            if (ttisfunction(ra) && clvalue(ra)->c.isC && !L->hookmask) {
                // its results become this function's results, found again from the base it may have moved
                if (!callnative(L, ra, LUA_MULTRET))
                    return NULL;  // yield
                base = L->base;
                loaddisp();
                ra = RA(i);
                goto doreturn;
            }
            StkId firstResult = luaD_precall(L, ra);
            if (firstResult == NULL) {  // it is a Lua function
                // tail call: put new frame in place of previous one
                CallInfo* ci = L->ci - 1;  // previous frame
                StkId func = ci->base - 1;
                StkId pfunc = L->ci->base - 1;  // new function
                if (L->openupval && gcotouv(L->openupval)->v >= ci->base)
                    luaF_close(L, ci->base);
                int aux;
                for (aux = 0; pfunc + aux < L->top; aux++)  // move frame down
                    setobjs2s(func + aux, pfunc + aux);
                L->base = ci->base = func + 1;
                ci->top = L->top = func + aux;  // correct top
                ci->savedpc = L->ci->savedpc;
                if (ci->tailcalls < INT_MAX)
                    ci->tailcalls++;  // one more call lost
                L->ci--;          // remove new frame
                goto newframe;
            }
            if (firstResult > L->top)
                return NULL;  // yield
            // it was a C function: its results become this function's results. The call may have
            // moved the stack, so the results are found again from the new base.
            luaD_poscall(L, LUA_MULTRET, firstResult);
            base = L->base;
                loaddisp();
            ra = RA(i);
            goto doreturn;
        }
        vmcase(OP_RETURN) {
            StkId top;  // past the last result
            if (GETARG_B(i) != 0) {
                top = ra + GETARG_B(i) - 1;
            } else {
            doreturn:  // a tail call's native callee left its results from ra to L->top
                top = L->top;
            }
            // closing walks the open upvalues; most returns have none of their own
            if (L->openupval && gcotouv(L->openupval)->v >= base)
                luaF_close(L, base);
            CallInfo* ci = L->ci;
            CallInfo* prev = ci - 1;  // previous function frame
            if (!(ci->state & CI_CALLED) || (L->hookmask & LUA_MASKRET)) [[unlikely]] {
                L->top = top;
                savepc();
                if (!(ci->state & CI_CALLED))
                    return ra;  // not run by this loop: return
                int nresults = prev->nresults;
                luaD_poscall(L, nresults, ra);
                if (nresults >= 0)
                    L->top = L->ci->top;
                goto newframe;  // the hook may have set or cleared hooks
            }
            int nresults = prev->nresults;
            // the results go where the function was; the returning frame's pc is not needed again
            StkId res = base - 1;
            L->ci = prev;
            base = L->base = prev->base;
            if (nresults == 1) {  // the usual call inside an expression
                if (ra < top) {
                    setobjs2s(res, ra);
                } else {
                    setnilvalue(res);
                }
                L->top = prev->top;
            } else {
                res = copyresults(res, ra, top, nresults);
                L->top = (nresults >= 0) ? prev->top : res;
            }
            // straight back into the caller
            cl = &clvalue(base - 1)->l;
            k = cl->p->k;
            pc = prev->savedpc;
            vmbreak;
        }
        vmcase(OP_FORLOOP) {
            // the index, limit and step are ordinary slots a script may change: tested every pass
            if (!(ttisnumber(ra) && ttisnumber(ra + 1) && ttisnumber(ra + 2))) [[unlikely]] {
                savepc();
                fornumbers(L, ra);
            }
            lua_Number step = nvalue(ra + 2);
            lua_Number limit = nvalue(ra + 1);
            lua_Number idx;
            if (!CARRY_HOLDS(FOR_REG, ra, idx)) {
                idx = nvalue(ra);  // a loop's first pass, or an index the body changed
                forstep(idx, step, limit);
                vmbreak;
            }
            forstep(idx, step, limit);
            vmbreak;
        }
        vmcase(OP_TFORLOOP) {
            int nvar = GETARG_C(i) + 1;
            StkId cb = ra + nvar + 2;  // call base
            setobjs2s(cb, ra);
            setobjs2s(cb + 1, ra + 1);
            setobjs2s(cb + 2, ra + 2);
            L->top = cb + 3;  // func. + 2 args (state and index)
            Protect(luaD_call(L, cb, nvar));
            L->top = L->ci->top;
            ra = RA(i) + 2;  // final position of first result
            cb = ra + nvar;
            do {  // move results to proper positions
                nvar--;
                setobjs2s(ra + nvar, cb + nvar);
            } while (nvar > 0);
            if (ttisnil(ra))  // break loop?
                pc++;         // skip jump (break loop)
            else
                dojump(pc, GETARG_sBx(*pc) + 1);  // jump back
            vmbreak;
        }
        vmcase(OP_TFORPREP) {
            if (ttistable(ra)) {  // `for k,v in t': iterate with the global `next'
                setobjs2s(ra + 1, ra);
                Protect(setobj2s(ra, luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next"))));
            }
            dojump(pc, GETARG_sBx(i));
            vmbreak;
        }
        vmcase(OP_SETLIST) vmcase(OP_SETLISTO) {
            if (!ttistable(ra)) {  // only a damaged chunk gets here
                savepc();
                luaG_typeerror(L, ra, "index");
            }
            Table* h = hvalue(ra);
            int bc = GETARG_Bx(i);
            int n;
            if (GET_OPCODE(i) == OP_SETLIST) {
                n = (bc & (LFIELDS_PER_FLUSH - 1)) + 1;
            } else {
                n = static_cast<int>(L->top - ra) - 1;
                L->top = L->ci->top;
            }
            bc &= ~(LFIELDS_PER_FLUSH - 1);  // bc = bc - bc%FPF
            savepc();
            for (; n > 0; n--)
                setobj2t(luaH_setnum(L, h, bc + n), ra + n);
            vmbreak;
        }
        vmcase(OP_CLOSE) {
            luaF_close(L, ra);
            vmbreak;
        }
        vmcase(OP_CLOSURE) {
            Proto* p = cl->p->p[GETARG_Bx(i)];
            int nup = p->nups;
            savepc();
            Closure* ncl = luaF_newLclosure(L, nup, &cl->g);
            ncl->l.p = p;
            for (int j = 0; j < nup; j++, pc++) {
                if (GET_OPCODE(*pc) == OP_GETUPVAL)
                    ncl->l.upvals[j] = cl->upvals[GETARG_B(*pc)];
                else
                    ncl->l.upvals[j] = luaF_findupval(L, base + GETARG_B(*pc));
            }
            setclvalue(ra, ncl);
            Protect(luaC_checkGC(L));
            vmbreak;
        }
    }
#ifndef TW_COMPUTED_GOTO
}
#endif
}
