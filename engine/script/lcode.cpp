// The code generator: expression descriptors to register instructions, jump lists.
#include "engine/script/lcode.h"
#include <cstdlib>
#include "engine/script/ldebug.h"
#include "engine/script/lgc.h"
#include "engine/script/lmem.h"
#include "engine/script/lstate.h"
#include "engine/script/ltable.h"

// Turns expression descriptors into register instructions appended to the function being compiled.
// Variables first become pending instructions without a target, and the register is chosen as late
// as possible so that extra moves are avoided. Unresolved jumps form lists threaded through the
// offset fields of the jump instructions themselves; an expression carries one list for its true
// exits (t) and one for its false exits (f). Emission ends in luaK_code, which first resolves the
// jumps waiting in fs->jpc to the current pc. Temporaries form a stack counted by fs->freereg, so
// a release just lowers the count and relies on stack order.
#define hasjumps(e) ((e)->t != (e)->f)

// Widens a directly preceding OP_LOADNIL instead of emitting another: if it covers registers 2 to
// 3 and nil is wanted from 4 for 2 registers, it becomes 2 to 5. This is not done at a jump
// target, because a jump landing here would miss the earlier instruction.
void luaK_nil(FuncState* fs, int from, int n) {
    Instruction* previous;
    if (fs->pc > fs->lasttarget &&  // no jumps to current position?
        GET_OPCODE(*(previous = &fs->f->code[fs->pc - 1])) == OP_LOADNIL) {
        int pfrom = GETARG_A(*previous);
        int pto = GETARG_B(*previous);
        if (pfrom <= from && from <= pto + 1) {  // can connect both?
            if (from + n - 1 > pto)
                SETARG_B(*previous, from + n - 1);
            return;
        }
    }
    luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);  // else no optimization
}

// Emits an OP_JMP whose offset is the end marker, making it a one-element list. Jumps already
// waiting for this position are taken out of jpc before emission, so luaK_code does not aim them
// at this jump; they join its list and later go straight to the final destination.
int luaK_jump(FuncState* fs) {
    int jpc = fs->jpc;  // save list of jumps to here
    fs->jpc = NO_JUMP;
    int j = luaK_codeAsBx(fs, OP_JMP, 0, NO_JUMP);
    luaK_concat(fs, &j, jpc);  // keep them on hold
    return j;
}

static int luaK_condjump(FuncState* fs, OpCode op, int A, int B, int C) {
    luaK_codeABC(fs, op, A, B, C);
    return luaK_jump(fs);
}

static void luaK_fixjump(FuncState* fs, int pc, int dest) {
    Instruction* jmp = &fs->f->code[pc];
    // Offsets count from the instruction after the jump: a jump at 10 to 15 stores 4. List links
    // use the same encoding.
    int offset = dest - (pc + 1);
    if (abs(offset) > MAXARG_sBx)
        luaX_syntaxerror(fs->ls, "control structure too long");
    SETARG_sBx(*jmp, offset);
}

// returns current `pc' and marks it as a jump target (to avoid wrong optimizations with
// consecutive instructions not in the same basic block).
int luaK_getlabel(FuncState* fs) {
    fs->lasttarget = fs->pc;
    return fs->pc;
}

static int luaK_getjump(FuncState* fs, int pc) {
    int offset = GETARG_sBx(fs->f->code[pc]);
    if (offset == NO_JUMP)     // point to itself represents end of list
        return NO_JUMP;        // end of list
    return (pc + 1) + offset;  // turn offset into absolute position
}

// A conditional jump is a pair, a test instruction followed by OP_JMP. Lists hold the position of
// the jump, so the condition is found one instruction earlier; an unconditional jump is its own
// control.
static Instruction* getjumpcontrol(FuncState* fs, int pc) {
    Instruction* pi = &fs->f->code[pc];
    if (pc >= 1 && testOpMode(GET_OPCODE(*(pi - 1)), OpModeT))
        return pi - 1;
    return pi;
}

