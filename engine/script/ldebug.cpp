// Run-time error messages with positions and variable names, the debug interface, code checking.
#include "engine/script/ldebug.h"
#include <cstring>
#include "engine/script/lapi.h"
#include "engine/script/ldo.h"
#include "engine/script/lfunc.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lstring.h"
#include "engine/script/ltable.h"
#include "engine/script/ltm.h"
#include "engine/script/lvm.h"

// Answers questions about active calls and raises run-time errors. Variable names come from
// walking the bytecode up to the current instruction to find what last wrote a register; the same
// walk without a register checks a whole function. The error functions use these names to build a
// message, luaG_runerror adds the source position, and luaG_errormsg passes the result to the
// handler and throws. For queries about a call, lua_getstack must first fill ar->i_ci, which the
// other functions use as an index into the call array.
#define isLua(ci) (!((ci)->state & CI_C))

static int currentpc(CallInfo* ci) {
    if (!isLua(ci))
        return -1;  // function is not a Lua function?
    return pcRel(ci->savedpc, ci_func(ci)->l.p);
}

int luaG_currentline(CallInfo* ci) {
    int pc = currentpc(ci);
    if (pc < 0)
        return -1;  // only active lua functions have current-line information
    return getfuncline(ci_func(ci)->l.p, pc);
}

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
    // A missing function or an empty mask each disable hooks, so both are cleared together and
    // never disagree.
    if (func == NULL || mask == 0) {  // turn off hooks?
        mask = 0;
        func = NULL;
    }
    L->hook = func;
    L->basehookcount = count;
    resethookcount(L);
    L->hookmask = static_cast<lu_byte>(mask);
    L->hookinit = 0;
    return 1;
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }
int lua_gethookmask(lua_State* L) { return L->hookmask; }
int lua_gethookcount(lua_State* L) { return L->basehookcount; }

// Level 0 is the running call. Each Lua frame passed also uses up one level per lost tail call:
// asking for level 2 when the current frame has 2 of them brings level to -1, which means the
// level belongs to a vanished frame.
int lua_getstack(lua_State* L, int level, lua_Debug* ar) {
    int status;
    CallInfo* ci;
    for (ci = L->ci; level > 0 && ci > L->base_ci; ci--) {
        level--;
        if (!(ci->state & CI_C))
            level -= ci->tailcalls;  // skip lost tail calls
    }
    if (level > 0 || ci == L->base_ci) {
        status = 0;          // there is no such level
    } else if (level < 0) {  // level is of a lost tail call
        status = 1;
        // Index 0 is the base entry, which is never reported as a level, so it can mark a lost
        // tail call for lua_getinfo.
        ar->i_ci = 0;
    } else {
        status = 1;
        ar->i_ci = static_cast<int>(ci - L->base_ci);
    }
    return status;
}

static Proto* getluaproto(CallInfo* ci) { return (isLua(ci) ? ci_func(ci)->l.p : NULL); }

// Locals are numbered from 1, so local n is at base + n - 1. The value is pushed only when a name
// is returned; a C function yields NULL and leaves the stack as it was.
const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n) {
    CallInfo* ci = L->base_ci + ar->i_ci;
    Proto* fp = getluaproto(ci);
    const char* name = NULL;
    if (fp) {  // is a Lua function?
        name = luaF_getlocalname(fp, n, currentpc(ci));
        if (name)
            luaA_pushobject(L, ci->base + (n - 1));  // push value
    }
    return name;
}

const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n) {
    CallInfo* ci = L->base_ci + ar->i_ci;
    Proto* fp = getluaproto(ci);
    // The value is popped even if no local matches, so the stack effect is the same either way.
    // The slot just above the new top is still read below.
    L->top--;  // pop new value
    const char* name = NULL;
    if (fp) {  // is a Lua function?
        name = luaF_getlocalname(fp, n, currentpc(ci));
        if (!name || name[0] == '(')  // `(' starts private locals
            name = NULL;
        else
            setobjs2s(ci->base + (n - 1), L->top);
    }
    return name;
}

