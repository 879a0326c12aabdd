// Basic internal types, limits of the interpreter and the one double-to-integer conversion.
#pragma once
#include <climits>
#include <cstddef>
#include <cstdint>
#include "engine/script/lua.h"

typedef uint32_t lu_hash;
typedef uint32_t lu_int32;
typedef size_t lu_mem;
typedef ptrdiff_t l_mem;
typedef unsigned char lu_byte;
typedef uint32_t Instruction;

#define MAX_SIZET (~(size_t)0 - 2)
#define MAX_INT (INT_MAX - 2)

// Sizes the scripts can observe stay those of the 32-bit original.
#define LUA_MAXBLOCK 4294967293.0   // "block too big" from this many bytes on
#define LUA_MAXSTRLEN 4294967294.0  // "string size overflow" from this length on

#define MAXSTACK 250    // registers of one function
#define MAXVARS 200     // active locals of one function
#define MAXUPVALUES 32  // upvalues of one function
#define MAXPARAMS 100   // parameters of one function
#define LUA_MAXCCALLS 200
#define LUA_MAXNESTEDCALLS 1000  // all threads together, so the machine stack cannot run out
#define LUA_MAXCALLS 4096
#define LUA_MAXCSTACK 2048
#define MINSTRTABSIZE 32
#define LUA_MINBUFFER 32
#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)
#define BASIC_CI_SIZE 8
#define MAX_STRING_BUCKETS 1073741822u

#define lua_assert(c) ((void)0)
#define cast(t, exp) ((t)(exp))
#define UNUSED(x) ((void)(x))

// Truncates toward zero into 64 bits and keeps the low 32 bits; magnitudes of 2^63 or more,
// infinities and NaN give 0. Read the result unsigned for bit operators and the unsigned
// formats, as int32_t for size hints and sizes found in tables.
inline uint32_t luaO_tobits32(double n) {
    if (!(n > -9223372036854775808.0 && n < 9223372036854775808.0))
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(n)));
}
inline int32_t luaO_toint32(double n) { return static_cast<int32_t>(luaO_tobits32(n)); }

// The libraries' counts, %d and sizes read from a table: truncated toward zero, and every value
// outside the int range (NaN included) the smallest int, as the stock library's conversion gives.
// Wrapping would turn a count past the range back into a large one: -2147483649 copies into
// 2147483647, and a size field n = 2^32 + 1 into 1.
inline int luaO_toint(double n) {
    if (!(n > -2147483649.0 && n < 2147483648.0))
        return INT_MIN;
    return static_cast<int>(n);
}

// Positions in a string: the stock library reads them as a long, so past the int range they keep
// their size (string.sub(s, 2, 2147483648) runs to the end); beyond the long range, the smallest long.
inline long luaO_tolong(double n) {
    constexpr double kLowest = static_cast<double>(LONG_MIN);  // a power of two, exact
    if (!(n >= kLowest && n < -kLowest))
        return LONG_MIN;
    return static_cast<long>(n);
}