// check whether list has any jump that do not produce a value (or produce an inverted value)
static int need_value(FuncState* fs, int list, int cond) {
    // An OP_TEST whose C equals cond can copy the tested value to the result register itself.
    // Other jumps, such as those after a comparison, leave no value behind, so the caller must
    // load a boolean for them.
    for (; list != NO_JUMP; list = luaK_getjump(fs, list)) {
        Instruction i = *getjumpcontrol(fs, list);
        if (GET_OPCODE(i) != OP_TEST || GETARG_C(i) != cond)
            return 1;
    }
    return 0;  // not found
}

// NO_REG means that the tested value is not wanted elsewhere; A is then set to B, so the test
// copies the register onto itself.
static void patchtestreg(Instruction* i, int reg) {
    if (reg == NO_REG)
        reg = GETARG_B(*i);
    SETARG_A(*i, reg);
}

// Sends each jump of the list to one of three places: tests with nonzero C go to ttarget and leave
// their value in treg, tests with zero C go to ftarget and freg, and jumps not controlled by
// OP_TEST go to dtarget.
static void luaK_patchlistaux(FuncState* fs, int list, int ttarget, int treg, int ftarget, int freg, int dtarget) {
    while (list != NO_JUMP) {
        // The link must be read first, since luaK_fixjump overwrites the field that holds it.
        int next = luaK_getjump(fs, list);
        Instruction* i = getjumpcontrol(fs, list);
        if (GET_OPCODE(*i) != OP_TEST) {
            luaK_fixjump(fs, list, dtarget);  // jump to default target
        } else if (GETARG_C(*i)) {
            patchtestreg(i, treg);
            luaK_fixjump(fs, list, ttarget);
        } else {
            patchtestreg(i, freg);
            luaK_fixjump(fs, list, ftarget);
        }
        list = next;
    }
}

// Runs before pc advances, so the waiting jumps land on the instruction about to be written. The
// list is then emptied so they are not patched again.
static void luaK_dischargejpc(FuncState* fs) {
    luaK_patchlistaux(fs, fs->jpc, fs->pc, NO_REG, fs->pc, NO_REG, fs->pc);
    fs->jpc = NO_JUMP;
}

void luaK_patchlist(FuncState* fs, int list, int target) {
    // Jumps to the current position are parked in jpc rather than patched, which lets luaK_jump
    // absorb them if the next instruction is itself a jump.
    if (target == fs->pc)
        luaK_patchtohere(fs, list);
    else
        luaK_patchlistaux(fs, list, target, NO_REG, target, NO_REG, target);
}

void luaK_patchtohere(FuncState* fs, int list) {
    // The position is marked even when the list is empty, so this call also stops luaK_nil from
    // merging across it.
    luaK_getlabel(fs);
    luaK_concat(fs, &fs->jpc, list);
}

// Appends l2 to the list at l1, which is updated in place if it was empty. Otherwise the last
// element gets a link to l2: a jump at 5 followed by a list starting at 9 stores offset 3.
void luaK_concat(FuncState* fs, int* l1, int l2) {
    if (l2 == NO_JUMP)
        return;
    if (*l1 == NO_JUMP) {
        *l1 = l2;
    } else {
        int list = *l1;
        int next;
        while ((next = luaK_getjump(fs, list)) != NO_JUMP)
            list = next;  // find last element
        luaK_fixjump(fs, list, l2);
    }
}

void luaK_checkstack(FuncState* fs, int n) {
    // maxstacksize only grows, recording the highest need seen. Registers must stay below MAXSTACK
    // because operands from that value upwards denote constants.
    int newstack = fs->freereg + n;
    if (newstack > fs->f->maxstacksize) {
        if (newstack >= MAXSTACK)
            luaX_syntaxerror(fs->ls, "function or expression too complex");
        fs->f->maxstacksize = static_cast<lu_byte>(newstack);
    }
}

