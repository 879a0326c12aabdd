// Lists a prototype's instructions as text, for code-generation checks and debugging.
#include "engine/script/lprint.h"
#include <cstdio>
#include "engine/script/lopcodes.h"

// Walks the code array in pc order and lets each opcode's mode choose which operands are decoded;
// a prototype with sizecode 0 gives an empty string.
std::string luaP_listcode(const Proto* f) {
    std::string out;
    // Reused for each instruction; snprintf keeps at most 63 characters, so a longer line would
    // lose its newline.
    char line[64];
    for (int pc = 0; pc < f->sizecode; pc++) {
        Instruction i = f->code[pc];
        OpCode op = GET_OPCODE(i);
        switch (getOpMode(op)) {
        case iABC:
            snprintf(line, sizeof line, "%s %d %d %d\n", luaP_opnames[op], GETARG_A(i), GETARG_B(i), GETARG_C(i));
            break;
        case iABx: snprintf(line, sizeof line, "%s %d %d\n", luaP_opnames[op], GETARG_A(i), GETARG_Bx(i)); break;
        case iAsBx: snprintf(line, sizeof line, "%s %d %d\n", luaP_opnames[op], GETARG_A(i), GETARG_sBx(i)); break;
        }
        out += line;
    }
    return out;
}
