// Helpers of the interpreter core tests: run a chunk through lua_load and lua_pcall alone and
// render its results (or its error) as text.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include "engine/script/lua.h"
#include "engine/script/tests/value_text.h"

namespace core_test {

struct ChunkText {
    const char* data;
    size_t size;
    bool done;
};

inline const char* ReadChunk(lua_State* L, void* ud, size_t* size) {
    (void)L;
    ChunkText* c = static_cast<ChunkText*>(ud);
    if (c->done || c->size == 0)
        return nullptr;
    c->done = true;
    *size = c->size;
    return c->data;
}

// Reads one byte per call, so every buffer boundary of the stream gets exercised.
inline const char* ReadChunkBytewise(lua_State* L, void* ud, size_t* size) {
    (void)L;
    ChunkText* c = static_cast<ChunkText*>(ud);
    if (c->size == 0)
        return nullptr;
    const char* p = c->data;
    c->data++;
    c->size--;
    *size = 1;
    return p;
}

using script_test::Describe;

// Loads and runs source in L; answers its results joined by ", ", or "error N: message".
inline std::string Run(lua_State* L, const std::string& source, bool bytewise = false) {
    int base = lua_gettop(L);
    ChunkText text{source.data(), source.size(), false};
    int status = lua_load(L, bytewise ? ReadChunkBytewise : ReadChunk, &text, "=t");
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string out;
    if (status != 0) {
        const char* msg = lua_tostring(L, -1);
        out = "error " + std::to_string(status) + ": " + (msg ? msg : "?");
    } else {
        for (int i = base + 1; i <= lua_gettop(L); i++) {
            if (i > base + 1)
                out += ", ";
            out += Describe(L, i);
        }
    }
    lua_settop(L, base);
    return out;
}

// next(t, k) for `for k, v in t' without the base library.
inline int Next(lua_State* L) {
    lua_settop(L, 2);
    if (lua_next(L, 1))
        return 2;
    lua_pushnil(L);
    return 1;
}

// The few globals the core tests need: next, and yield for coroutines.
inline void OpenHelpers(lua_State* L) {
    lua_pushstring(L, "next");
    lua_pushcfunction(L, Next);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, "yield");
    lua_pushcfunction(L, [](lua_State* l) { return lua_yield(l, lua_gettop(l)); });
    lua_settable(L, LUA_GLOBALSINDEX);
}

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace core_test