void luaK_reserveregs(FuncState* fs, int n) {
    luaK_checkstack(fs, n);
    fs->freereg += n;
}

static void freereg(FuncState* fs, int reg) {
    // Active locals lie below nactvar and constant operands start at MAXSTACK; neither is a
    // temporary, so neither is released.
    if (reg >= fs->nactvar && reg < MAXSTACK)
        fs->freereg--;
}

static void freeexp(FuncState* fs, expdesc* e) {
    if (e->k == VNONRELOC)
        freereg(fs, e->info);
}

// fs->h maps each constant to its index in f->k, so an equal constant is stored once. The key k
// and the stored value v differ only for nil.
static int addk(FuncState* fs, TObject* k, TObject* v) {
    const TObject* idx = luaH_get(fs->h, k);
    if (ttisnumber(idx))
        return static_cast<int>(nvalue(idx));
    // constant not found; create a new entry
    Proto* f = fs->f;
    int oldsize = f->sizek;
    luaM_growvector(fs->L, f->k, fs->nk, f->sizek, TObject, MAXARG_Bx, "constant table overflow");
    // Growing may add more slots than the one needed now, and sizek already counts them, so they
    // all get a defined value.
    for (int i = oldsize; i < f->sizek; i++)
        setnilvalue(&f->k[i]);
    setobj2n(&f->k[fs->nk], v);
    setnvalue(luaH_set(fs->L, fs->h, k), static_cast<lua_Number>(fs->nk));
    return fs->nk++;
}

int luaK_stringK(FuncState* fs, TString* s) {
    TObject o;
    setsvalue(&o, s);
    return addk(fs, &o, &o);
}

int luaK_wstringK(FuncState* fs, TString* s) {
    TObject o;
    setwsvalue(&o, s);
    return addk(fs, &o, &o);
}

int luaK_numberK(FuncState* fs, lua_Number r) {
    TObject o;
    setnvalue(&o, r);
    return addk(fs, &o, &o);
}

static int nil_constant(FuncState* fs) {
    TObject k, v;
    setnilvalue(&v);
    // The table cannot equal a string or number key, so later calls find the same nil slot.
    sethvalue(&k, fs->h);  // cannot use nil as key; instead use table itself
    return addk(fs, &k, &v);
}

void luaK_setcallreturns(FuncState* fs, expdesc* e, int nresults) {
    if (e->k == VCALL) {  // expression is an open function call?
        // C holds the result count plus one, so an open count of -1 is stored as 0. With exactly
        // one result C is 2, and the value is found in the call's own A register; for other counts
        // the descriptor stays VCALL.
        SETARG_C(getcode(fs, e), nresults + 1);
        if (nresults == 1) {  // `regular' expression?
            e->k = VNONRELOC;
            e->info = GETARG_A(getcode(fs, e));
        }
    }
}

// A local already sits in its register, so only its kind changes. Globals, upvalues and indexed
// values get an instruction with A left at 0, and info becomes that instruction's position until
// discharge2reg fills in the register.
void luaK_dischargevars(FuncState* fs, expdesc* e) {
    switch (e->k) {
    case VLOCAL: e->k = VNONRELOC; break;
    case VUPVAL:
        e->info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
        e->k = VRELOCABLE;
        break;
    case VGLOBAL:
        e->info = luaK_codeABx(fs, OP_GETGLOBAL, 0, static_cast<unsigned>(e->info));
        e->k = VRELOCABLE;
        break;
    case VINDEXED:
        // Key and table registers are released before the fetch is emitted, so its result can
        // reuse them.
        freereg(fs, e->aux);
        freereg(fs, e->info);
        e->info = luaK_codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
        e->k = VRELOCABLE;
        break;
    case VCALL: luaK_setcallreturns(fs, e, 1); break;
    default: break;  // there is one value available (somewhere)
    }
}

