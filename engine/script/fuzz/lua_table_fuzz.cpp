// Fuzz target: the table library (insert, remove, setn, getn, concat, sort, foreach, foreachi) and
// the string library's counts and positions (rep, sub, byte, char), called in an order and with
// arguments the input chooses, on four tables it shapes, with comparators and callbacks that
// misorder, fail or change the table under the call. Each call runs protected, all of them under
// one instruction budget; any result or error will do.
//
// The input is a list of calls. A call is one byte choosing it (kCalls), then the bytes its
// arguments need. A table is one byte (its number, modulo 4); a value is one byte of kind
// (modulo 12) and what that kind reads:
//   0 nil   1 a boolean (1 byte)   2 a small integer (1 signed byte)   3 an int (4 bytes, little
//   endian)   4 a number at an edge (1 byte, kEdges)   5 a string (1 byte length modulo 16, the
//   bytes)   6 a numeral string (1 signed byte)   7 a wide string (1 byte units modulo 8, 2 bytes
//   each)   8 a table (1 byte)   9 a comparator or callback (1 byte, kCallbacks)   10 a position
//   1..16 (1 byte)   11 an edge numeral string (1 byte).
// A missing byte reads as 0.
#include "engine/script/fuzz/fuzz_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kTables = 4;

// The instruction budget is the whole input's: once spent, no further call runs.
bool gBudgetSpent = false;

void SpendBudget(lua_State* L, lua_Debug*) {
    gBudgetSpent = true;
    lua_pushliteral(L, "fuzz: instruction budget spent");
    lua_error(L);
}

// Numbers where sizes and positions change meaning: the ends of the int range, one past them,
// the unsigned ends, huge, infinite, not a number and fractions.
const double kEdges[] = {0.0,          -0.0,          0.5,           -1.5,        2147483647.0, -2147483648.0,
                         2147483648.0, -2147483649.0, 4294967295.0,  4294967296.0, 4294967297.0, -4294967297.0,
                         1e300,        -1e300,        1.0 / 0.0,     -1.0 / 0.0,   0.0 / 0.0,    9007199254740992.0,
                         1073741824.0, 65536.0,       2147483646.0,  -2147483647.0};
constexpr int kEdgeCount = int(sizeof kEdges / sizeof kEdges[0]);

// The comparators and callbacks, made by this chunk from the array of tables T: consistent and
// inconsistent orders, ones that fail, and ones that change a table while it is sorted or walked.
const char kCallbacks[] =
    "return function(T) return {\n"
    "  function(a, b) return a < b end,\n"
    "  function(a, b) return a > b end,\n"
    "  function(a, b) return true end,\n"
    "  function(a, b) return false end,\n"
    "  function(a, b) return tostring(a) < tostring(b) end,\n"
    "  function(a, b) error('comparator') end,\n"
    "  function(a, b) table.remove(T[1]) return tostring(a) < tostring(b) end,\n"
    "  function(a, b) T[1][100] = a T[1][1] = b return type(a) < type(b) end,\n"
    "  function(k, v) end,\n"
    "  function(k, v) return v end,\n"
    "  function(k, v) T[1][k] = nil end,\n"
    "  function(k, v) error(k) end,\n"
    "  function(k, v) table.insert(T[1], v) end,\n"
    "  function(k, v) if k == 3 then return k end end,\n"
    "  function(k, v) table.setn(T[1], 0) T[2][k] = v end,\n"
    "  function(k, v) return table.getn(T[1]) > 5 and k or nil end,\n"
    "} end\n";

