// Loading of precompiled chunks. Every count read from the chunk is trusted only as far as the
// data goes: arrays and strings grow while their elements arrive, so a damaged count ends in
// "unexpected end of file" instead of a huge allocation.
#include "engine/script/lundump.h"

#include "engine/script/ldebug.h"
#include "engine/script/lfunc.h"
#include "engine/script/lmem.h"
#include "engine/script/lopcodes.h"
#include "engine/script/lstring.h"

#include <cstring>

#define LUA_SIGNATURE "\033Lua"
#define VERSION_MAJOR(v) ((v) / 16)
#define VERSION_MINOR(v) ((v) % 16)

namespace {

// Fixed widths of the format, whatever the machine.
constexpr int kIntSize = 4;
constexpr int kSizeSize = 4;
constexpr int kFirstStep = 64;        // elements allocated before any has been read
constexpr size_t kStringStep = 4096;  // string bytes allocated before any has been read

struct LoadState {
    lua_State* L;
    ZIO* Z;
    Mbuffer* b;
    int swap;
    const char* name;
};

[[noreturn]] void unexpectedEOZ(LoadState* S) { luaG_runerror(S->L, "unexpected end of file in %s", S->name); }

int ezgetc(LoadState* S) {
    int c = zgetc(S->Z);
    if (c == EOZ)
        unexpectedEOZ(S);
    return c;
}

void ezread(LoadState* S, void* b, size_t n) {
    if (luaZ_read(S->Z, b, n) != 0)
        unexpectedEOZ(S);
}

int LoadByte(LoadState* S) { return ezgetc(S); }

// A value of n bytes in the chunk's order, returned in the machine's order.
void LoadBlock(LoadState* S, void* b, size_t n) {
    ezread(S, b, n);
    if (S->swap) {
        unsigned char* p = static_cast<unsigned char*>(b);
        for (size_t i = 0; i < n / 2; i++) {
            unsigned char t = p[i];
            p[i] = p[n - 1 - i];
            p[n - 1 - i] = t;
        }
    }
}

uint32_t LoadWord(LoadState* S) {
    uint32_t x;
    LoadBlock(S, &x, sizeof x);
    return x;
}

int LoadInt(LoadState* S) {
    int32_t x = static_cast<int32_t>(LoadWord(S));
    if (x < 0)
        luaG_runerror(S->L, "bad integer in %s", S->name);
    return x;
}

lua_Number LoadNumber(LoadState* S) {
    lua_Number x;
    LoadBlock(S, &x, sizeof x);
    return x;
}

// Reads `size` bytes into the scratch buffer, growing it only as the data arrives.
char* LoadBytes(LoadState* S, size_t size) {
    size_t have = 0;
    size_t room = size < kStringStep ? size : kStringStep;
    char* s = luaZ_openspace(S->L, S->b, room);
    while (have < size) {
        if (have == room) {
            room = (size - room < room) ? size : room * 2;
            s = luaZ_openspace(S->L, S->b, room);
        }
        size_t n = room - have;
        ezread(S, s + have, n);
        have += n;
    }
    return s;
}

TString* LoadString(LoadState* S) {
    size_t size = LoadWord(S);
    if (size == 0)
        return nullptr;
    char* s = LoadBytes(S, size);
    return luaS_newlstr(S->L, s, size - 1);  // without the terminating zero
}

TString* LoadWString(LoadState* S) {
    size_t size = LoadWord(S);
    if (size == 0)
        return nullptr;
    char* s = LoadBytes(S, size * 2);
    if (S->swap) {
        for (size_t i = 0; i < size; i++) {
            char t = s[2 * i];
            s[2 * i] = s[2 * i + 1];
            s[2 * i + 1] = t;
        }
    }
    // The scratch buffer comes from the allocator, so it is aligned for units.
    const lua_WChar* units = reinterpret_cast<const lua_WChar*>(s);
    return luaS_newlwstr(S->L, units, size - 1);
}

// A name the debug interface and the collector can always read.
TString* LoadName(LoadState* S) {
    TString* s = LoadString(S);
    return s != nullptr ? s : luaS_newliteral(S->L, "");
}

// Grows an array of the prototype by doubling while elements are read, so that the memory taken
// stays in proportion to the data present. The size field always equals the allocated length.
template <class T, class Init>
void Reserve(LoadState* S, T*& vec, int& sizeField, int wanted, int index, Init init) {
    if (index < sizeField)
        return;
    int cap = sizeField == 0 ? kFirstStep : (sizeField > wanted / 2 ? wanted : sizeField * 2);
    if (cap > wanted)
        cap = wanted;
    luaM_reallocvector(S->L, vec, sizeField, cap, T);
    for (int i = sizeField; i < cap; i++)
        init(vec[i]);
    sizeField = cap;
}

void LoadInts(LoadState* S, int*& vec, int& sizeField, int n) {
    for (int i = 0; i < n; i++) {
        Reserve(S, vec, sizeField, n, i, [](int& v) { v = 0; });
        int32_t x;
        LoadBlock(S, &x, sizeof x);
        vec[i] = x;
    }
}

void LoadCode(LoadState* S, Proto* f) {
    int n = LoadInt(S);
    for (int i = 0; i < n; i++) {
        Reserve(S, f->code, f->sizecode, n, i, [](Instruction& v) { v = 0; });
        f->code[i] = LoadWord(S);
    }
}

void LoadLines(LoadState* S, Proto* f) { LoadInts(S, f->lineinfo, f->sizelineinfo, LoadInt(S)); }

void LoadLocals(LoadState* S, Proto* f) {
    int n = LoadInt(S);
    for (int i = 0; i < n; i++) {
        Reserve(S, f->locvars, f->sizelocvars, n, i, [](LocVar& v) { v = LocVar{nullptr, 0, 0}; });
        f->locvars[i].varname = LoadName(S);
        f->locvars[i].startpc = LoadInt(S);
        f->locvars[i].endpc = LoadInt(S);
    }
}

void LoadUpvalues(LoadState* S, Proto* f) {
    int n = LoadInt(S);
    if (n != 0 && n != f->nups)
        luaG_runerror(S->L, "bad nupvalues in %s: read %d; expected %d", S->name, n, f->nups);
    for (int i = 0; i < n; i++) {
        Reserve(S, f->upvalues, f->sizeupvalues, n, i, [](TString*& v) { v = nullptr; });
        f->upvalues[i] = LoadName(S);
    }
}

Proto* LoadFunction(LoadState* S, TString* p);

void LoadConstants(LoadState* S, Proto* f) {
    int n = LoadInt(S);
    for (int i = 0; i < n; i++) {
        Reserve(S, f->k, f->sizek, n, i, [](TObject& v) { setnilvalue(&v); });
        TObject* o = &f->k[i];
        int t = LoadByte(S);
        switch (t) {
        case LUA_TNUMBER: setnvalue(o, LoadNumber(S)); break;
        case LUA_TSTRING:
        case LUA_TWSTRING: {
            TString* s = (t == LUA_TSTRING) ? LoadString(S) : LoadWString(S);
            if (s == nullptr)  // a constant always has its string
                luaG_runerror(S->L, "bad constant type (%d) in %s", t, S->name);
            setgcovalue(o, s, t);
            break;
        }
        case LUA_TNIL: setnilvalue(o); break;
        default: luaG_runerror(S->L, "bad constant type (%d) in %s", t, S->name);
        }
    }
    n = LoadInt(S);
    for (int i = 0; i < n; i++) {
        Reserve(S, f->p, f->sizep, n, i, [](Proto*& v) { v = nullptr; });
        f->p[i] = LoadFunction(S, f->source);
    }
}

Proto* LoadFunction(LoadState* S, TString* p) {
    Proto* f = luaF_newproto(S->L);
    f->source = LoadString(S);
    if (f->source == nullptr)
        f->source = p;
    if (f->source == nullptr)  // a main function always names its source
        f->source = luaS_new(S->L, S->name);
    f->lineDefined = LoadInt(S);
    f->nups = static_cast<lu_byte>(LoadByte(S));
    f->numparams = static_cast<lu_byte>(LoadByte(S));
    f->is_vararg = static_cast<lu_byte>(LoadByte(S));
    f->maxstacksize = static_cast<lu_byte>(LoadByte(S));
    LoadLines(S, f);
    LoadLocals(S, f);
    LoadUpvalues(S, f);
    LoadConstants(S, f);
    LoadCode(S, f);
    if (!luaG_checkcode(f))
        luaG_runerror(S->L, "bad code in %s", S->name);
    return f;
}

void LoadSignature(LoadState* S) {
    const char* s = LUA_SIGNATURE;
    while (*s != 0 && ezgetc(S) == *s)
        ++s;
    if (*s != 0)
        luaG_runerror(S->L, "bad signature in %s", S->name);
}

void TestSize(LoadState* S, int s, const char* what) {
    int r = LoadByte(S);
    if (r != s)
        luaG_runerror(S->L, "virtual machine mismatch in %s: size of %s is %d but read %d", S->name, what, s, r);
}

int MachineByteOrder() {
    const uint16_t x = 1;
    unsigned char first;
    std::memcpy(&first, &x, 1);
    return first;  // 1 on a little-endian machine
}

void LoadHeader(LoadState* S) {
    LoadSignature(S);
    int version = LoadByte(S);
    if (version > LUAC_VERSION)
        luaG_runerror(S->L, "%s too new: read version %d.%d; expected at most %d.%d", S->name, VERSION_MAJOR(version),
                      VERSION_MINOR(version), VERSION_MAJOR(LUAC_VERSION), VERSION_MINOR(LUAC_VERSION));
    if (version < LUAC_VERSION)
        luaG_runerror(S->L, "%s too old: read version %d.%d; expected at least %d.%d", S->name, VERSION_MAJOR(version),
                      VERSION_MINOR(version), VERSION_MAJOR(LUAC_VERSION), VERSION_MINOR(LUAC_VERSION));
    S->swap = (MachineByteOrder() != LoadByte(S));
    TestSize(S, kIntSize, "int");
    TestSize(S, kSizeSize, "size_t");
    TestSize(S, sizeof(Instruction), "Instruction");
    TestSize(S, SIZE_OP, "OP");
    TestSize(S, SIZE_A, "A");
    TestSize(S, SIZE_B, "B");
    TestSize(S, SIZE_C, "C");
    TestSize(S, sizeof(lua_Number), "number");
    lua_Number x = LoadNumber(S);
    // Only the integer part counts: the last bits of the fraction may differ.
    if (!(x >= 31415926.0 && x < 31415927.0))
        luaG_runerror(S->L, "unknown number format in %s", S->name);
}

}  // namespace

Proto* luaU_undump(lua_State* L, ZIO* Z, Mbuffer* buff) {
    LoadState S;
    const char* s = zname(Z);
    if (*s == '@' || *s == '=')
        S.name = s + 1;
    else if (*s == LUA_SIGNATURE[0])
        S.name = "binary string";
    else
        S.name = s;
    S.L = L;
    S.Z = Z;
    S.b = buff;
    S.swap = 0;
    LoadHeader(&S);
    return LoadFunction(&S, nullptr);
}