static int code_label(FuncState* fs, int A, int b, int jump) {
    luaK_getlabel(fs);  // those instructions may be jump targets
    // A nonzero jump makes OP_LOADBOOL skip the next instruction, which lets a load of false stand
    // directly before a load of true.
    return luaK_codeABC(fs, OP_LOADBOOL, A, b, jump);
}

// Places a plain value in reg. A VJMP descriptor has no value yet and leaves through the default
// case unchanged, to be finished by luaK_exp2reg.
static void discharge2reg(FuncState* fs, expdesc* e, int reg) {
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL: luaK_nil(fs, reg, 1); break;
    case VFALSE:
    case VTRUE: luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0); break;
    case VK: luaK_codeABx(fs, OP_LOADK, reg, static_cast<unsigned>(e->info)); break;
    case VRELOCABLE: {
        Instruction* pc = &getcode(fs, e);
        SETARG_A(*pc, reg);
        break;
    }
    case VNONRELOC:
        if (reg != e->info)
            luaK_codeABC(fs, OP_MOVE, reg, e->info, 0);
        break;
    default: return;  // nothing to do...
    }
    e->info = reg;
    e->k = VNONRELOC;
}

static void discharge2anyreg(FuncState* fs, expdesc* e) {
    if (e->k != VNONRELOC) {
        luaK_reserveregs(fs, 1);
        discharge2reg(fs, e, fs->freereg - 1);
    }
}

// Makes reg hold the result on every path out of the expression. For a comparison such as a < b,
// the jump is taken when true and reaches the load of true, while falling through reaches the load
// of false, which skips the other load.
static void luaK_exp2reg(FuncState* fs, expdesc* e, int reg) {
    discharge2reg(fs, e, reg);
    if (e->k == VJMP)
        luaK_concat(fs, &e->t, e->info);  // put this jump in `t' list
    if (hasjumps(e)) {
        int p_f = NO_JUMP;  // position of an eventual LOAD false
        int p_t = NO_JUMP;  // position of an eventual LOAD true
        if (need_value(fs, e->t, 1) || need_value(fs, e->f, 0)) {
            int fj = NO_JUMP;  // first jump (over LOAD ops.)
            // A value already in reg must step over both loads; a comparison is meant to fall into
            // the load of false.
            if (e->k != VJMP)
                fj = luaK_jump(fs);
            p_f = code_label(fs, reg, 0, 1);
            p_t = code_label(fs, reg, 1, 0);
            luaK_patchtohere(fs, fj);
        }
        int final = luaK_getlabel(fs);  // position after whole expression
        // In the f list, tests with zero C keep their value in reg and go to the end, and other
        // jumps go to the load of false; the t list mirrors this. If no loads were emitted,
        // need_value has shown that no jump uses p_f or p_t.
        luaK_patchlistaux(fs, e->f, p_f, NO_REG, final, reg, p_f);
        luaK_patchlistaux(fs, e->t, final, reg, p_t, NO_REG, p_t);
    }
    e->f = e->t = NO_JUMP;
    e->info = reg;
    e->k = VNONRELOC;
}

void luaK_exp2nextreg(FuncState* fs, expdesc* e) {
    luaK_dischargevars(fs, e);
    // Releasing the old register before reserving one lets a temporary on top of the stack get the
    // same register back, so no OP_MOVE is emitted.
    freeexp(fs, e);
    luaK_reserveregs(fs, 1);
    luaK_exp2reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FuncState* fs, expdesc* e) {
    luaK_dischargevars(fs, e);
    if (e->k == VNONRELOC) {
        if (!hasjumps(e))
            return e->info;                // exp is already in a register
        // Loading a boolean into a local's own register would overwrite the variable, so a local
        // with pending jumps falls through to a fresh register.
        if (e->info >= fs->nactvar) {      // reg. is not a local?
            luaK_exp2reg(fs, e, e->info);  // put value on it
            return e->info;
        }
    }
    luaK_exp2nextreg(fs, e);  // default
    return e->info;
}