// The calls an input chooses from.
enum Call {
    kInsertLast,      // table.insert(t, v)
    kInsertAt,        // table.insert(t, pos, v)
    kRemoveLast,      // table.remove(t)
    kRemoveAt,        // table.remove(t, pos)
    kSetn,            // table.setn(t, n)
    kGetn,            // table.getn(t)
    kConcat,          // table.concat(t [, sep [, i [, j]]])
    kSort,            // table.sort(t)
    kSortWith,        // table.sort(t, comparator)
    kForeach,         // table.foreach(t, callback)
    kForeachi,        // table.foreachi(t, callback)
    kSetSlot,         // t[key] = v, raw
    kSetFieldN,       // t.n = v
    kFill,            // t = a new table of a count of numbers or strings
    kRep,             // string.rep(s, n)
    kSub,             // string.sub(s, i, j)
    kByte,            // string.byte(s, i)
    kChar,            // string.char(up to 3 values)
    kAnyTableCall,    // a table function with up to 4 values of any kind
    kCallCount
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Done() const { return mSize == 0; }
    uint8_t Byte() {
        if (mSize == 0)
            return 0;
        --mSize;
        return *mData++;
    }

private:
    const uint8_t* mData;
    size_t mSize;
};

class Session {
public:
    explicit Session(lua_State* L) : L(L) {
        lua_newtable(L);  // 1: the tables, T[1..4]
        for (int i = 1; i <= kTables; ++i) {
            lua_newtable(L);
            lua_rawseti(L, 1, i);
        }
        // A chunk that does not compile here would leave every input untried: a fault of the target.
        if (luaL_loadbuffer(L, kCallbacks, std::strlen(kCallbacks), "=callbacks") != 0) {
            std::fprintf(stderr, "the callbacks do not load: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        lua_call(L, 0, 1);
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);  // 2: the callbacks
        lua_pushliteral(L, "table");
        lua_gettable(L, LUA_GLOBALSINDEX);  // 3: the table library
        lua_pushliteral(L, "string");
        lua_gettable(L, LUA_GLOBALSINDEX);  // 4: the string library
        mBase = lua_gettop(L);
    }

    void Run(Reader& in) {
        while (!in.Done() && !gBudgetSpent) {
            RunCall(in);
            lua_settop(L, mBase);
        }
    }

private:
    void PushTable(Reader& in) { lua_rawgeti(L, 1, in.Byte() % kTables + 1); }

    void PushFunction(int library, const char* name) {
        lua_pushstring(L, name);
        lua_rawget(L, library);
    }

    void PushInt(int32_t n) { lua_pushnumber(L, n); }

    void PushValue(Reader& in) {
        switch (in.Byte() % 12) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.Byte() & 1); break;
        case 2: PushInt(int8_t(in.Byte())); break;
        case 3: {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= uint32_t(in.Byte()) << (8 * i);
            PushInt(int32_t(v));
            break;
        }
        case 4: lua_pushnumber(L, kEdges[in.Byte() % kEdgeCount]); break;
        case 5: {
            char text[16];
            const int length = in.Byte() % 16;
            for (int i = 0; i < length; ++i)
                text[i] = char(in.Byte());
            lua_pushlstring(L, text, size_t(length));
            break;
        }
        case 6: lua_pushstring(L, std::to_string(int(int8_t(in.Byte()))).c_str()); break;
        case 7: {
            lua_WChar units[8];
            const int length = in.Byte() % 8;
            for (int i = 0; i < length; ++i)
                units[i] = lua_WChar(in.Byte() | in.Byte() << 8);
            lua_pushlwstring(L, units, size_t(length));
            break;
        }
        case 8: PushTable(in); break;
        case 9: lua_rawgeti(L, 2, in.Byte() % 16 + 1); break;
        case 10: PushInt(in.Byte() % 16 + 1); break;
        default: {
            char numeral[32];
            std::snprintf(numeral, sizeof numeral, "%.17g", kEdges[in.Byte() % kEdgeCount]);
            lua_pushstring(L, numeral);
            break;
        }
        }
    }

    // Calls the function below the arguments; the budget or any error ends only this call.
    void Protected(int nargs) { lua_pcall(L, nargs, 0, 0); }

    void TableCall(const char* name, Reader& in, int values) {
        PushFunction(3, name);
        PushTable(in);
        for (int i = 0; i < values; ++i)
            PushValue(in);
        Protected(1 + values);
    }

    void RunCall(Reader& in) {
        const int call = in.Byte() % kCallCount;
        switch (call) {
        case kInsertLast: TableCall("insert", in, 1); break;
        case kInsertAt: TableCall("insert", in, 2); break;
        case kRemoveLast: TableCall("remove", in, 0); break;
        case kRemoveAt: TableCall("remove", in, 1); break;
        case kSetn: TableCall("setn", in, 1); break;
        case kGetn: TableCall("getn", in, 0); break;
        case kConcat: TableCall("concat", in, in.Byte() % 4); break;
        case kSort: TableCall("sort", in, 0); break;
        case kSortWith: {
            PushFunction(3, "sort");
            PushTable(in);
            lua_rawgeti(L, 2, in.Byte() % 8 + 1);
            Protected(2);
            break;
        }
        case kForeach:
        case kForeachi: {
            PushFunction(3, call == kForeach ? "foreach" : "foreachi");
            PushTable(in);
            lua_rawgeti(L, 2, in.Byte() % 8 + 9);
            Protected(2);
            break;
        }
        case kSetSlot: {
            PushTable(in);
            PushValue(in);
            PushValue(in);
            // nil and NaN make no key
            if (!lua_isnil(L, -2) && !(lua_isnumber(L, -2) && lua_tonumber(L, -2) != lua_tonumber(L, -2)))
                lua_rawset(L, -3);
            break;
        }
        case kSetFieldN: {
            PushTable(in);
            lua_pushliteral(L, "n");
            PushValue(in);
            lua_rawset(L, -3);
            break;
        }
        case kFill: Fill(in); break;
        case kRep: {
            PushFunction(4, "rep");
            PushValue(in);
            PushValue(in);
            // A count asking for more than a few thousand copies is a request for memory, not a fault.
            const double count = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
            const double bytes = lua_isstring(L, -2) ? double(lua_strlen(L, -2)) : 0;
            if (!(count * bytes >= 100000))
                Protected(2);
            break;
        }
        case kSub: {
            PushFunction(4, "sub");
            for (int i = 0; i < 3; ++i)
                PushValue(in);
            Protected(3);
            break;
        }
        case kByte: {
            PushFunction(4, "byte");
            PushValue(in);
            PushValue(in);
            Protected(2);
            break;
        }
        case kChar: {
            PushFunction(4, "char");
            const int count = in.Byte() % 4;
            for (int i = 0; i < count; ++i)
                PushValue(in);
            Protected(count);
            break;
        }
        default: {
            static const char* const kNames[] = {"insert", "remove",   "setn", "getn",
                                                 "concat", "foreach",  "foreachi", "sort"};
            PushFunction(3, kNames[in.Byte() % 8]);
            const int count = in.Byte() % 5;
            for (int i = 0; i < count; ++i)
                PushValue(in);
            Protected(count);
            break;
        }
        }
    }

    // A new table in a slot: up to 63 numbers or strings from a seeded sequence (orders for sort to
    // work on), then the array part or the hash part holds them as the constructor placed them.
    void Fill(Reader& in) {
        const int slot = in.Byte() % kTables + 1;
        const int count = in.Byte() % 64;
        const uint8_t kind = in.Byte();
        uint32_t seed = in.Byte();
        lua_newtable(L);
        for (int i = 1; i <= count; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int value = int(seed >> 16) % (kind & 2 ? 8 : 1000);
            if (kind & 1)
                lua_pushstring(L, std::to_string(value).c_str());
            else
                lua_pushnumber(L, value);
            lua_rawseti(L, -2, (kind & 4) ? count + 1 - i : i);  // from the end: all in the hash part
        }
        lua_rawseti(L, 1, slot);
    }

    lua_State* L;
    int mBase = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = fuzz::OpenState();
    gBudgetSpent = false;
    lua_sethook(L, SpendBudget, LUA_MASKCOUNT, fuzz::kInstructionBudget);
    Reader in(data, size);
    Session(L).Run(in);
    lua_close(L);
    return 0;
}