static void funcinfo(lua_State* L, lua_Debug* ar, StkId func) {
    UNUSED(L);
    Closure* cl = clvalue(func);
    if (cl->c.isC) {
        ar->source = "=[C]";
        ar->linedefined = -1;
        ar->what = "C";
    } else {
        // A definition line of 0 marks the main chunk.
        ar->source = getstr(cl->l.p->source);
        ar->linedefined = cl->l.p->lineDefined;
        ar->what = (ar->linedefined == 0) ? "main" : "Lua";
    }
    luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
}

// Scans the hash nodes of the globals table for a string key whose value is raw-equal to o. The
// cost grows with the size of the table, and if several names share the value, the first one met
// is returned.
static const char* travglobals(lua_State* L, const TObject* o) {
    Table* g = hvalue(gt(L));
    int i = sizenode(g);
    while (i--) {
        Node* n = gnode(g, i);
        if (luaO_rawequalObj(o, gval(n)) && ttisstring(gkey(n)))
            return getstr(tsvalue(gkey(n)));
    }
    return NULL;
}

// A lost frame has no function or position left to inspect, so the fields get fixed placeholders.
static void info_tailcall(lua_State* L, lua_Debug* ar) {
    UNUSED(L);
    ar->name = ar->namewhat = "";
    ar->what = "tail";
    ar->linedefined = ar->currentline = -1;
    ar->source = "=(tail call)";
    luaO_chunkid(ar->short_src, ar->source, LUA_IDSIZE);
    ar->nups = 0;
}

static const char* getfuncname(CallInfo* ci, const char** name);

// ci is NULL when a function is queried without a call; then the line is -1 and only a global name
// can be found. A result of 2 tells lua_getinfo that a function was stored above the top.
static int getinfo(lua_State* L, const char* what, lua_Debug* ar, StkId f, CallInfo* ci) {
    int status = 1;
    for (; *what; what++) {
        switch (*what) {
        case 'S': funcinfo(L, ar, f); break;
        case 'l': ar->currentline = (ci) ? luaG_currentline(ci) : -1; break;
        case 'u': ar->nups = clvalue(f)->c.nupvalues; break;
        case 'n':
            ar->namewhat = (ci) ? getfuncname(ci, &ar->name) : NULL;
            if (ar->namewhat == NULL) {
                // try to find a global name
                if ((ar->name = travglobals(L, f)) != NULL)
                    ar->namewhat = "global";
                else
                    ar->namewhat = "";  // not found
            }
            break;
        case 'f':
            // Written to the free slot without moving the top; the caller raises the top
            // afterwards.
            setobj2s(L->top, f);
            status = 2;
            break;
        default: status = 0;  // invalid option
        }
    }
    return status;
}

int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar) {
    int status = 1;
    // The '>' form takes the function from the stack top instead of from a call recorded in ar.
    if (*what == '>') {
        StkId f = L->top - 1;
        if (!ttisfunction(f))
            luaG_runerror(L, "value for `lua_getinfo' is not a function");
        status = getinfo(L, what + 1, ar, f, NULL);
        // If 'f' was requested, raising the top again below exposes this same slot, which still
        // holds the function.
        L->top--;                // pop function
    } else if (ar->i_ci != 0) {  // no tail call?
        CallInfo* ci = L->base_ci + ar->i_ci;
        // The called function sits in the slot just below the base of its frame.
        status = getinfo(L, what, ar, ci->base - 1, ci);
    } else {
        info_tailcall(L, ar);
        if (strchr(what, 'f') != NULL) {  // the function of a lost tail call is unknown: nil
            setnilvalue(L->top);
            status = 2;
        }
    }
    if (status == 2)
        incr_top(L);
    return status;
}

// Symbolic execution and code checker

#define check(x) \
    if (!(x))    \
        return 0;
#define checkjump(pt, pc) check(0 <= pc && pc < pt->sizecode)
// A failed check returns 0 from the enclosing function, so these macros fit only where 0 means
// failure.
#define checkreg(pt, reg) check((reg) < (pt)->maxstacksize)
// Matches the encoding of luaK_exp2RK, where constant operands start at MAXSTACK.
#define ISK(x) ((x) >= MAXSTACK)