void luaK_exp2val(FuncState* fs, expdesc* e) {
    // With pending jumps the value depends on the path taken and needs a register; otherwise it
    // may stay a constant or an instruction without a target.
    if (hasjumps(e))
        luaK_exp2anyreg(fs, e);
    else
        luaK_dischargevars(fs, e);
}

// Returns an instruction operand: a register number below MAXSTACK, or a constant index plus
// MAXSTACK, so constant 3 becomes MAXSTACK + 3.
int luaK_exp2RK(FuncState* fs, expdesc* e) {
    luaK_exp2val(fs, e);
    switch (e->k) {
    case VNIL:
        // nk is tested because a new nil constant would be appended at that index.
        if (fs->nk + MAXSTACK <= MAXARG_C) {  // constant fit in argC?
            e->info = nil_constant(fs);
            e->k = VK;
            return e->info + MAXSTACK;
        }
        break;
    case VK:
        if (e->info + MAXSTACK <= MAXARG_C)
            return e->info + MAXSTACK;  // constant fit in argC?
        break;
    default: break;
    }
    // not a constant in the right range: put it in a register
    return luaK_exp2anyreg(fs, e);
}

void luaK_storevar(FuncState* fs, expdesc* var, expdesc* exp) {
    switch (var->k) {
    case VLOCAL:
        // Releasing first and then targeting the variable's register lets a pending instruction
        // write straight into it, without a move.
        freeexp(fs, exp);
        luaK_exp2reg(fs, exp, var->info);
        return;
    case VUPVAL: {
        int e = luaK_exp2anyreg(fs, exp);
        luaK_codeABC(fs, OP_SETUPVAL, e, var->info, 0);
        break;
    }
    case VGLOBAL: {
        int e = luaK_exp2anyreg(fs, exp);
        luaK_codeABx(fs, OP_SETGLOBAL, e, static_cast<unsigned>(var->info));
        break;
    }
    case VINDEXED: {
        int e = luaK_exp2RK(fs, exp);
        luaK_codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
        break;
    }
    default: break;  // invalid var kind to store
    }
    freeexp(fs, exp);
}

void luaK_self(FuncState* fs, expdesc* e, expdesc* key) {
    luaK_exp2anyreg(fs, e);
    freeexp(fs, e);
    // OP_SELF fills two consecutive registers, func and func + 1. The object's register is
    // released first, so it may become func; a key that needs a register lands above the pair and
    // is released after emission.
    int func = fs->freereg;
    luaK_reserveregs(fs, 2);
    luaK_codeABC(fs, OP_SELF, func, e->info, luaK_exp2RK(fs, key));
    freeexp(fs, key);
    e->info = func;
    e->k = VNONRELOC;
}

static void invertjump(FuncState* fs, expdesc* e) {
    Instruction* pc = getjumpcontrol(fs, e->info);
    // Comparisons keep their wanted outcome in A, so flipping it between 0 and 1 reverses when the
    // jump is taken.
    SETARG_A(*pc, !(GETARG_A(*pc)));
}

// Emits a test and a jump taken when the value's truth equals cond. A is left as NO_REG until
// patchtestreg decides where the value goes.
static int jumponcond(FuncState* fs, expdesc* e, int cond) {
    if (e->k == VRELOCABLE) {
        Instruction ie = getcode(fs, e);
        if (GET_OPCODE(ie) == OP_NOT) {
            // Instead of testing the result of OP_NOT, its operand is tested for the opposite
            // condition. Stepping pc back relies on the OP_NOT being the last instruction emitted.
            fs->pc--;  // remove previous OP_NOT
            return luaK_condjump(fs, OP_TEST, NO_REG, GETARG_B(ie), !cond);
        }
        // else go through
    }
    discharge2anyreg(fs, e);
    freeexp(fs, e);
    return luaK_condjump(fs, OP_TEST, NO_REG, e->info, cond);
}

