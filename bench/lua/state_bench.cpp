// Cost of a fresh script state: open it with the base, string, table and math libraries and run
// a precompiled chunk of about 8 KB, as a particle system's script does when it starts.
#include "engine/script/lauxlib.h"
#include "engine/script/lua.h"
#include "engine/script/lualib.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

int AppendChunk(lua_State*, const void* p, size_t size, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 0;
}

// Source in the style of a library script: tables of settings and small functions over them.
std::string LibrarySource(int functions) {
    std::string source = "Lib = {}\n";
    for (int i = 0; i < functions; i++) {
        std::string n = std::to_string(i);
        source += "Lib.settings" + n + " = { name = 'item" + n + "', x = " + n + ", y = " + n +
                  " * 2, visible = true }\n"
                  "function Lib.Update" +
                  n +
                  "(self, dt)\n"
                  "  local s = Lib.settings" +
                  n +
                  "\n"
                  "  s.x = s.x + dt * 3\n"
                  "  if s.x > 100 then s.x = 0 end\n"
                  "  return string.format('%s %d', s.name, s.x)\n"
                  "end\n";
    }
    return source;
}

// A precompiled chunk of at least 8192 bytes.
std::string EightKilobyteChunk() {
    for (int functions = 8;; functions++) {
        lua_State* L = lua_open();
        std::string source = LibrarySource(functions);
        std::string chunk;
        if (luaL_loadbuffer(L, source.data(), source.size(), "=library") == 0)
            lua_dump(L, AppendChunk, &chunk);
        lua_close(L);
        if (chunk.empty() || chunk.size() >= 8192)
            return chunk;
    }
}

void BM_OpenStateAndRunChunk(benchmark::State& state) {
    const std::string chunk = EightKilobyteChunk();
    if (chunk.empty()) {
        state.SkipWithError("the library source does not compile");
        return;
    }
    for (auto _ : state) {
        lua_State* L = lua_open();
        luaopen_base(L);
        luaopen_string(L);
        luaopen_table(L);
        luaopen_math(L);
        lua_settop(L, 0);
        int status = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=library");
        if (status == 0)
            status = lua_pcall(L, 0, 0, 0);
        if (status != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_close(L);
            return;
        }
        lua_close(L);
    }
    state.counters["chunk_bytes"] = static_cast<double>(chunk.size());
}
BENCHMARK(BM_OpenStateAndRunChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