// Establishes what the walk depends on, above all that the code is not empty and ends in
// OP_RETURN. Line information and upvalue names may be absent, which shows as a size of 0. The
// size test must come before the last instruction is read.
static int precheck(const Proto* pt) {
    check(pt->maxstacksize <= MAXSTACK);
    check(pt->numparams + pt->is_vararg <= pt->maxstacksize);
    check(pt->sizeupvalues == pt->nups || pt->sizeupvalues == 0);
    check(pt->sizelineinfo == pt->sizecode || pt->sizelineinfo == 0);
    check(pt->sizecode > 0);
    check(GET_OPCODE(pt->code[pt->sizecode - 1]) == OP_RETURN);
    return 1;
}

static int checkRK(const Proto* pt, int r) {
    if (ISK(r))
        return (r - MAXSTACK < pt->sizek);
    else
        return (r < pt->maxstacksize);
}

// Walks the instructions before lastpc and returns the last one that changed reg, or 0 if a check
// fails. If nothing changed reg, the final OP_RETURN is returned, from which getobjname takes no
// name. With NO_REG the walk serves only to check the code.
static Instruction luaG_symbexec(const Proto* pt, int lastpc, int reg) {
    int pc;
    int last;                 // stores position of last instruction that changed `reg'
    last = pt->sizecode - 1;  // points to final return (a `neutral' instruction)
    check(precheck(pt));
    for (pc = 0; pc < lastpc; pc++) {
        const Instruction i = pt->code[pc];
        OpCode op = GET_OPCODE(i);
        // The opcode must be in range before its mode is looked up.
        check(static_cast<int>(op) < NUM_OPCODES);
        int a = GETARG_A(i);
        int b = 0;
        int c = 0;
        checkreg(pt, a);
        switch (getOpMode(op)) {
        case iABC:
            b = GETARG_B(i);
            c = GETARG_C(i);
            if (testOpMode(op, OpModeBreg)) {
                checkreg(pt, b);
            } else if (testOpMode(op, OpModeBrk)) {
                check(checkRK(pt, b));
            }
            if (testOpMode(op, OpModeCrk))
                check(checkRK(pt, c));
            break;
        case iABx:
            b = GETARG_Bx(i);
            if (testOpMode(op, OpModeK))
                check(b < pt->sizek);
            break;
        case iAsBx: b = GETARG_sBx(i); break;
        }
        if (testOpMode(op, OpModesetA)) {
            if (a == reg)
                last = pc;  // change register `a'
        }
        if (testOpMode(op, OpModeT)) {
            // A test may skip the jump that follows it, so both the jump and the instruction after
            // it must exist.
            check(pc + 2 < pt->sizecode);  // check skip
            check(GET_OPCODE(pt->code[pc + 1]) == OP_JMP);
        }
        switch (op) {
        case OP_LOADBOOL:
            check(c == 0 || pc + 2 < pt->sizecode);  // check its jump
            break;
        case OP_LOADNIL:
            // This opcode writes a whole range, so comparing only `a' with reg would miss the
            // other registers.
            if (a <= reg && reg <= b)
                last = pc;  // set registers from `a' to `b'
            break;
        case OP_GETUPVAL:
        case OP_SETUPVAL: check(b < pt->nups); break;
        case OP_GETGLOBAL:
        // getobjname later reads this constant as a string.
        case OP_SETGLOBAL: check(ttisstring(&pt->k[b])); break;
        case OP_SELF:
            checkreg(pt, a + 1);
            // The second register of the pair is written as well.
            if (reg == a + 1)
                last = pc;
            break;
        case OP_CONCAT:
            // `c' is a register, and at least two operands
            check(c < MAXSTACK && b < c);
            break;
        case OP_TFORLOOP:
            checkreg(pt, a + c + 5);
            if (reg >= a)
                last = pc;
            break;  // affect all registers above base
        case OP_FORLOOP:
            checkreg(pt, a + 2);
            // fallthrough
        case OP_JMP: {
            // When searching for reg, a forward jump is followed so that writes in the skipped
            // branch do not count. With pc 4 and b 3, dest is 8: pc becomes 7 and the loop
            // increment brings it to 8. A jump past lastpc is not followed, as the walk would miss
            // its end point.
            int dest = pc + 1 + b;
            check(0 <= dest && dest < pt->sizecode);
            // not full check and jump is forward and do not skip `lastpc'?
            if (reg != NO_REG && pc < dest && dest <= lastpc)
                pc += b;  // do the jump
            break;
        }
        case OP_TFORPREP: {
            int dest = pc + 1 + b;
            check(0 <= dest && dest < pt->sizecode);
            checkreg(pt, a + 1);
            if (reg >= a)
                last = pc;
            break;
        }
        case OP_CALL:
        case OP_TAILCALL: {
            // B is the argument count plus one: with 3 arguments it is 4, and the last one is in a
            // + 3. Zero means the count is open, so there is no fixed last register to check.
            if (b != 0)
                checkreg(pt, a + b - 1);
            // Undoes the plus one applied by luaK_setcallreturns.
            c--;  // c = num. returns
            if (c == LUA_MULTRET) {
                check(pc + 1 < pt->sizecode);  // ensure next instruction exists
            } else if (c != 0) {
                checkreg(pt, a + c - 1);
            }
            if (reg >= a)
                last = pc;  // affect all registers above base
            break;
        }
        case OP_RETURN:
            // An open count becomes -1 here and, like 0, needs no register check.
            b--;  // b = num. returns
            if (b > 0)
                checkreg(pt, a + b - 1);
            break;
        // The mask gives the position within one batch, which works only if LFIELDS_PER_FLUSH is a
        // power of two. The items follow the table register, hence the plus 1.
        case OP_SETLIST: checkreg(pt, a + (b & (LFIELDS_PER_FLUSH - 1)) + 1); break;
        case OP_CLOSURE: {
            check(b < pt->sizep);
            int nup = pt->p[b]->nups;
            check(pc + nup < pt->sizecode);
            // One instruction per upvalue follows the closure and tells where it is captured from,
            // either an enclosing upvalue or a register. The walk does not skip them, so they also
            // pass through the general checks.
            for (int j = 1; j <= nup; j++) {
                OpCode op1 = GET_OPCODE(pt->code[pc + j]);
                check(op1 == OP_GETUPVAL || op1 == OP_MOVE);
            }
            break;
        }
        default: break;
        }
    }
    return pt->code[last];
}

