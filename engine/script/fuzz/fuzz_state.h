// Shared set-up of the script fuzz targets: a state with the standard libraries in which any
// script stops with an error after a fixed budget of instructions.
#pragma once
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/lualib.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

constexpr int kInstructionBudget = 200000;
constexpr int kHookInterval = 1000;

inline void StopRunaway(lua_State* L, lua_Debug*) {
    lua_pushliteral(L, "fuzz: instruction budget spent");
    lua_error(L);
}

// The hook fires once the budget is spent; by then the run is stopped.
inline lua_State* OpenState() {
    lua_State* L = lua_open();
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    luaopen_math(L);
    lua_settop(L, 0);
    lua_sethook(L, StopRunaway, LUA_MASKCOUNT, kInstructionBudget);
    return L;
}

// Hands a text to lua_load in pieces of a fixed size, so block boundaries fall inside tokens.
struct PieceReader {
    const char* data;
    size_t size;
    size_t piece;

    static const char* Read(lua_State*, void* ud, size_t* size) {
        auto* self = static_cast<PieceReader*>(ud);
        if (self->size == 0)
            return nullptr;
        *size = self->size < self->piece ? self->size : self->piece;
        const char* block = self->data;
        self->data += *size;
        self->size -= *size;
        return block;
    }
};

// Loads a chunk from text or a binary chunk in pieces; 0 leaves the function on the stack.
inline int Load(lua_State* L, const std::string& text, size_t piece) {
    PieceReader reader{text.data(), text.size(), piece == 0 ? 1 : piece};
    return lua_load(L, PieceReader::Read, &reader, "=fuzz");
}

inline int AppendDump(lua_State*, const void* p, size_t size, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

// The function on top of the stack, dumped, must load again: a chunk the loader refuses after
// the compiler or the loader itself accepted it is a fault, reported as a crash.
inline void CheckDumpReloads(lua_State* L, const char* what) {
    std::string dumped;
    lua_dump(L, AppendDump, &dumped);
    if (Load(L, dumped, 4096) != 0) {
        std::fprintf(stderr, "%s does not load from its dump: %s\n", what, lua_tostring(L, -1));
        std::abort();
    }
}

// Calls a library function with the values on the stack above it; any result or error will do.
inline void CallFunction(lua_State* L, const char* library, const char* name, int nargs) {
    lua_pushstring(L, library);
    lua_gettable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, name);
    lua_gettable(L, -2);
    lua_remove(L, -2);
    lua_insert(L, -(nargs + 1));
    lua_pcall(L, nargs, 0, 0);
}

// Pushes one argument described by a field: its first byte picks the type ('n' a number read from
// the rest, 'w' a wide string of the rest's 16-bit little-endian units, 'b' a boolean, 'x' nil),
// anything else is a string of the whole field.
inline void PushValue(lua_State* L, const std::string& field) {
    const char kind = field.empty() ? 's' : field[0];
    const std::string rest = field.empty() ? field : field.substr(1);
    switch (kind) {
    case 'n': lua_pushnumber(L, std::strtod(rest.c_str(), nullptr)); break;
    case 'w': {
        std::vector<lua_WChar> units(rest.size() / 2);
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = lua_WChar(uint8_t(rest[2 * i]) | uint8_t(rest[2 * i + 1]) << 8);
        lua_pushlwstring(L, units.data(), units.size());
        break;
    }
    case 'b': lua_pushboolean(L, rest == "1"); break;
    case 'x': lua_pushnil(L); break;
    default: lua_pushlstring(L, field.data(), field.size()); break;
    }
}

// Runs a driver script in a fresh state with one argument a field; any result or error will do.
// The driver is the body of a vararg function, on the same lines: it finds the fields in "arg".
// A driver that does not compile would leave every input untried, so that aborts.
inline void RunDriver(const char* driver, const std::vector<std::string>& fields) {
    lua_State* L = OpenState();
    const std::string chunk = std::string("return function(...) ") + driver + "\nend";
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=driver") != 0) {
        std::fprintf(stderr, "the driver does not load: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_call(L, 0, 1);
    for (const std::string& field : fields)
        PushValue(L, field);
    lua_pcall(L, int(fields.size()), 0, 0);
    lua_close(L);
}

}  // namespace fuzz
