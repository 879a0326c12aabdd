// Writing of precompiled chunks: ints and sizes as 4 bytes, everything in the machine's order.
#include "engine/script/lopcodes.h"
#include "engine/script/lstate.h"
#include "engine/script/lundump.h"

#include <cstring>

// Serializes a function prototype into a binary chunk through a caller-supplied writer. A header
// describing the number and instruction formats goes first, then the main function, whose
// constants section recurses into the nested prototypes. Each Dump helper passes the same
// DumpState down and ends in DumpBlock, the one place that calls the writer. Arrays are preceded
// by their element count, so the order of the writes is the format itself.
#define LUA_SIGNATURE "\033Lua"

namespace {

struct DumpState {
    lua_State* L;
    lua_Chunkwriter write;
    void* data;
};

void DumpBlock(const void* b, size_t size, DumpState* D) { (*D->write)(D->L, b, size, D->data); }

void DumpByte(int y, DumpState* D) {
    char x = static_cast<char>(y);
    DumpBlock(&x, 1, D);
}

void DumpWord(uint32_t x, DumpState* D) { DumpBlock(&x, sizeof x, D); }

void DumpInt(int x, DumpState* D) { DumpWord(static_cast<uint32_t>(static_cast<int32_t>(x)), D); }

void DumpNumber(lua_Number x, DumpState* D) { DumpBlock(&x, sizeof x, D); }

void DumpString(const TString* s, DumpState* D) {
    // A null string is written as size 0, which stays distinct from an empty string, whose size is
    // 1.
    if (s == nullptr) {
        DumpWord(0, D);
        return;
    }
    // For "abc" this writes the size 4, then four bytes.
    size_t size = s->tsv.len + 1;  // with the terminating zero
    DumpWord(static_cast<uint32_t>(size), D);
    DumpBlock(getstr(s), size, D);
}

void DumpWString(const TString* s, DumpState* D) {
    size_t size = s->tsv.len + 1;  // with the terminating zero unit
    // The size counts units, not bytes, and there is no null form here, so s must be non-null.
    DumpWord(static_cast<uint32_t>(size), D);
    DumpBlock(getwstr(s), size * sizeof(lua_WChar), D);
}

void DumpFunction(const Proto* f, const TString* p, DumpState* D);

void DumpConstants(const Proto* f, DumpState* D) {
    DumpInt(f->sizek, D);
    for (int i = 0; i < f->sizek; i++) {
        const TObject* o = &f->k[i];
        // The type tag comes first because it determines the payload; nil has none.
        DumpByte(ttype(o), D);
        switch (ttype(o)) {
        case LUA_TNUMBER: DumpNumber(nvalue(o), D); break;
        case LUA_TSTRING: DumpString(tsvalue(o), D); break;
        case LUA_TWSTRING: DumpWString(tsvalue(o), D); break;
        default: break;  // nil
        }
    }
    DumpInt(f->sizep, D);
    for (int i = 0; i < f->sizep; i++)
        DumpFunction(f->p[i], f->source, D);
}

void DumpFunction(const Proto* f, const TString* p, DumpState* D) {
    // A nested function sharing its parent's source string, compared by pointer, stores null
    // instead of repeating the name.
    DumpString((f->source == p) ? nullptr : f->source, D);
    DumpInt(f->lineDefined, D);
    DumpByte(f->nups, D);
    DumpByte(f->numparams, D);
    DumpByte(f->is_vararg, D);
    DumpByte(f->maxstacksize, D);
    DumpInt(f->sizelineinfo, D);
    for (int i = 0; i < f->sizelineinfo; i++)
        DumpInt(f->lineinfo[i], D);
    DumpInt(f->sizelocvars, D);
    for (int i = 0; i < f->sizelocvars; i++) {
        DumpString(f->locvars[i].varname, D);
        DumpInt(f->locvars[i].startpc, D);
        DumpInt(f->locvars[i].endpc, D);
    }
    DumpInt(f->sizeupvalues, D);
    for (int i = 0; i < f->sizeupvalues; i++)
        DumpString(f->upvalues[i], D);
    DumpConstants(f, D);
    DumpInt(f->sizecode, D);
    for (int i = 0; i < f->sizecode; i++)
        DumpWord(f->code[i], D);
}

int MachineByteOrder() {
    const uint16_t x = 1;
    unsigned char first;
    // The byte at the lowest address is 1 on a little-endian machine and 0 on a big-endian one.
    std::memcpy(&first, &x, 1);
    return first;
}

void DumpHeader(DumpState* D) {
    DumpBlock(LUA_SIGNATURE, 4, D);
    DumpByte(LUAC_VERSION, D);
    DumpByte(MachineByteOrder(), D);
    DumpByte(4, D);  // int
    // Matches DumpWord, which narrows string sizes to 32 bits.
    DumpByte(4, D);  // size_t, as written whatever the machine
    DumpByte(sizeof(Instruction), D);
    DumpByte(SIZE_OP, D);
    DumpByte(SIZE_A, D);
    DumpByte(SIZE_B, D);
    DumpByte(SIZE_C, D);
    DumpByte(sizeof(lua_Number), D);
    DumpNumber(TEST_NUMBER, D);
}

}  // namespace

int luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data) {
    DumpState D;
    D.L = L;
    D.write = w;
    D.data = data;
    DumpHeader(&D);
    DumpFunction(f, nullptr, &D);
    return 0;
}