// Passing NO_REG keeps the walk from following jumps, so no instruction is passed over.
int luaG_checkcode(const Proto* pt) { return luaG_symbexec(pt, pt->sizecode, NO_REG) != 0; }

// Undoes the MAXSTACK offset of a constant operand. A key held in a register, or a constant that
// is not a string, gives "?".
static const char* kname(Proto* p, int c) {
    c = c - MAXSTACK;
    if (c >= 0 && ttisstring(&p->k[c]))
        return svalue(&p->k[c]);
    else
        return "?";
}

// Finds a name for a register: an active local's name wins, and otherwise the instruction that
// last wrote the register shows where its value came from.
static const char* getobjname(CallInfo* ci, int stackpos, const char** name) {
    if (isLua(ci)) {  // a Lua function?
        Proto* p = ci_func(ci)->l.p;
        int pc = currentpc(ci);
        *name = luaF_getlocalname(p, stackpos + 1, pc);
        if (*name)
            return "local";                              // is a local?
        Instruction i = luaG_symbexec(p, pc, stackpos);  // try symbolic execution
        switch (GET_OPCODE(i)) {
        case OP_GETGLOBAL: {
            int g = GETARG_Bx(i);  // global index
            *name = svalue(&p->k[g]);
            return "global";
        }
        case OP_MOVE: {
            int a = GETARG_A(i);
            int b = GETARG_B(i);  // move from `b' to `a'
            // Moves are followed only to a lower register, so the recursion must come to an end.
            if (b < a)
                return getobjname(ci, b, name);  // get name for `b'
            break;
        }
        // The key operand C supplies the field name, and likewise the method name below.
        case OP_GETTABLE: *name = kname(p, GETARG_C(i)); return "field";
        case OP_SELF: *name = kname(p, GETARG_C(i)); return "method";
        default: break;
        }
    }
    return NULL;  // no useful name found
}