void luaK_goiftrue(FuncState* fs, expdesc* e) {
    int pc;  // pc of last jump
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VK:
    case VTRUE: pc = NO_JUMP; break;         // always true; do nothing
    case VFALSE: pc = luaK_jump(fs); break;  // always jump
    case VJMP:
        // A comparison jumps when true; here control must continue when true, so the jump is
        // reversed to leave when false.
        invertjump(fs, e);
        pc = e->info;
        break;
    default: pc = jumponcond(fs, e, 0); break;
    }
    luaK_concat(fs, &e->f, pc);  // insert last jump in `f' list
}

void luaK_goiffalse(FuncState* fs, expdesc* e) {
    int pc;  // pc of last jump
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL:
    case VFALSE: pc = NO_JUMP; break;       // always false; do nothing
    case VTRUE: pc = luaK_jump(fs); break;  // always jump
    // The comparison already jumps when true, which is the exit wanted here.
    case VJMP: pc = e->info; break;
    default: pc = jumponcond(fs, e, 1); break;
    }
    luaK_concat(fs, &e->t, pc);  // insert last jump in `t' list
}

static void codenot(FuncState* fs, expdesc* e) {
    luaK_dischargevars(fs, e);
    switch (e->k) {
    case VNIL:
    case VFALSE: e->k = VTRUE; break;
    case VK:
    case VTRUE: e->k = VFALSE; break;
    case VJMP: invertjump(fs, e); break;
    case VRELOCABLE:
    case VNONRELOC:
        discharge2anyreg(fs, e);
        freeexp(fs, e);
        e->info = luaK_codeABC(fs, OP_NOT, 0, e->info, 0);
        e->k = VRELOCABLE;
        break;
    default: break;  // cannot happen
    }
    // interchange true and false lists
    int temp = e->f;
    // After the swap, the tests in each list have the opposite C from what the list expects, so
    // need_value reports them and real booleans are loaded instead of the operand's value.
    e->f = e->t;
    e->t = temp;
}

// The table must already be in a register, since t->info is later used as one; the key may be a
// constant operand.
void luaK_indexed(FuncState* fs, expdesc* t, expdesc* k) {
    t->aux = luaK_exp2RK(fs, k);
    t->k = VINDEXED;
}

void luaK_prefix(FuncState* fs, UnOpr op, expdesc* e) {
    if (op == OPR_MINUS) {
        luaK_exp2val(fs, e);
        if (e->k == VK && ttisnumber(&fs->f->k[e->info])) {
            // Negating a numeric constant adds another constant, so -5 needs no instruction at run
            // time.
            e->info = luaK_numberK(fs, -nvalue(&fs->f->k[e->info]));
        } else {
            luaK_exp2anyreg(fs, e);
            freeexp(fs, e);
            e->info = luaK_codeABC(fs, OP_UNM, 0, e->info, 0);
            e->k = VRELOCABLE;
        }
    } else {  // op == NOT
        codenot(fs, e);
    }
}

// Must run after the first operand and before any code of the second, because the exits that
// continue the evaluation are patched to the current pc, where the second operand starts.
void luaK_infix(FuncState* fs, BinOpr op, expdesc* v) {
    switch (op) {
    case OPR_AND:
        luaK_goiftrue(fs, v);
        luaK_patchtohere(fs, v->t);
        v->t = NO_JUMP;
        break;
    case OPR_OR:
        luaK_goiffalse(fs, v);
        luaK_patchtohere(fs, v->f);
        v->f = NO_JUMP;
        break;
    case OPR_CONCAT: luaK_exp2nextreg(fs, v); break;  // operand must be on the `stack'
    default: luaK_exp2RK(fs, v); break;
    }
}

