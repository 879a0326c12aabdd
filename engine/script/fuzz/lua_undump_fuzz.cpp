// Fuzz target: binary chunks through lua_load's loader and code checker. A chunk that loads is
// dumped and the dump must load again.
#include "engine/script/fuzz/fuzz_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int AppendDump(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only binary chunks: source text is the parser's target.
    const std::string chunk = "\033" + std::string(reinterpret_cast<const char*>(data), size);
    lua_State* L = fuzz::OpenState();
    if (fuzz::Load(L, chunk, size % 61 + 1) == 0) {
        std::string dumped;
        lua_dump(L, AppendDump, &dumped);
        if (fuzz::Load(L, dumped, 4096) != 0) {
            std::fprintf(stderr, "a loaded chunk does not load from its dump: %s\n", lua_tostring(L, -1));
            std::abort();
        }
    }
    lua_close(L);
    return 0;
}
