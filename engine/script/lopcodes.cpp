// Opcode names and properties.
#include "engine/script/lopcodes.h"

// Describes the virtual machine's instructions in two constant tables, one of printable names and
// one of packed operand properties. Both are indexed by opcode number, so their order must agree
// with the opcode enumeration and with each other. An opcode added or moved in one has to be added
// or moved in the other; a missing entry at the end would silently become a null name or zero
// properties.
const char* const luaP_opnames[NUM_OPCODES] = {
    "MOVE",     "LOADK",    "LOADBOOL", "LOADNIL", "GETUPVAL", "GETGLOBAL", "GETTABLE", "SETGLOBAL",
    "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF",    "ADD",      "SUB",       "MUL",      "DIV",
    "BAND",     "BOR",      "SHL",      "SHR",     "POW",      "UNM",       "NOT",      "CONCAT",
    "JMP",      "EQ",       "LT",       "LE",      "TEST",     "CALL",      "TAILCALL", "RETURN",
    "FORLOOP",  "TFORLOOP", "TFORPREP", "SETLIST", "SETLISTO", "CLOSE",     "CLOSURE"};

// Packs six one-bit flags and the instruction format into one byte. The format m is ORed in
// unshifted, so it has to fit below the flag bits, and each flag argument must be 0 or 1 or it
// would spill into a neighbour.
#define opmode(t, b, bk, ck, sa, k, m)                                                                        \
    static_cast<lu_byte>(((t) << OpModeT) | ((b) << OpModeBreg) | ((bk) << OpModeBrk) | ((ck) << OpModeCrk) | \
                         ((sa) << OpModesetA) | ((k) << OpModeK) | (m))

// T marks tests, B a register in operand B, Bk and Ck operands that may be a register or a
// constant, sA a write to register A, and K a constant index in Bx. OP_GETGLOBAL sets sA and K;
// OP_SETGLOBAL only K, since it reads A.
const lu_byte luaP_opmodes[NUM_OPCODES] = {
    //     T  B  Bk Ck sA K  mode
    opmode(0, 1, 0, 0, 1, 0, iABC),   // OP_MOVE
    opmode(0, 0, 0, 0, 1, 1, iABx),   // OP_LOADK
    opmode(0, 0, 0, 0, 1, 0, iABC),   // OP_LOADBOOL
    opmode(0, 1, 0, 0, 1, 0, iABC),   // OP_LOADNIL
    opmode(0, 0, 0, 0, 1, 0, iABC),   // OP_GETUPVAL
    opmode(0, 0, 0, 0, 1, 1, iABx),   // OP_GETGLOBAL
    opmode(0, 1, 0, 1, 1, 0, iABC),   // OP_GETTABLE
    opmode(0, 0, 0, 0, 0, 1, iABx),   // OP_SETGLOBAL
    opmode(0, 0, 0, 0, 0, 0, iABC),   // OP_SETUPVAL
    opmode(0, 0, 1, 1, 0, 0, iABC),   // OP_SETTABLE
    opmode(0, 0, 0, 0, 1, 0, iABC),   // OP_NEWTABLE
    opmode(0, 1, 0, 1, 1, 0, iABC),   // OP_SELF
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_ADD
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_SUB
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_MUL
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_DIV
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_BAND
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_BOR
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_SHL
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_SHR
    opmode(0, 0, 1, 1, 1, 0, iABC),   // OP_POW
    opmode(0, 1, 0, 0, 1, 0, iABC),   // OP_UNM
    opmode(0, 1, 0, 0, 1, 0, iABC),   // OP_NOT
    opmode(0, 1, 0, 1, 1, 0, iABC),   // OP_CONCAT
    opmode(0, 0, 0, 0, 0, 0, iAsBx),  // OP_JMP
    opmode(1, 0, 1, 1, 0, 0, iABC),   // OP_EQ
    opmode(1, 0, 1, 1, 0, 0, iABC),   // OP_LT
    opmode(1, 0, 1, 1, 0, 0, iABC),   // OP_LE
    opmode(1, 1, 0, 0, 1, 0, iABC),   // OP_TEST
    opmode(0, 0, 0, 0, 0, 0, iABC),   // OP_CALL
    opmode(0, 0, 0, 0, 0, 0, iABC),   // OP_TAILCALL
    opmode(0, 0, 0, 0, 0, 0, iABC),   // OP_RETURN
    opmode(0, 0, 0, 0, 0, 0, iAsBx),  // OP_FORLOOP
    opmode(1, 0, 0, 0, 0, 0, iABC),   // OP_TFORLOOP
    opmode(0, 0, 0, 0, 0, 0, iAsBx),  // OP_TFORPREP
    opmode(0, 0, 0, 0, 0, 0, iABx),   // OP_SETLIST
    opmode(0, 0, 0, 0, 0, 0, iABx),   // OP_SETLISTO
    opmode(0, 0, 0, 0, 0, 0, iABC),   // OP_CLOSE
    opmode(0, 0, 0, 0, 1, 0, iABx)    // OP_CLOSURE
};
