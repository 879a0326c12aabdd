// Math library and the global __pow that gives ^ its power meaning on non-numbers.
#include "engine/script/lauxfast.h"
#include "engine/script/lauxlib.h"
#include "engine/script/lualib.h"
#include "platform/random/crt_random.h"

#include <cmath>

// Gives scripts their numeric functions. A wrapper reads its arguments from the Lua stack through
// the checked readers, pushes its results and returns how many it pushed, so the count must match
// the pushes. luaopen_math turns the mathlib list into the library table, adds pi and stores the
// pow entry again as the global __pow. math_random and math_randomseed meet only in the state of
// the platform generator.
#define PI 3.14159265358979323846
// Degrees times this give radians, so math_rad multiplies by it and math_deg divides: 180 degrees
// become PI and back.
#define RADIANS_PER_DEGREE (PI / 180.0)
#define RAND_LIMIT tw::platform::kRandMax  // the runtime generator's largest value

static int math_abs(lua_State* L) {
    luaLF_pushnumber(L, std::fabs(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_sin(lua_State* L) {
    luaLF_pushnumber(L, std::sin(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_cos(lua_State* L) {
    luaLF_pushnumber(L, std::cos(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_tan(lua_State* L) {
    luaLF_pushnumber(L, std::tan(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_asin(lua_State* L) {
    luaLF_pushnumber(L, std::asin(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_acos(lua_State* L) {
    luaLF_pushnumber(L, std::acos(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_atan(lua_State* L) {
    luaLF_pushnumber(L, std::atan(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_ceil(lua_State* L) {
    luaLF_pushnumber(L, std::ceil(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_floor(lua_State* L) {
    luaLF_pushnumber(L, std::floor(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_sqrt(lua_State* L) {
    luaLF_pushnumber(L, std::sqrt(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_log(lua_State* L) {
    luaLF_pushnumber(L, std::log(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_log10(lua_State* L) {
    luaLF_pushnumber(L, std::log10(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_exp(lua_State* L) {
    luaLF_pushnumber(L, std::exp(luaLF_checknumber(L, 1)));
    return 1;
}
static int math_deg(lua_State* L) {
    luaLF_pushnumber(L, luaLF_checknumber(L, 1) / RADIANS_PER_DEGREE);
    return 1;
}
static int math_rad(lua_State* L) {
    luaLF_pushnumber(L, luaLF_checknumber(L, 1) * RADIANS_PER_DEGREE);
    return 1;
}

static int math_atan2(lua_State* L) {
    luaLF_pushnumber(L, std::atan2(luaLF_checknumber(L, 1), luaLF_checknumber(L, 2)));
    return 1;
}

// fmod, with whole operands below 2^53 (the common case, and exactly representable) taken as
// integers: the remainder is the same, its sign the dividend's, a zero one included.
static double Mod(double a, double b) {
    const double kExact = 9007199254740992.0;
    // A NaN or infinite operand fails these comparisons, so the casts below see only values that
    // fit a long long. A zero b is left to fmod, which gives NaN, because an integer remainder by
    // zero is undefined.
    if (std::fabs(a) < kExact && std::fabs(b) < kExact && b != 0) {
        long long ia = static_cast<long long>(a);
        long long ib = static_cast<long long>(b);
        // The round trip rejects fractions: 5.5 comes back as 5, so it goes to fmod.
        if (static_cast<double>(ia) == a && static_cast<double>(ib) == b) {
            long long r = ia % ib;
            // Integers have no negative zero, so the sign is restored here: -6 and 3 give -0.0, as
            // fmod does, while -7 and 3 give -1.
            return r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
        }
    }
    return std::fmod(a, b);
}

static int math_mod(lua_State* L) {
    luaLF_pushnumber(L, Mod(luaLF_checknumber(L, 1), luaLF_checknumber(L, 2)));
    return 1;
}

static int math_pow(lua_State* L) {
    luaLF_pushnumber(L, std::pow(luaLF_checknumber(L, 1), luaLF_checknumber(L, 2)));
    return 1;
}

static int math_frexp(lua_State* L) {
    int e;
    // frexp fills e, so this push has to come first; 8 yields 0.5 and then 4, since 8 = 0.5 * 2^4.
    luaLF_pushnumber(L, std::frexp(luaLF_checknumber(L, 1), &e));
    luaLF_pushnumber(L, e);
    return 2;
}

static int math_ldexp(lua_State* L) {
    luaLF_pushnumber(L, std::ldexp(luaLF_checknumber(L, 1), luaLF_checkint(L, 2)));
    return 1;
}

static int math_min(lua_State* L) {
    int n = lua_gettop(L);
    lua_Number dmin = luaLF_checknumber(L, 1);
    for (int i = 2; i <= n; i++) {
        lua_Number d = luaLF_checknumber(L, i);
        // A later NaN fails the comparison and is passed over, but a NaN as first argument stays
        // the result. math_max behaves the same way.
        if (d < dmin)
            dmin = d;
    }
    luaLF_pushnumber(L, dmin);
    return 1;
}

static int math_max(lua_State* L) {
    int n = lua_gettop(L);
    lua_Number dmax = luaLF_checknumber(L, 1);
    for (int i = 2; i <= n; i++) {
        lua_Number d = luaLF_checknumber(L, i);
        if (d > dmax)
            dmax = d;
    }
    luaLF_pushnumber(L, dmax);
    return 1;
}

static int math_random(lua_State* L) {
    // The remainder folds the generator's largest value onto 0, which keeps r below 1; with r = 1
    // the one-argument form would return u + 1. The draw comes before the arguments are checked,
    // so a call that ends in an error has used one too.
    lua_Number r = (lua_Number)(tw::platform::Rand() % RAND_LIMIT) / (lua_Number)RAND_LIMIT;
    switch (lua_gettop(L)) {
    case 0: luaLF_pushnumber(L, r); break;
    case 1: {
        int u = luaLF_checkint(L, 1);
        luaL_argcheck(L, 1 <= u, 1, "interval is empty");
        luaLF_pushnumber(L, std::floor(r * u) + 1);
        break;
    }
    case 2: {
        int l = luaLF_checkint(L, 1);
        int u = luaLF_checkint(L, 2);
        luaL_argcheck(L, l <= u, 2, "interval is empty");
        // The cast makes the width a floating-point sum, since u - l + 1 can exceed an int. With l
        // = -2, u = 2 and r = 0.5 the result is floor(2.5) - 2 = 0.
        luaLF_pushnumber(L, std::floor(r * ((lua_Number)u - l + 1)) + l);
        break;
    }
    default: return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

static int math_randomseed(lua_State* L) {
    // Negative seeds wrap to unsigned: -1 is passed on as 4294967295.
    tw::platform::SeedRand(static_cast<uint32_t>(luaLF_checkint(L, 1)));
    return 0;
}

static const luaL_reg mathlib[] = {
    {"abs", math_abs},     {"sin", math_sin},     {"cos", math_cos},       {"tan", math_tan},
    {"asin", math_asin},   {"acos", math_acos},   {"atan", math_atan},     {"atan2", math_atan2},
    {"ceil", math_ceil},   {"floor", math_floor}, {"mod", math_mod},       {"frexp", math_frexp},
    {"ldexp", math_ldexp}, {"sqrt", math_sqrt},   {"min", math_min},       {"max", math_max},
    {"log", math_log},     {"log10", math_log10}, {"exp", math_exp},       {"deg", math_deg},
    {"pow", math_pow},     {"rad", math_rad},     {"random", math_random}, {"randomseed", math_randomseed},
    {nullptr, nullptr},
};

int luaopen_math(lua_State* L) {
    luaL_openlib(L, LUA_MATHLIBNAME, mathlib, 0);
    lua_pushliteral(L, "pi");
    lua_pushnumber(L, PI);
    lua_settable(L, -3);
    // The key waits on the stack while rawget replaces "pow" with the function, with the library
    // table at -3 beneath both. The settable then pops key and function, leaving the table as the
    // one result.
    lua_pushliteral(L, "__pow");
    lua_pushliteral(L, "pow");
    lua_rawget(L, -3);  // the same function as math.pow
    lua_settable(L, LUA_GLOBALSINDEX);
    return 1;
}