// A function's name comes from how its caller refers to it, so the calling instruction is
// examined. After a tail call that caller's frame is gone, and a C caller has no instructions to
// read.
static const char* getfuncname(CallInfo* ci, const char** name) {
    if ((isLua(ci) && ci->tailcalls > 0) || !isLua(ci - 1))
        return NULL;  // calling function is not Lua
    ci--;             // calling function
    Instruction i = ci_func(ci)->l.p->code[currentpc(ci)];
    if (GET_OPCODE(i) == OP_CALL || GET_OPCODE(i) == OP_TAILCALL)
        return getobjname(ci, GETARG_A(i), name);
    return NULL;  // no useful name can be found
}

// only ANSI way to check whether a pointer points to an array
static int isinstack(CallInfo* ci, const TObject* o) {
    for (StkId p = ci->base; p < ci->top; p++)
        if (o == p)
            return 1;
    return 0;
}

void luaG_typeerror(lua_State* L, const TObject* o, const char* op) {
    const char* name = NULL;
    const char* t = luaT_typenames[ttype(o)];
    // Only a value inside the current frame has a register number, which is its distance from the
    // base. Other values get the shorter message without a name, while a nil local gives text such
    // as "attempt to perform arithmetic on local `x' (a nil value)".
    const char* kind = (isinstack(L->ci, o)) ? getobjname(L->ci, static_cast<int>(o - L->base), &name) : NULL;
    if (kind)
        luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
    else
        luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_concaterror(lua_State* L, StkId p1, StkId p2) {
    // A string is valid for concatenation, so when the first operand is one, the second is
    // reported.
    if (ttisstring(p1))
        p1 = p2;
    luaG_typeerror(L, p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2) {
    TObject temp;
    // Strings that convert to numbers are accepted by arithmetic, so the first operand is blamed
    // only if its conversion fails; otherwise the second is.
    if (luaV_tonumber(p1, &temp) == NULL)
        p2 = p1;  // first operand is wrong
    luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_biterror(lua_State* L, const TObject* p1, const TObject* p2) {
    // No conversion is tried here: a first operand that is not already a number is reported, even
    // a numeric string.
    luaG_typeerror(L, ttisnumber(p1) ? p2 : p1, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2) {
    const char* t1 = luaT_typenames[ttype(p1)];
    const char* t2 = luaT_typenames[ttype(p2)];
    if (t1[2] == t2[2])
        luaG_runerror(L, "attempt to compare two %s values", t1);
    else
        luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

// For Lua code, a new string with the position goes on top of msg and becomes the error value;
// while a C function is running, the plain msg stays on top.
static void addinfo(lua_State* L, const char* msg) {
    CallInfo* ci = L->ci;
    if (isLua(ci)) {            // is Lua code?
        char buff[LUA_IDSIZE];  // add file:line information
        int line = luaG_currentline(ci);
        luaO_chunkid(buff, getstr(getluaproto(ci)->source), LUA_IDSIZE);
        luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
    }
}

// Expects the error value on top of the stack.
void luaG_errormsg(lua_State* L) {
    if (L->errfunc != 0) {  // is there an error handling function?
        // The handler is kept as an offset, with 0 meaning none, because the stack may move when
        // it is reallocated.
        StkId errfunc = restorestack(L, L->errfunc);
        // A handler that cannot be called ends in LUA_ERRERR instead of raising a further error
        // through this function.
        if (!ttisfunction(errfunc))
            luaD_throw(L, LUA_ERRERR);
        // The message moves up one slot and the handler takes its place, giving the order function
        // then argument that a call needs. The single result replaces both and becomes the error
        // value that is thrown.
        setobjs2s(L->top, L->top - 1);   // move argument
        setobjs2s(L->top - 1, errfunc);  // push function
        incr_top(L);
        luaD_call(L, L->top - 2, 1);  // call it
    }
    luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...) {
    va_list argp;
    va_start(argp, fmt);
    const char* msg = luaO_pushvfstring(L, fmt, argp);
    // The argument list must be closed here, because luaG_errormsg ends in a throw and does not
    // return.
    va_end(argp);
    addinfo(L, msg);
    luaG_errormsg(L);
}