static void codebinop(FuncState* fs, expdesc* res, BinOpr op, int o1, int o2) {
    if (op <= OPR_POW) {  // arithmetic and bit operators: opcode = operator + OP_ADD
        // Relies on both enums listing these operators in the same order.
        OpCode opc = static_cast<OpCode>((op - OPR_ADD) + OP_ADD);
        res->info = luaK_codeABC(fs, opc, 0, o1, o2);
        res->k = VRELOCABLE;
    } else {  // test operator
        // Indexed from OPR_NE. There is no opcode for greater-than, so a > b uses entry 4, OP_LT,
        // with its operands exchanged, and inequality uses OP_EQ with a wanted outcome of 0.
        static const OpCode ops[] = {OP_EQ, OP_EQ, OP_LT, OP_LE, OP_LT, OP_LE};
        int cond = 1;
        if (op >= OPR_GT) {  // `>' or `>='? exchange args and replace by `<' or `<='
            int temp = o1;
            o1 = o2;
            o2 = temp;
        } else if (op == OPR_NE) {
            cond = 0;
        }
        res->info = luaK_condjump(fs, ops[op - OPR_NE], cond, o1, o2);
        res->k = VJMP;
    }
}

void luaK_posfix(FuncState* fs, BinOpr op, expdesc* e1, expdesc* e2) {
    switch (op) {
    case OPR_AND:
        luaK_dischargevars(fs, e2);
        // A false first or second operand ends the expression, so both f lists are joined; value
        // and true exits come from e2 alone. luaK_infix has already emptied e1->t, so overwriting
        // it loses no jumps.
        luaK_concat(fs, &e1->f, e2->f);
        e1->k = e2->k;
        e1->info = e2->info;
        e1->aux = e2->aux;
        e1->t = e2->t;
        break;
    case OPR_OR:
        luaK_dischargevars(fs, e2);
        luaK_concat(fs, &e1->t, e2->t);
        e1->k = e2->k;
        e1->info = e2->info;
        e1->aux = e2->aux;
        e1->f = e2->f;
        break;
    case OPR_CONCAT:
        luaK_exp2val(fs, e2);
        // In a .. b .. c the right part is already an OP_CONCAT. Lowering its B to the register of
        // a, say from 5 to 4 with C at 6, joins all three in one instruction; this works because
        // the operands occupy consecutive registers.
        if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT) {
            freeexp(fs, e1);
            SETARG_B(getcode(fs, e2), e1->info);
            e1->k = e2->k;
            e1->info = e2->info;
        } else {
            luaK_exp2nextreg(fs, e2);
            freeexp(fs, e2);
            freeexp(fs, e1);
            e1->info = luaK_codeABC(fs, OP_CONCAT, 0, e1->info, e2->info);
            e1->k = VRELOCABLE;
        }
        break;
    default: {
        // luaK_infix has already fixed this operand, so the call only returns it and emits no
        // code.
        int o1 = luaK_exp2RK(fs, e1);
        int o2 = luaK_exp2RK(fs, e2);
        freeexp(fs, e2);
        freeexp(fs, e1);
        codebinop(fs, e1, op, o1, o2);
    }
    }
}

// Replaces the line of the last emitted instruction, so at least one must exist.
void luaK_fixline(FuncState* fs, int line) { fs->f->lineinfo[fs->pc - 1] = line; }

int luaK_code(FuncState* fs, Instruction i, int line) {
    Proto* f = fs->f;
    luaK_dischargejpc(fs);  // `pc' will change
    // put new instruction in code array
    luaM_growvector(fs->L, f->code, fs->pc, f->sizecode, Instruction, MAX_INT, "code size overflow");
    f->code[fs->pc] = i;
    // save corresponding line information
    luaM_growvector(fs->L, f->lineinfo, fs->pc, f->sizelineinfo, int, MAX_INT, "code size overflow");
    f->lineinfo[fs->pc] = line;
    return fs->pc++;
}

int luaK_codeABC(FuncState* fs, OpCode o, int a, int b, int c) {
    return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

// Signed offsets arrive here from luaK_codeAsBx with MAXARG_sBx added, so -1 is stored as
// MAXARG_sBx - 1.
int luaK_codeABx(FuncState* fs, OpCode o, int a, unsigned int bc) {
    return luaK_code(fs, CREATE_ABx(o, a, bc), fs->ls->lastline);
}
